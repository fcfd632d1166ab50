/*
 * Keeps a list of known interface paths and turns changes to it into arrived and removed signals.
 * Changes come either from a udev monitor's signals or from a timer that calls poll, depending on
 * whether m_udev was set at construction. start must run first: it takes the baseline and lets the
 * udev slots act.
 */
#include "DeviceWatcher.h"

#include "KeyboardAction.h"
#include "KeyboardIds.h"
#include "ShellLog.h"
#include "UdevMonitor.h"

namespace {

bool pollAskedFor() { return qEnvironmentVariableIntValue("TANDRY_DEVICE_POLL") == 1; }

} // namespace

// The lambda holds a plain pointer, so the worker must outlive this object.
DeviceWatcher::DeviceWatcher(QObject *parent, KeyboardAction *worker)
    : DeviceWatcher(
        [worker = worker ? worker : KeyboardAction::instance()] { return worker->enumerateDevices(); },
        parent)
{
    if (pollAskedFor())
        return;
    auto *monitor = new UdevMonitor(KeyboardIds::kVendorId, KeyboardIds::kProductId, this);
    if (!monitor->isActive()) {
        // m_udev stays null, which makes start fall back to the timer.
        delete monitor;
        return;
    }
    m_udev = monitor;
    connect(m_udev, &UdevMonitor::nodeAdded, this, &DeviceWatcher::onNodeAdded);
    connect(m_udev, &UdevMonitor::nodeRemoved, this, &DeviceWatcher::onNodeRemoved);
}

DeviceWatcher::DeviceWatcher(Enumerate enumerate, QObject *parent)
    : QObject(parent)
    , m_enumerate(std::move(enumerate))
{
    connect(&m_timer, &QTimer::timeout, this, &DeviceWatcher::poll);
}

void DeviceWatcher::start(int intervalMs)
{
    // The baseline is taken without signals, before m_active lets udev reports through.
    m_known = m_enumerate();
    m_active = true;
    qCDebug(lcShell) << "watching" << source() << "; present:" << m_known;
    if (!m_udev)
        m_timer.start(intervalMs);
}

void DeviceWatcher::stop()
{
    // The monitor stays connected; clearing m_active is what silences it.
    m_timer.stop();
    m_active = false;
}

void DeviceWatcher::poll()
{
    const QStringList now = m_enumerate();
    // Removals first: a keyboard that re-enumerated between two polls is
    // gone from its old paths before it arrives on its new ones.
    const QStringList before = m_known;
    // Walks a copy because forget edits m_known. With A and B known and B and C listed, A is
    // removed, then C arrives.
    for (const QString &path : before) {
        if (!now.contains(path))
            forget(path);
    }
    for (const QString &path : now) {
        if (!m_known.contains(path)) {
            m_known.append(path);
            qCDebug(lcShell) << "arrived" << path;
            emit arrived(path);
        }
    }
}

void DeviceWatcher::rescan()
{
    if (!m_active)
        return;
    // Cleared without removed signals, so poll finds every listed path new.
    m_known.clear();
    qCDebug(lcShell) << "looking again";
    poll();
}

void DeviceWatcher::onNodeAdded(const QString &path)
{
    if (!m_active)
        return;
    // An addition of a node still known means its removal went unseen.
    if (m_known.contains(path))
        forget(path);
    m_known.append(path);
    qCDebug(lcShell) << "arrived" << path;
    emit arrived(path);
}

void DeviceWatcher::onNodeRemoved(const QString &path)
{
    // Unknown nodes are ignored, so a repeated removal is reported once.
    if (m_active && m_known.contains(path))
        forget(path);
}

void DeviceWatcher::forget(const QString &path)
{
    // Updated before the signal, so a directly connected slot sees the path gone.
    m_known.removeAll(path);
    qCDebug(lcShell) << "removed" << path;
    emit removed(path);
}
