#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

// Watches a program just started: proven() when it still runs after the
// proof time, gone() as soon as it has ended (a crash or an exit at once).
// Exactly one of the two follows watch(), from the event loop.
class StartWatch : public QObject
{
    Q_OBJECT

public:
    explicit StartWatch(QObject *parent = nullptr);

    void watch(qint64 pid, const QString &programPath, int proofMs);
    bool isWatching() const { return m_poll.isActive(); }

signals:
    void proven();
    void gone();

private:
    void poll();

    qint64 m_pid = 0;
    QString m_path;
    int m_proofMs = 0;
    QTimer m_poll;
    QElapsedTimer m_clock;
};
