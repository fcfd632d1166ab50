#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// Ends the running copies of one program file, in place of the Windows
// "taskkill /F /IM": SIGTERM first, SIGKILL for what is left after the grace
// time. A process matches by its executable's path, not its name, so that
// the same program run from another folder is left alone; only processes of
// this user are touched, never this one. The wait runs on timers: the
// caller's event loop keeps going, and ended() tells the outcome.
class ProcessControl : public QObject
{
    Q_OBJECT

public:
    struct Result {
        int found = 0; // processes that matched at the start
        int left = 0;  // of them, still running at the end
        bool allEnded() const { return left == 0; }
        int ended() const { return found - left; }
    };

    explicit ProcessControl(QObject *parent = nullptr);

    // Running (not zombie) processes of this user, other than this one, whose
    // executable is the file at `path`, also when that file has since been
    // replaced or removed.
    static QList<qint64> findByExecutable(const QString &path);
    // Whether `pid` runs (not a zombie) the program file at `path`.
    static bool runsExecutable(qint64 pid, const QString &path);

    // Starts ending every process of the program file at `path`; ended()
    // follows from the event loop, also when there was none. Gone within
    // `waitMs` (at least a second after a forced end) counts as ended.
    void end(const QString &path, int graceMs, int waitMs);
    bool isBusy() const { return m_poll.isActive(); }
    Result result() const { return m_result; }

signals:
    void ended();

private:
    void poll();
    void finish();

    QString m_path;
    QList<qint64> m_pids;
    QTimer m_poll;
    QElapsedTimer m_clock;
    int m_graceMs = 0;
    qint64 m_deadlineMs = 0;
    bool m_killed = false;
    Result m_result;
};
