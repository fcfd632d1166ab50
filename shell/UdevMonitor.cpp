/*
 * Turns udev's hidraw events into nodeAdded and nodeRemoved. The constructor creates the socket
 * notifier last, after each earlier step has worked, so isActive() needs only to look at that
 * pointer. From then on the event loop calls readEvents() whenever the socket has data. Built
 * without libudev, the class stays inactive and emits nothing.
 */
#include "UdevMonitor.h"

#include "ShellLog.h"

#include <QSocketNotifier>
#include <QVector>

#ifdef TANDRY_HAVE_UDEV
#include <libudev.h>
#endif

namespace {
constexpr char kHidraw[] = "hidraw";
} // namespace

#ifdef TANDRY_HAVE_UDEV

// Null members are skipped, so the constructor can drop a half-built set at any step.
struct UdevMonitor::Handles {
    udev *context = nullptr;
    udev_monitor *monitor = nullptr;

    ~Handles()
    {
        if (monitor)
            udev_monitor_unref(monitor);
        if (context)
            udev_unref(context);
    }
};

namespace {

// udev's daemon answers on this socket while it runs; without it the
// monitor would be silent.
bool udevDaemonRuns(udev *context)
{
    udev_queue *queue = udev_queue_new(context);
    if (!queue)
        return false;
    const bool active = udev_queue_get_udev_is_active(queue) > 0;
    udev_queue_unref(queue);
    return active;
}

} // namespace

UdevMonitor::UdevMonitor(unsigned short vendorId, unsigned short productId, QObject *parent)
    : QObject(parent)
    , m_handles(std::make_unique<Handles>())
    , m_vendorId(vendorId)
    , m_productId(productId)
{
    m_handles->context = udev_new();
    if (!m_handles->context || !udevDaemonRuns(m_handles->context)) {
        qCInfo(lcShell) << "udev is not running: the keyboard is looked for once a second";
        m_handles.reset();
        return;
    }
    // The "udev" source reports a device after the rules have run; "kernel" would report it
    // earlier, when the node may not be ready to open.
    udev_monitor *monitor = udev_monitor_new_from_netlink(m_handles->context, "udev");
    m_handles->monitor = monitor;
    // The filter goes in before receiving starts, so other subsystems' events are not queued. The
    // monitor is already stored in the handles, so a failure here still releases it.
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, kHidraw, nullptr) < 0
        || udev_monitor_enable_receiving(monitor) < 0) {
        qCWarning(lcShell) << "udev's monitor could not be set up: the keyboard is looked for once a second";
        m_handles.reset();
        return;
    }
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(monitor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UdevMonitor::readEvents);
    qCDebug(lcShell) << "following udev's hidraw notifications";
}

bool UdevMonitor::isActive() const { return m_notifier != nullptr; }

void UdevMonitor::readEvents()
{
    // The socket is non-blocking: every event waiting is taken now.
    while (udev_device *device = udev_monitor_receive_device(m_handles->monitor)) {
        // A null action or node becomes an empty string, which neither branch below accepts.
        const QString action = QString::fromLatin1(udev_device_get_action(device));
        const QString node = QString::fromLocal8Bit(udev_device_get_devnode(device));
        if (!node.isEmpty() && action == QLatin1String("add")) {
            // The ids are the HID parent's; by the time of a removal it is
            // gone, so removals go out for any node and are matched by path.
            udev_device *hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
            // The parent belongs to the child device and must not be unreferenced on its own; its
            // strings are used before the child is released.
            const char *hidId = hid ? udev_device_get_property_value(hid, "HID_ID") : nullptr;
            if (hidId && hidIdMatches(QString::fromLatin1(hidId), m_vendorId, m_productId))
                emit nodeAdded(node);
        } else if (!node.isEmpty() && action == QLatin1String("remove")) {
            emit nodeRemoved(node);
        }
        // Each received device carries a reference that this loop owns, matched or not.
        udev_device_unref(device);
    }
}

#else

struct UdevMonitor::Handles {
};

UdevMonitor::UdevMonitor(unsigned short vendorId, unsigned short productId, QObject *parent)
    : QObject(parent)
    , m_vendorId(vendorId)
    , m_productId(productId)
{
    qCInfo(lcShell) << "built without udev: the keyboard is looked for once a second";
}

bool UdevMonitor::isActive() const { return false; }

void UdevMonitor::readEvents() {}

#endif

// Defined here, where Handles is complete in both builds, because the unique_ptr must be able to
// delete it.
UdevMonitor::~UdevMonitor() = default;

bool UdevMonitor::hidIdMatches(const QString &hidId, unsigned short vendorId, unsigned short productId)
{
    // "0003:00001234:0000ABCD" splits into three fields and matches vendor 0x1234 and product
    // 0xABCD. The bus field must be present but is not compared.
    const QVector<QStringRef> fields = hidId.splitRef(QLatin1Char(':'));
    if (fields.size() != 3)
        return false;
    bool vendorOk = false;
    bool productOk = false;
    // Parsed at full width: "00011234" stays 0x11234 and does not match 0x1234, as it would if cut
    // to 16 bits.
    const uint vendor = fields[1].toUInt(&vendorOk, 16);
    const uint product = fields[2].toUInt(&productOk, 16);
    return vendorOk && productOk && vendor == vendorId && product == productId;
}
