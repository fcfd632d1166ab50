#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class KeyboardAction;

// Follows the keyboard's interfaces coming and going: lists them once a
// second and reports the difference. It only enumerates (no open, no probe),
// so a poll never waits on a keyboard. Interfaces present when watching
// starts are not reported as arrivals. GUI thread.
class DeviceWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPollMs = 1000;

    // Lists the interface paths present now.
    using Enumerate = std::function<QStringList()>;

    // Null worker: the instance's enumeration.
    explicit DeviceWatcher(QObject *parent = nullptr, KeyboardAction *worker = nullptr);
    DeviceWatcher(Enumerate enumerate, QObject *parent = nullptr);

    // Takes the interfaces present now as known, then polls.
    void start(int intervalMs = kPollMs);
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    QStringList knownPaths() const { return m_known; }

public slots:
    // One poll: enumerates and reports what changed since the last one.
    void poll();

signals:
    void arrived(const QString &path);
    void removed(const QString &path);

private:
    Enumerate m_enumerate;
    QTimer m_timer;
    QStringList m_known;
};
