/*
 * Keeps a lock file for as long as the object lives, so that a later start can see the first one
 * running. acquire() decides whether to go on, and tellAlreadyRunning() gives the user the notice.
 */
#include "SingleInstance.h"

#include "ShellLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

const QString kLockName = QStringLiteral("Single_Kestrov_App.lock");

} // namespace

QString SingleInstance::defaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(kLockName);
}

SingleInstance::SingleInstance(const QString &lockPath)
    : m_lock(lockPath)
{
    // A running Tandry keeps its lock however long it runs; only a lock
    // whose process is gone counts as stale.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::acquire()
{
    // A zero timeout tries without waiting for the holder to quit.
    if (m_lock.tryLock(0))
        return true;
    // Only this error means the lock is held elsewhere; any other falls through to true, with
    // isHeld() still false.
    if (m_lock.error() == QLockFile::LockFailedError)
        return false;
    qCWarning(lcShell) << "cannot make the single-instance lock; running without it:"
                                << m_lock.error();
    return true;
}

void SingleInstance::tellAlreadyRunning(const Tell &tell)
{
    const QString title = QCoreApplication::translate("SingleInstance", "提示");
    const QString text = QCoreApplication::translate("SingleInstance", "应用程序已运行！");
    if (tell)
        tell(title, text);
    else
        QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
}
