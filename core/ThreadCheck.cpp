/*
 * Compares the current thread with the one an entry point belongs to. Where a mismatch does not
 * stop the program, the asserts return false and the calling accessor still carries on.
 */
#include "ThreadCheck.h"

#include "CoreLog.h"

#include <QCoreApplication>
#include <QThread>

namespace {

#ifdef QT_NO_DEBUG
constexpr bool kAssertsOn = false;
#else
constexpr bool kAssertsOn = true;
#endif

void reportWrongThread(const QThread *expected, const char *where)
{
    qCCritical(lcCore) << where << "called on thread" << QThread::currentThread() << "but belongs to"
                       << expected;
    // Without asserts, an unset or non-numeric variable counts as 0, and the call is only logged.
    if (kAssertsOn || qEnvironmentVariableIntValue("TANDRY_FATAL_THREAD_CHECKS") != 0)
        qFatal("%s: called from the wrong thread", where);
}

const QThread *guiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app ? app->thread() : nullptr;
}

} // namespace

bool isGuiThread()
{
    const QThread *gui = guiThread();
    return !gui || QThread::currentThread() == gui;
}

bool assertGuiThread(const char *where)
{
    const QThread *gui = guiThread();
    // No application object means no thread to compare with, so the check passes.
    return !gui || assertOnThread(gui, where);
}

bool assertOnThread(const QThread *expected, const char *where)
{
    if (QThread::currentThread() == expected)
        return true;
    reportWrongThread(expected, where);
    return false;
}
