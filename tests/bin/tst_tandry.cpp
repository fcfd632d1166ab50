#include "GlobalState.h"
#include "ProgramStart.h"
#include "ResetEachCase.h"
#include "SingleInstance.h"
#include "TestWaits.h"

#include <QFontInfo>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The program itself, started as a user would, and the start-up steps it is
// made of.
class tst_Tandry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void oneTandryPerUser();
    void screenshotOfTheWindow();
    void firstPaintReport();
    void readOutReport();
    void openGlIntegrationSkippedUnlessChosen_data();
    void openGlIntegrationSkippedUnlessChosen();
    void userFolderWithTwoMissingLevels_data();
    void userFolderWithTwoMissingLevels();
    void fontIsTheProgramFamilyByName();

private:
    // A Tandry in the test's own folders, against an unplugged simulated
    // keyboard.
    std::unique_ptr<QProcess> start(const QStringList &environment = {});
    qint64 lockHolder() const;
    QString lockPath() const { return QDir(m_runtime.path()).filePath("Single_Kestrov_App.lock"); }

    QTemporaryDir m_runtime;
    QTemporaryDir m_work;
    QTemporaryDir m_data;
};

void tst_Tandry::initTestCase()
{
    QVERIFY(m_runtime.isValid() && m_work.isValid() && m_data.isValid());
    // This process and every Tandry it starts share these.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
}

std::unique_ptr<QProcess> tst_Tandry::start(const QStringList &environment)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SIMKBD_UNPLUGGED", "1");
    for (const QString &entry : environment)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(m_work.path());
    process->start(QStringLiteral(TANDRY_PROGRAM), QStringList());
    return process;
}

qint64 tst_Tandry::lockHolder() const
{
    QLockFile probe(lockPath());
    qint64 pid = 0;
    QString host;
    QString app;
    return probe.getLockInfo(&pid, &host, &app) ? pid : 0;
}

void tst_Tandry::oneTandryPerUser()
{
    QCOMPARE(SingleInstance::defaultLockPath(), lockPath());
    auto first = start();
    QVERIFY(first->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), first->processId(), kWaitMs);

    // A second start is refused and told so.
    SingleInstance second;
    QVERIFY(!second.acquire());
    QStringList told;
    SingleInstance::tellAlreadyRunning(
        [&](const QString &title, const QString &text) { told << title << text; });
    QCOMPARE(told, QStringList({"提示", "应用程序已运行！"}));

    // Killed, the first leaves its lock file behind; it blocks nobody.
    first->kill();
    QVERIFY(first->waitForFinished());
    QVERIFY(QFile::exists(lockPath()));
    auto next = start();
    QVERIFY(next->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), next->processId(), kWaitMs);
    QVERIFY(!second.acquire());

    // Asked to stop, Tandry closes as from the window system and lets go of
    // the lock.
    next->terminate();
    QVERIFY(next->waitForFinished(20000));
    QCOMPARE(next->exitStatus(), QProcess::NormalExit);
    QCOMPARE(next->exitCode(), 0);
    QVERIFY(!QFile::exists(lockPath()));
    QVERIFY(second.acquire());
}

void tst_Tandry::screenshotOfTheWindow()
{
    const QString shot = m_work.filePath("shot.png");
    auto tandry = start({"TANDRY_SCREENSHOT=" + shot, "TANDRY_SCREENSHOT_DELAY_MS=100"});
    QVERIFY(tandry->waitForFinished(30000));
    QCOMPARE(tandry->exitCode(), 0);

    const QImage image(shot);
    QVERIFY(!image.isNull());
    // The window whole, fitted to the offscreen platform's 800 x 600 screen
    // (the platform may scale it): rounded, transparent corners and an
    // opaque inside.
    QVERIFY(qAbs(double(image.width()) / image.height() - 800.0 / 600.0) < 0.01);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
}

void tst_Tandry::firstPaintReport()
{
    auto tandry = start({"TANDRY_REPORT_FIRST_PAINT=1"});
    QVERIFY(tandry->waitForFinished(30000));
    QCOMPARE(tandry->exitCode(), 0);
    const QRegularExpressionMatch report =
        QRegularExpression("^tandry-first-paint rss_kb=(\\d+)$", QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(tandry->readAllStandardOutput()));
    QVERIFY(report.hasMatch());
    QVERIFY(report.captured(1).toLong() > 1000);
}

void tst_Tandry::readOutReport()
{
    // The keyboard plugged in: the first paint, then the paint that shows
    // the read-out, then the end.
    auto tandry = start({"SIMKBD_UNPLUGGED=0", "TANDRY_REPORT_READOUT=1"});
    QVERIFY(tandry->waitForFinished(60000));
    QCOMPARE(tandry->exitCode(), 0);
    const QRegularExpressionMatch report =
        QRegularExpression("^tandry-first-paint rss_kb=\\d+\n(?:.*\n)*tandry-readout-shown rss_kb=(\\d+)$",
                           QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(tandry->readAllStandardOutput()));
    QVERIFY(report.hasMatch());
    QVERIFY(report.captured(1).toLong() > 1000);
}

void tst_Tandry::openGlIntegrationSkippedUnlessChosen_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("nobody chose") << false << QByteArray() << QByteArray("none");
    QTest::newRow("the user chose one") << true << QByteArray("xcb_egl") << QByteArray("xcb_egl");
}

void tst_Tandry::openGlIntegrationSkippedUnlessChosen()
{
    QFETCH(bool, chosen);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);
    const QByteArray before = qgetenv("QT_XCB_GL_INTEGRATION");
    const bool wasSet = qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION");
    if (chosen)
        qputenv("QT_XCB_GL_INTEGRATION", value);
    else
        qunsetenv("QT_XCB_GL_INTEGRATION");
    ProgramStart::skipOpenGlIntegration();
    const QByteArray after = qgetenv("QT_XCB_GL_INTEGRATION");
    if (wasSet)
        qputenv("QT_XCB_GL_INTEGRATION", before);
    else
        qunsetenv("QT_XCB_GL_INTEGRATION");
    QCOMPARE(after, expected);
}

void tst_Tandry::userFolderWithTwoMissingLevels_data()
{
    QTest::addColumn<QString>("home");
    QTest::newRow("plain") << QStringLiteral("share");
    QTest::newRow("non-ASCII user") << QStringLiteral("用户 Zoë/share");
}

void tst_Tandry::userFolderWithTwoMissingLevels()
{
    QFETCH(QString, home);
    const QString data = m_data.filePath(home);
    qputenv("XDG_DATA_HOME", data.toUtf8());
    QVERIFY(!QDir(data + "/Orvandel").exists());
    QCOMPARE(ProgramStart::userFolder(), data + "/Orvandel/profiles");
    QVERIFY(ProgramStart::createUserFolder());
    QVERIFY(QDir(data + "/Orvandel/profiles").exists());
    // There already: nothing to do, no failure.
    QVERIFY(ProgramStart::createUserFolder());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
}

void tst_Tandry::fontIsTheProgramFamilyByName()
{
    // Installed with the system's fonts, not read from a file beside the
    // program; the keys' labels use the same family.
    ProgramStart::installFont();
    const QFont font = QApplication::font();
    QCOMPARE(font.pointSize(), 12);
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK SC"));
    QCOMPARE(QFontInfo(createYaheiFont(12)).family(), QStringLiteral("Noto Sans CJK SC"));
}

TANDRY_TEST_MAIN(tst_Tandry)
#include "tst_tandry.moc"
