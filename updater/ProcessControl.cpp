#include "ProcessControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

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
const QString kDeleted = QStringLiteral(" (deleted)");

QString procDir(qint64 pid) { return QStringLiteral("/proc/%1").arg(pid); }

// The real uid from /proc/<pid>/status; -1 when unreadable.
long long realUid(const QString &dir)
{
    QFile status(dir + QStringLiteral("/status"));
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

// The path the kernel names for a program file: its folder resolved, since
// the kernel reports real paths. The file itself may be gone.
QString realPath(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

// Whether the process in `dir` runs the program file `real`; a zombie or a
// process we may not inspect has no executable link. A file replaced or
// removed while it runs reads "<path> (deleted)".
bool runs(const QString &dir, const QString &real)
{
    QString target = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
    if (target.endsWith(kDeleted))
        target.chop(kDeleted.size());
    return !target.isEmpty() && target == real;
}

void signalAll(const QList<qint64> &pids, int sig)
{
    for (qint64 pid : pids) {
        if (::kill(static_cast<pid_t>(pid), sig) != 0)
            qCWarning(lcProcess) << "kill" << pid << sig << "failed:" << qt_error_string(errno);
    }
}
} // namespace

ProcessControl::ProcessControl(QObject *parent)
    : QObject(parent)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &ProcessControl::poll);
}

QList<qint64> ProcessControl::findByExecutable(const QString &path)
{
    QList<qint64> pids;
    if (path.isEmpty())
        return pids;
    const QString real = realPath(path);
    const qint64 self = ::getpid();
    const long long uid = ::getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        const QString dir = procDir(pid);
        if (runs(dir, real) && realUid(dir) == uid)
            pids << pid;
    }
    return pids;
}

bool ProcessControl::runsExecutable(qint64 pid, const QString &path)
{
    return pid > 0 && runs(procDir(pid), realPath(path));
}

void ProcessControl::end(const QString &path, int graceMs, int waitMs)
{
    if (isBusy()) {
        qCWarning(lcProcess) << "already ending" << m_path;
        return;
    }
    m_path = path;
    m_pids = findByExecutable(path);
    m_result = Result{int(m_pids.size()), int(m_pids.size())};
    m_graceMs = graceMs;
    m_deadlineMs = waitMs;
    m_killed = false;
    m_clock.start();
    if (!m_pids.isEmpty()) {
        qCInfo(lcProcess) << "ending" << path << m_pids;
        signalAll(m_pids, SIGTERM);
    }
    m_poll.start();
}

void ProcessControl::poll()
{
    QList<qint64> left;
    for (qint64 pid : qAsConst(m_pids)) {
        if (runsExecutable(pid, m_path))
            left << pid;
    }
    m_pids = left;
    if (m_pids.isEmpty()) {
        finish();
        return;
    }
    const qint64 elapsed = m_clock.elapsed();
    if (!m_killed && elapsed >= m_graceMs) {
        qCWarning(lcProcess) << m_path << m_pids << "did not end within" << m_graceMs << "ms; killing";
        signalAll(m_pids, SIGKILL);
        m_killed = true;
        m_deadlineMs = std::max<qint64>(m_deadlineMs, elapsed + kKillWaitMs);
    }
    if (elapsed >= m_deadlineMs)
        finish();
}

void ProcessControl::finish()
{
    m_poll.stop();
    m_result.left = m_pids.size();
    if (!m_result.allEnded())
        qCWarning(lcProcess) << m_path << m_pids << "still running";
    emit ended();
}
