/*
 * Compares thread pointers and reports a mismatch, logging before the assert because that can end
 * the process.
 */
#include "ThreadAffinity.h"

#include "KB2Log.h"

#include <QThread>

bool kb2OnThread(const QThread *expected, const char *where)
{
    if (QThread::currentThread() == expected)
        return true;
    qCCritical(lcKB2, "%s called on the wrong thread", where);
    Q_ASSERT_X(false, where, "called on the wrong thread");
    return false;
}
