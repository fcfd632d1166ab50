/*
 * Carries SIGTERM and SIGINT from the signal handler to the Qt event loop through a socket pair.
 * onSignal() writes the signal number as one byte, the notifier wakes on the other end, and
 * readSignal() emits received(). The descriptors are shared by the whole process because a handler
 * gets no object.
 */
#include "TerminationSignal.h"
#include "StartLog.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] written by the handler, [1] read on the GUI thread.
int s_fds[2] = {-1, -1};

void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    // Nothing else is safe inside a handler; a full pipe loses nothing that
    // matters, one byte is enough to quit.
    [[maybe_unused]] const ssize_t written = ::write(s_fds[0], &byte, 1);
}

} // namespace

TerminationSignal::TerminationSignal(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_fds) != 0) {
        // The notifier stays null, so isActive() is false, the default signal actions remain and
        // the destructor has nothing to undo.
        qCWarning(lcStart) << "no termination handling: socketpair failed";
        return;
    }
    m_notifier = new QSocketNotifier(s_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignal::~TerminationSignal()
{
    if (!m_notifier)
        return;
    struct sigaction action = {};
    // Default actions come back before the descriptors close, so a later signal cannot write to a
    // closed one.
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::close(s_fds[0]);
    ::close(s_fds[1]);
    s_fds[0] = s_fds[1] = -1;
}

void TerminationSignal::readSignal()
{
    unsigned char byte = 0;
    // Takes one byte per activation; bytes still waiting activate the notifier again.
    if (::read(s_fds[1], &byte, 1) == 1) {
        qCInfo(lcStart) << "signal" << int(byte) << "received; closing";
        emit received(byte);
    }
}
