/*
 * Checks the functions that tell whether code runs on the thread it belongs to. A right call
 * returns true; a wrong one returns false and is reported, and an environment variable decides
 * whether it also stops the program. Since a stop would end the test run itself, that part starts
 * this same executable again as a child, and main tells the two roles apart by an argument.
 */
#include "ThreadCheck.h"

#include "OffThreadCall.h"
#include "ResetEachCase.h"

#include <QProcess>
#include <QThread>
#include <QtTest>

#include <thread>

namespace {
// Run as a child process: one call from the wrong thread, then a clean exit
// unless the check stopped the program.
constexpr char kViolate[] = "--violate";
} // namespace

class tst_ThreadCheck : public QObject
{
    Q_OBJECT

private slots:
    void onTheRightThread();
    void wrongThreadIsReported();
    void stopsWhereAskedTo_data();
    void stopsWhereAskedTo();
};

void tst_ThreadCheck::onTheRightThread()
{
    QVERIFY(isGuiThread());
    QVERIFY(assertGuiThread("probe"));
    QVERIFY(assertOnThread(QThread::currentThread(), "probe"));

    // Both start out as the opposite of what is expected, so a lambda that did not run would fail
    // the checks.
    bool workerOnWorker = false;
    bool workerIsGui = true;
    std::thread([&] {
        workerIsGui = isGuiThread();
        workerOnWorker = assertOnThread(QThread::currentThread(), "probe");
    }).join();
    QVERIFY(!workerIsGui);
    QVERIFY(workerOnWorker);
}

void tst_ThreadCheck::wrongThreadIsReported()
{
    bool gui = true;
    expectWrongThreadReport("gui probe", [&] { gui = assertGuiThread("gui probe"); });
    QVERIFY(!gui);

    bool own = true;
    // Taken here, outside the lambda: inside it, currentThread() would be the calling thread and
    // the check would pass.
    const QThread *main = QThread::currentThread();
    expectWrongThreadReport("own probe", [&] { own = assertOnThread(main, "own probe"); });
    QVERIFY(!own);
}

void tst_ThreadCheck::stopsWhereAskedTo_data()
{
    QTest::addColumn<QByteArray>("fatal");
    QTest::addColumn<bool>("stops");
    QTest::newRow("test runs") << QByteArray("1") << true;
    QTest::newRow("switched off") << QByteArray("0") << false;
}

void tst_ThreadCheck::stopsWhereAskedTo()
{
    QFETCH(QByteArray, fatal);
    QFETCH(bool, stops);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TANDRY_FATAL_THREAD_CHECKS"), QString::fromLatin1(fatal));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kViolate)});
    QVERIFY(child.waitForFinished(30000));
    const QByteArray log = child.readAllStandardError();
    // The report is needed in both rows; only what follows it differs.
    QVERIFY2(log.contains("wrong-thread probe called on thread"), log.constData());
    QCOMPARE(child.exitStatus() == QProcess::CrashExit, stops);
    // An exit code means something only after a normal exit.
    if (!stops)
        QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must come before the tests are set up, or the child would run the whole suite and start
    // children of its own. The application object already exists, as the arguments are read
    // through it.
    if (app.arguments().contains(QString::fromLatin1(kViolate))) {
        std::thread([] { assertGuiThread("wrong-thread probe"); }).join();
        return 0;
    }
    ResetEachCase<tst_ThreadCheck> test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_threadcheck.moc"
