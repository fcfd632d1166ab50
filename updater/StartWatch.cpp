/*
 * Polls a started process until it no longer runs its program file or has lasted the proof time,
 * then stops and emits one signal.
 */
#include "StartWatch.h"

#include "ProcessControl.h"

namespace {
constexpr int kStartPollMs = 50;
}

StartWatch::StartWatch(QObject *parent)
    : QObject(parent)
{
    m_poll.setInterval(kStartPollMs);
    connect(&m_poll, &QTimer::timeout, this, &StartWatch::poll);
}

void StartWatch::watch(qint64 pid, const QString &programPath, int proofMs)
{
    m_pid = pid;
    m_path = programPath;
    m_proofMs = proofMs;
    m_clock.start();
    m_poll.start();
}

void StartWatch::poll()
{
    // Checked before the clock, so a process already gone is not proven.
    if (!ProcessControl::runsExecutable(m_pid, m_path)) {
        m_poll.stop();
        emit gone();
    } else if (m_clock.elapsed() >= m_proofMs) {
        m_poll.stop();
        emit proven();
    }
}
