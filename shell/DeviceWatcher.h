#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class KeyboardAction;
class UdevMonitor;

// Follows the keyboard's interfaces coming and going and reports each at
// once: from udev's notifications of hidraw nodes where udev runs, else by
// listing them once a second and reporting the difference. A replug on the
// same node is a removal followed by an arrival; where the watcher only
// lists, one that falls between two lists is not seen here (the device
// worker notices the dead handle instead). It only enumerates (no open, no
// probe), so it never waits on a keyboard. Interfaces present when watching
// starts are not reported as arrivals. GUI thread.
class DeviceWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPollMs = 1000;

    // Where arrivals and removals come from.
    enum class Source {
        Udev, // udev's notifications
        Poll  // a list once a second
    };
    Q_ENUM(Source)

    // Lists the interface paths present now.
    using Enumerate = std::function<QStringList()>;

    // Null worker: the instance's enumeration. Udev where it runs, unless
    // TANDRY_DEVICE_POLL=1 asks for the list (the simulated keyboard is no
    // node udev would report).
    explicit DeviceWatcher(QObject *parent = nullptr, KeyboardAction *worker = nullptr);
    // Lists with `enumerate`, never asks udev.
    DeviceWatcher(Enumerate enumerate, QObject *parent = nullptr);

    Source source() const { return m_udev ? Source::Udev : Source::Poll; }

    // Takes the interfaces present now as known, then follows them.
    void start(int intervalMs = kPollMs);
    void stop();
    bool isActive() const { return m_active; }
    QStringList knownPaths() const { return m_known; }

public slots:
    // One list: reports what changed since the last one.
    void poll();
    // Forgets what it knew and reports every interface present now as
    // arrived; later ones arrive as usual. For a keyboard that went and may
    // have come back on the same nodes unseen.
    void rescan();
    // What udev reports of the keyboard's nodes (its monitor, or a test in
    // its place).
    void onNodeAdded(const QString &path);
    void onNodeRemoved(const QString &path);

signals:
    void arrived(const QString &path);
    void removed(const QString &path);

private:
    void forget(const QString &path);

    Enumerate m_enumerate;
    UdevMonitor *m_udev = nullptr;
    QTimer m_timer;
    QStringList m_known;
    bool m_active = false;
};
