/*
 * Sets up a throwaway install folder and follows the fake programs started in it through the
 * "marker.log" they append to. The queries parse that log afresh on every call and, where life
 * matters, check the pid against /proc. The log keeps the entries of ended processes, so an entry
 * alone proves a start, not a running program. A program must be installed before startProgram()
 * can return a pid.
 */
#include "InstallFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {
const QString kMarkerFile = QStringLiteral("marker.log");
}

// The test's own pid keeps parallel runs apart: process 4711 gets "TandryFake4711". Folders made
// in one run therefore share the name and differ by path.
QString InstallFolder::uniqueProgramName()
{
    return QStringLiteral("TandryFake%1").arg(QCoreApplication::applicationPid());
}

QByteArray InstallFolder::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool InstallFolder::isRunning(qint64 pid)
{
    // A zombie has no executable link any more.
    return !QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).isEmpty();
}

InstallFolder::InstallFolder()
    : m_programName(uniqueProgramName())
{
}

InstallFolder::~InstallFolder()
{
    // The members still exist while this body runs, so the log can be read before m_dir removes
    // it.
    for (const Marker &marker : markers()) {
        if (marker.event == QLatin1String("start") && isRunning(marker.pid))
            ::kill(static_cast<pid_t>(marker.pid), SIGKILL);
    }
}

void InstallFolder::writeSettings(const QString &programName, const QString &version, const QString &server)
{
    // The ini file is written at the latest when this local object is destroyed, so it is complete
    // once the method returns.
    QSettings settings(filePath(QStringLiteral("sysConfig.ini")), QSettings::IniFormat);
    settings.setIniCodec("utf-8");
    settings.setValue(QStringLiteral("Kestrov/softwareName"), programName);
    settings.setValue(QStringLiteral("Kestrov/softwareVersion"), version);
    settings.setValue(QStringLiteral("Kestrov/updateServer"), server);
}

bool InstallFolder::installProgram(const QString &binary)
{
    // QFile::copy() refuses to overwrite, so an earlier program has to go first. A failed removal
    // does not matter when there was none.
    QFile::remove(programPath());
    return QFile::copy(binary, programPath())
           && QFile::setPermissions(programPath(), QFile::permissions(binary) | QFileDevice::ExeOwner);
}

qint64 InstallFolder::startProgram(bool ignoreTerm)
{
    QProcess process;
    process.setProgram(programPath());
    process.setWorkingDirectory(path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (ignoreTerm)
        environment.insert(QStringLiteral("FAKE_IGNORE_TERM"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return 0;
    // The fake sets up its SIGTERM handling before it notes its start, so a pid returned from here
    // already answers SIGTERM as the test expects.
    QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        for (const Marker &marker : markers()) {
            if (marker.event == QLatin1String("start") && marker.pid == pid)
                return pid;
        }
        QTest::qWait(10);
    }
    return 0;
}

QList<InstallFolder::Marker> InstallFolder::markers() const
{
    QList<Marker> result;
    const QList<QByteArray> lines = readFile(filePath(kMarkerFile)).split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3)
            result << Marker{QString::fromLatin1(fields[0]), QString::fromLatin1(fields[1]),
                             fields[2].toLongLong()};
    }
    return result;
}

bool InstallFolder::hasMarker(const QString &event, const QString &version, qint64 pid) const
{
    for (const Marker &marker : markers()) {
        if (marker.event == event && marker.version == version && marker.pid == pid)
            return true;
    }
    return false;
}

QList<qint64> InstallFolder::running(const QString &version) const
{
    QList<qint64> pids;
    for (const Marker &marker : markers()) {
        if (marker.event == QLatin1String("start") && marker.version == version && isRunning(marker.pid))
            pids << marker.pid;
    }
    return pids;
}

qint64 InstallFolder::waitForStart(const QString &version, int ms) const
{
    QDeadlineTimer deadline(ms);
    // The check comes before the clock, so even with `ms` at 0 the log is read once.
    do {
        const QList<qint64> pids = running(version);
        if (!pids.isEmpty())
            return pids.last();
        QTest::qWait(10);
    } while (!deadline.hasExpired());
    return 0;
}
