#include "ProcessControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcProcess, "tandry.updater.process", QtInfoMsg)

constexpr int kPollMs = 20;
// A forced end is always given this long to show, even past the wait.
constexpr int kKillWaitMs = 1000;

// The real uid from /proc/<pid>/status; -1 when unreadable.
long long realUid(const QString &procDir)
{
    QFile status(procDir + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // /proc files report size 0, so atEnd() would stop before the first line.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("Uid:")) {
            const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
            bool ok = false;
            const long long uid = fields.value(0).toLongLong(&ok);
            return ok ? uid : -1;
        }
    }
    return -1;
}

// The executable's file name; empty for a zombie or a process we may not
// inspect. A program file replaced while running reads "<name> (deleted)".
QString executableName(const QString &procDir)
{
    QString target = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return QFileInfo(target).fileName();
}

QList<qint64> stillRunning(const QString &fileName, const QList<qint64> &pids)
{
    QList<qint64> left;
    const QList<qint64> running = ProcessControl::findByFileName(fileName);
    for (qint64 pid : pids) {
        if (running.contains(pid))
            left << pid;
    }
    return left;
}

void signalAll(const QList<qint64> &pids, int sig)
{
    for (qint64 pid : pids) {
        if (::kill(static_cast<pid_t>(pid), sig) != 0)
            qCWarning(lcProcess) << "kill" << pid << sig << "failed:" << qt_error_string(errno);
    }
}

QList<qint64> waitUntilGone(const QString &fileName, QList<qint64> pids, const QElapsedTimer &clock,
                            qint64 untilMs)
{
    while (!pids.isEmpty() && clock.elapsed() < untilMs) {
        QThread::msleep(kPollMs);
        pids = stillRunning(fileName, pids);
    }
    return pids;
}
} // namespace

QList<qint64> ProcessControl::findByFileName(const QString &fileName)
{
    QList<qint64> pids;
    if (fileName.isEmpty())
        return pids;
    const qint64 self = ::getpid();
    const long long uid = ::getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        const QString dir = QStringLiteral("/proc/") + entry;
        if (realUid(dir) == uid && executableName(dir) == fileName)
            pids << pid;
    }
    return pids;
}

ProcessControl::Result ProcessControl::endByFileName(const QString &fileName, int graceMs, int waitMs)
{
    Result result;
    const QList<qint64> pids = findByFileName(fileName);
    result.found = pids.size();
    if (pids.isEmpty())
        return result;
    QElapsedTimer clock;
    clock.start();
    qCInfo(lcProcess) << "ending" << fileName << pids;
    signalAll(pids, SIGTERM);
    QList<qint64> left = waitUntilGone(fileName, pids, clock, graceMs);
    if (!left.isEmpty()) {
        qCWarning(lcProcess) << fileName << left << "did not end within" << graceMs << "ms; killing";
        signalAll(left, SIGKILL);
        left = waitUntilGone(fileName, left, clock, std::max<qint64>(waitMs, clock.elapsed() + kKillWaitMs));
    }
    result.allEnded = left.isEmpty();
    return result;
}
