#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// udev's notifications of hidraw nodes that belong to a device with the
// given USB ids: nodeAdded once udev has set the node up (its rules applied,
// so it can be opened), nodeRemoved when it goes. A replug on the same node
// is a removal followed by an addition. Its socket is watched by a
// QSocketNotifier on the thread that created it; nothing here blocks.
//
// isActive() is false where udev is missing: built without libudev, no udev
// daemon running, or its monitor could not be set up.
class UdevMonitor : public QObject
{
    Q_OBJECT

public:
    UdevMonitor(unsigned short vendorId, unsigned short productId, QObject *parent = nullptr);
    ~UdevMonitor() override;

    bool isActive() const;

    // Whether a "bus:vendor:product" HID id (udev's HID_ID, hex fields)
    // names these ids.
    static bool hidIdMatches(const QString &hidId, unsigned short vendorId, unsigned short productId);

signals:
    void nodeAdded(const QString &devnode);
    void nodeRemoved(const QString &devnode);

private:
    void readEvents();

    struct Handles;
    std::unique_ptr<Handles> m_handles;
    unsigned short m_vendorId;
    unsigned short m_productId;
    QSocketNotifier *m_notifier = nullptr;
};
