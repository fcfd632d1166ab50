#include "InstallFolder.h"
#include "ProcessControl.h"
#include "ResetEachCase.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QtTest>

class tst_ProcessControl : public QObject
{
    Q_OBJECT

private slots:
    void endsOnlyTheNamedProgram();
    void killsWhatIgnoresTerm();
    void neverMatchesItself();
    void nothingToEnd();
};

void tst_ProcessControl::endsOnlyTheNamedProgram()
{
    InstallFolder folder;
    QVERIFY(folder.installProgram(QStringLiteral(FAKE_OLD)));
    const qint64 first = folder.startProgram();
    const qint64 second = folder.startProgram();
    QVERIFY(first > 0 && second > 0);
    // The same program under another name stays.
    const QString otherName = folder.programName() + QStringLiteral("Other");
    QVERIFY(QFile::copy(folder.programPath(), folder.filePath(otherName)));
    QVERIFY(QFile::setPermissions(folder.filePath(otherName), QFile::permissions(folder.programPath())));
    QProcess other;
    other.setProgram(folder.filePath(otherName));
    other.setWorkingDirectory(folder.path());
    qint64 otherPid = 0;
    QVERIFY(other.startDetached(&otherPid));
    QTRY_VERIFY(folder.hasMarker(QStringLiteral("start"), QStringLiteral("1.1.1.21"), otherPid));

    QCOMPARE(ProcessControl::findByFileName(folder.programName()).size(), 2);
    const ProcessControl::Result result = ProcessControl::endByFileName(folder.programName(), 2000, 5000);
    QCOMPARE(result.found, 2);
    QVERIFY(result.allEnded);
    for (qint64 pid : {first, second}) {
        QVERIFY(!InstallFolder::isRunning(pid));
        QVERIFY(folder.hasMarker(QStringLiteral("term"), QStringLiteral("1.1.1.21"), pid));
    }
    QVERIFY(InstallFolder::isRunning(otherPid));
    QVERIFY(ProcessControl::findByFileName(folder.programName()).isEmpty());
}

void tst_ProcessControl::killsWhatIgnoresTerm()
{
    InstallFolder folder;
    QVERIFY(folder.installProgram(QStringLiteral(FAKE_OLD)));
    const qint64 pid = folder.startProgram(true);
    QVERIFY(pid > 0);
    QElapsedTimer clock;
    clock.start();
    const ProcessControl::Result result = ProcessControl::endByFileName(folder.programName(), 200, 5000);
    QCOMPARE(result.found, 1);
    QVERIFY(result.allEnded);
    QVERIFY(clock.elapsed() >= 150); // it had its grace time
    QVERIFY(!InstallFolder::isRunning(pid));
    QVERIFY(!folder.hasMarker(QStringLiteral("term"), QStringLiteral("1.1.1.21"), pid));
}

void tst_ProcessControl::neverMatchesItself()
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(!ProcessControl::findByFileName(self).contains(QCoreApplication::applicationPid()));
}

void tst_ProcessControl::nothingToEnd()
{
    const ProcessControl::Result result =
        ProcessControl::endByFileName(InstallFolder::uniqueProgramName() + QStringLiteral("None"), 100, 100);
    QCOMPARE(result.found, 0);
    QVERIFY(result.allEnded);
    QVERIFY(ProcessControl::findByFileName(QString()).isEmpty());
}

TANDRY_TEST_GUILESS_MAIN(tst_ProcessControl)
#include "tst_processcontrol.moc"
