/*
 * Finds a keyboard's HID interfaces, opens one and exchanges 64-byte reports with it through
 * hidapi. A process-wide object counts the users and open handles of hidapi, while each HidUSB
 * guards its own handle. A search keeps a path, which a later open() uses; reads and writes need
 * that open handle. Where both locks are needed, the device lock is taken before the library
 * mutex.
 */
#include "HidUSB.h"

#include "KB2Frame.h"
#include "KB2Log.h"

#include <QString>

#include <hidapi.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// hidapi's global state is shared by every HidUSB in the process: init and
// exit are counted, and the re-initialisation before an enumeration only
// shuts hidapi down while no handle is open anywhere.
class HidApiLibrary
{
public:
    static HidApiLibrary &instance()
    {
        static HidApiLibrary library;
        return library;
    }

    std::mutex &mutex() { return m_mutex; }

    void acquire()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the first user initialises hidapi, and only the last release shuts it down.
        if (m_users++ == 0)
            hid_init();
    }

    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_users > 0 && --m_users == 0)
            hid_exit();
    }

    // Caller holds mutex(). The pauses give a keyboard that just restarted
    // time to show up again.
    void reinitialiseLocked()
    {
        const bool restart = m_openHandles == 0;
        if (restart)
            hid_exit();
        // Both pauses, 40 ms together, run with the mutex held, so opening or closing any handle
        // in the process waits for them.
        std::this_thread::sleep_for(20ms);
        if (restart)
            hid_init();
        std::this_thread::sleep_for(20ms);
    }

    QList<QByteArray> enumerate(unsigned short vendorId, unsigned short productId)
    {
        // Counts as a user for the length of the call, so hidapi stays initialised even when no
        // HidUSB exists. acquire() and release() stay outside the inner block because they lock
        // the same non-recursive mutex.
        acquire();
        QList<QByteArray> paths;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            hid_device_info *devices = hid_enumerate(vendorId, productId);
            for (hid_device_info *d = devices; d; d = d->next) {
                // hidapi takes an id of 0 as a wildcard, so the ids are compared again here. The
                // path is copied because the list is freed below.
                if (d->vendor_id == vendorId && d->product_id == productId && d->path)
                    paths.append(QByteArray(d->path));
            }
            hid_free_enumeration(devices);
        }
        release();
        return paths;
    }

    hid_device *open(const QByteArray &path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        hid_device *handle = hid_open_path(path.constData());
        // Only a successful open is counted; close() takes it back, so each handle must be closed
        // through this object exactly once.
        if (handle)
            ++m_openHandles;
        return handle;
    }

    void close(hid_device *handle)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        hid_close(handle);
        --m_openHandles;
    }

private:
    std::mutex m_mutex;
    // Users are HidUSB objects and running enumerate() calls; open handles are counted apart,
    // because a user may hold none. m_mutex guards both counts.
    int m_users = 0;
    int m_openHandles = 0;
};

// Walks every HID interface with the given ids in enumeration order, after
// re-initialising hidapi.
template<typename Visit>
bool forEachMatch(unsigned short vendorId, unsigned short productId, Visit visit)
{
    HidApiLibrary &library = HidApiLibrary::instance();
    // Held while visit runs, so visit must not call anything that locks the library again, such as
    // opening a path. The entry it receives is valid only during the call.
    std::lock_guard<std::mutex> lock(library.mutex());
    library.reinitialiseLocked();
    hid_device_info *devices = hid_enumerate(0, 0);
    bool matched = false;
    for (hid_device_info *d = devices; d; d = d->next) {
        if (d->vendor_id == vendorId && d->product_id == productId && d->path) {
            visit(*d);
            matched = true;
        }
    }
    hid_free_enumeration(devices);
    return matched;
}

} // namespace

HidUSB::HidUSB() { HidApiLibrary::instance().acquire(); }

HidUSB::~HidUSB()
{
    // The handle has to go before the release, which may shut hidapi down.
    close();
    HidApiLibrary::instance().release();
    m_path.clear();
}

bool HidUSB::isOpen() const { return m_open.load(); }

void HidUSB::close()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_handle)
        return;
    HidApiLibrary::instance().close(m_handle);
    m_handle = nullptr;
    // Mirrors m_handle, so that isOpen() can answer without the device lock.
    m_open = false;
}

QByteArray HidUSB::getPath() const
{
    std::lock_guard<std::mutex> lock(m_pathMutex);
    return m_path.isEmpty() ? QByteArray() : m_path;
}

void HidUSB::setPath(const QByteArray &path)
{
    std::lock_guard<std::mutex> lock(m_pathMutex);
    if (path != m_path)
        m_path = path;
}

bool HidUSB::open()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return openLocked(getPath());
}

bool HidUSB::openPath(QByteArray path)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The kept path is left alone, so searchAndProbe can try a path and keep it only after the
    // probe succeeded.
    return openLocked(path);
}

