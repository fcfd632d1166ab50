#include "DeviceWatcher.h"

#include "KeyboardAction.h"
#include "ShellLog.h"

DeviceWatcher::DeviceWatcher(QObject *parent, KeyboardAction *worker)
    : DeviceWatcher(
        [worker = worker ? worker : KeyboardAction::instance()] { return worker->enumerateDevices(); },
        parent)
{
}

DeviceWatcher::DeviceWatcher(Enumerate enumerate, QObject *parent)
    : QObject(parent)
    , m_enumerate(std::move(enumerate))
{
    connect(&m_timer, &QTimer::timeout, this, &DeviceWatcher::poll);
}

void DeviceWatcher::start(int intervalMs)
{
    m_known = m_enumerate();
    qCDebug(lcShell) << "watching; present:" << m_known;
    m_timer.start(intervalMs);
}

void DeviceWatcher::stop() { m_timer.stop(); }

void DeviceWatcher::poll()
{
    const QStringList now = m_enumerate();
    // Removals first: a keyboard that re-enumerated between two polls is
    // gone from its old paths before it arrives on its new ones.
    const QStringList before = m_known;
    for (const QString &path : before) {
        if (!now.contains(path)) {
            m_known.removeAll(path);
            qCDebug(lcShell) << "removed" << path;
            emit removed(path);
        }
    }
    for (const QString &path : now) {
        if (!m_known.contains(path)) {
            m_known.append(path);
            qCDebug(lcShell) << "arrived" << path;
            emit arrived(path);
        }
    }
}
