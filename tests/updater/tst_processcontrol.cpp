/*
 * Checks against real processes that ProcessControl picks its targets by the path of their
 * executable and ends them, by force if need be. The cases install fakes in temporary folders,
 * mostly start some, let endAndWait() drive one ending, and then compare the reported result with
 * the process table. The fakes' log tells how a process ended: a "term" entry means that it
 * handled SIGTERM, and a missing one that it was killed.
 */
#include "InstallFolder.h"
#include "ProcessControl.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>

namespace {

// Ends the program file at `path` and waits, in the event loop, for the end.
ProcessControl::Result endAndWait(const QString &path, int graceMs, int waitMs)
{
    ProcessControl control;
    // The spy is connected before end() so that a signal sent during that call is caught and
    // treated as a failure. Failure comes back as -1 found, which matches none of the expected
    // counts (0, 1 or 2), so the calling case fails at its own comparison.
    QSignalSpy ended(&control, &ProcessControl::ended);
    control.end(path, graceMs, waitMs);
    // Nothing is reported before the caller's event loop runs.
    if (!ended.isEmpty() || !ended.wait(kWaitMs) || ended.count() != 1)
        return ProcessControl::Result{-1, -1};
    return control.result();
}
} // namespace

class tst_ProcessControl : public QObject
{
    Q_OBJECT

private slots:
    void endsOnlyTheProgramAtThatPath();
    void endsAProgramWhoseFileWasReplaced();
    void killsWhatIgnoresTerm();
    void neverMatchesItself();
    void nothingToEnd();
};

void tst_ProcessControl::endsOnlyTheProgramAtThatPath()
{
    InstallFolder folder;
    QVERIFY(folder.installProgram(QStringLiteral(FAKE_OLD)));
    const qint64 first = folder.startProgram();
    const qint64 second = folder.startProgram();
    QVERIFY(first > 0 && second > 0);
    // The same program under another name in the folder, and under the same
    // name in another folder: both stay.
    const QString otherName = folder.programName() + QStringLiteral("Other");
    QVERIFY(QFile::copy(folder.programPath(), folder.filePath(otherName)));
    QVERIFY(QFile::setPermissions(folder.filePath(otherName), QFile::permissions(folder.programPath())));
    QProcess other;
    other.setProgram(folder.filePath(otherName));
    other.setWorkingDirectory(folder.path());
    qint64 otherPid = 0;
    QVERIFY(other.startDetached(&otherPid));
    // This copy is started by hand, without the wait in startProgram(). Its mark must be in the
    // log before going on, because the folder's destructor finds the processes it has to kill
    // there.
    QTRY_VERIFY_WITH_TIMEOUT(folder.hasMarker(QStringLiteral("start"), QStringLiteral("1.1.1.21"), otherPid),
                             kWaitMs);
    InstallFolder elsewhere;
    QVERIFY(elsewhere.installProgram(QStringLiteral(FAKE_OLD)));
    const qint64 elsewherePid = elsewhere.startProgram();
    QVERIFY(elsewherePid > 0);

    // Four fakes run at this point, and two of them from this path.
    QCOMPARE(ProcessControl::findByExecutable(folder.programPath()).size(), 2);
    QVERIFY(ProcessControl::runsExecutable(first, folder.programPath()));
    QVERIFY(!ProcessControl::runsExecutable(elsewherePid, folder.programPath()));
    const ProcessControl::Result result = endAndWait(folder.programPath(), 2000, 5000);
    QCOMPARE(result.found, 2);
    QVERIFY(result.allEnded());
    for (qint64 pid : {first, second}) {
        QVERIFY(!InstallFolder::isRunning(pid));
        // A dead pid could also mean SIGKILL. The "term" mark shows that the process left through
        // its own handler within the grace time.
        QVERIFY(folder.hasMarker(QStringLiteral("term"), QStringLiteral("1.1.1.21"), pid));
    }
    QVERIFY(InstallFolder::isRunning(otherPid));
    QVERIFY(InstallFolder::isRunning(elsewherePid));
    QVERIFY(ProcessControl::findByExecutable(folder.programPath()).isEmpty());
    QCOMPARE(ProcessControl::findByExecutable(elsewhere.programPath()), QList<qint64>{elsewherePid});
}

void tst_ProcessControl::endsAProgramWhoseFileWasReplaced()
{
    InstallFolder folder;
    QVERIFY(folder.installProgram(QStringLiteral(FAKE_OLD)));
    const qint64 pid = folder.startProgram();
    QVERIFY(pid > 0);
    // Put in place the way an update does it: a rename over the running file.
    const QString fresh = folder.filePath(QStringLiteral("fresh"));
    QVERIFY(QFile::copy(QStringLiteral(FAKE_NEW), fresh));
    // Plain rename() replaces an existing target, which QFile::rename() refuses to do. The running
    // process keeps the old file, now without a name, and Linux adds " (deleted)" to its /proc
    // link, so a plain comparison of paths would miss it.
    QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(folder.programPath()).constData())
            == 0);
    QCOMPARE(ProcessControl::findByExecutable(folder.programPath()), QList<qint64>{pid});
    const ProcessControl::Result result = endAndWait(folder.programPath(), 2000, 5000);
    QCOMPARE(result.found, 1);
    QVERIFY(result.allEnded());
    QVERIFY(!InstallFolder::isRunning(pid));
}

void tst_ProcessControl::killsWhatIgnoresTerm()
{
    InstallFolder folder;
    QVERIFY(folder.installProgram(QStringLiteral(FAKE_OLD)));
    const qint64 pid = folder.startProgram(true);
    QVERIFY(pid > 0);
    QElapsedTimer clock;
    clock.start();
    // The fake ignores SIGTERM, so the 200 ms of grace pass in full before it can be killed. The
    // lower bound of 150 ms below leaves some slack for timers.
    const ProcessControl::Result result = endAndWait(folder.programPath(), 200, 5000);
    QCOMPARE(result.found, 1);
    QVERIFY(result.allEnded());
    QVERIFY(clock.elapsed() >= 150); // it had its grace time
    QVERIFY(!InstallFolder::isRunning(pid));
    QVERIFY(!folder.hasMarker(QStringLiteral("term"), QStringLiteral("1.1.1.21"), pid));
}

void tst_ProcessControl::neverMatchesItself()
{
    const QString self = QCoreApplication::applicationFilePath();
    // The test program does run from this path, so it is missing from the list because it is left
    // out on purpose. runsExecutable() makes no such exception, as the next check shows.
    QVERIFY(!ProcessControl::findByExecutable(self).contains(QCoreApplication::applicationPid()));
    QVERIFY(ProcessControl::runsExecutable(QCoreApplication::applicationPid(), self));
}

void tst_ProcessControl::nothingToEnd()
{
    InstallFolder folder;
    QVERIFY(folder.installProgram(QStringLiteral(FAKE_OLD)));
    // The program is installed but was not started. Finding nothing counts as success: zero found,
    // all ended. An empty path and pid 0 must likewise match nothing.
    const ProcessControl::Result result = endAndWait(folder.programPath(), 100, 100);
    QCOMPARE(result.found, 0);
    QVERIFY(result.allEnded());
    QVERIFY(ProcessControl::findByExecutable(QString()).isEmpty());
    QVERIFY(!ProcessControl::runsExecutable(0, folder.programPath()));
}

TANDRY_TEST_GUILESS_MAIN(tst_ProcessControl)
#include "tst_processcontrol.moc"