bool HidUSB::openLocked(const QByteArray &path)
{
    // A handle still held would leak; callers close first, but be sure.
    if (m_handle)
        close();
    if (path.isEmpty())
        return false;
    m_handle = HidApiLibrary::instance().open(path);
    if (!m_handle)
        return false;
    m_open = true;
    // A failure on an earlier handle must not be reported against the new one.
    m_ioFailed = false;
    logDeviceStrings();
    hid_set_nonblocking(m_handle, 1);
    return true;
}

void HidUSB::logDeviceStrings()
{
    constexpr int kMaxChars = 255;
    wchar_t text[kMaxChars];
    auto read = [&](int result, const char *failure) {
        // The buffer is shared by all four queries: the last slot is terminated here in case a
        // string fills it, and callers clear the first slot so that no earlier text shows through.
        text[kMaxChars - 1] = L'\0';
        if (result < 0) {
            qCDebug(lcKB2, "%s", failure);
            text[0] = L'\0';
        }
        return QString::fromWCharArray(text);
    };

    text[0] = L'\0';
    QString s =
        read(hid_get_manufacturer_string(m_handle, text, kMaxChars), "Unable to read manufacturer string");
    qCDebug(lcKB2).noquote() << "Manufacturer String:" << s;

    text[0] = L'\0';
    s = read(hid_get_product_string(m_handle, text, kMaxChars), "Unable to read product string");
    qCDebug(lcKB2).noquote() << "Product String:" << s;

    text[0] = L'\0';
    s = read(hid_get_serial_number_string(m_handle, text, kMaxChars), "Unable to read serial number string");
    qCDebug(lcKB2).noquote() << QStringLiteral("Serial Number String: (%1)").arg(int(text[0])) << s;

    text[0] = L'\0';
    s = read(hid_get_indexed_string(m_handle, 1, text, kMaxChars), "Unable to read indexed string 1");
    qCDebug(lcKB2).noquote() << "Indexed String 1:" << s;
}

bool HidUSB::findDevice(unsigned short vendorId, unsigned short productId)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    QByteArray last;
    const bool found =
        forEachMatch(vendorId, productId, [&](const hid_device_info &d) { last = QByteArray(d.path); });
    if (found)
        setPath(last);
    return found;
}

bool HidUSB::scanDevice(QList<QByteArray> &paths, unsigned short vendorId, unsigned short productId)
{
    return forEachMatch(vendorId, productId, [&](const hid_device_info &d) {
        qCDebug(lcKB2) << "scanDevice:" << d.interface_number << d.path;
        paths.append(QByteArray(d.path));
    });
}

QList<QByteArray> HidUSB::enumeratePaths(unsigned short vendorId, unsigned short productId)
{
    return HidApiLibrary::instance().enumerate(vendorId, productId);
}

bool HidUSB::searchAndProbe(unsigned short vendorId, unsigned short productId,
                            const std::function<bool()> &probe)
{
    QList<QByteArray> paths;
    // The paths are collected before any is opened, since opening inside the scan would lock the
    // library mutex twice. The device lock is taken afterwards, so the scan's pauses do not hold
    // up an exchange.
    scanDevice(paths, vendorId, productId);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    bool kept = false;
    for (const QByteArray &path : paths) {
        close();
        // The device lock is recursive, so the probe can itself call write() and readReport() on
        // this object.
        if (openPath(path) && probe()) {
            setPath(path);
            kept = true;
            break;
        }
    }
    // Also runs when nothing matched, so a handle open before the search is closed in every case.
    close();
    return kept;
}

int HidUSB::write(const KB2Frame &frame, int length)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_handle || length <= 0)
        return 0;
    length = std::min(length, KB2Frame::kSize);

    unsigned char report[kReportSize + 1];
    int offset = 0;
    while (offset < length) {
        report[0] = 0x00; // report id
        // Copies a whole chunk even if length ends inside it: a length of 100 sends two reports
        // and returns 128. The frame buffer must therefore be readable up to the next multiple of
        // 64.
        std::memcpy(report + 1, frame.data() + offset, kReportSize);
        const int result = hid_write(m_handle, report, sizeof report);
        if (result < 0)
            m_ioFailed = true;
        if (result <= 0)
            return result;
        // Paces the keyboard; nothing else may be added here.
        std::this_thread::sleep_for(1ms);
        offset += kReportSize;
    }
    return offset;
}

int HidUSB::readReport(uint8_t *data, int length, int timeoutMs)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_handle || length <= 0)
        return -1;
    // A timeout gives 0 and is not recorded as a failure. The device lock is held while waiting,
    // so a close() from another thread waits too.
    const int result = hid_read_timeout(m_handle, data, size_t(length), timeoutMs);
    if (result < 0)
        m_ioFailed = true;
    return result;
}
