/*
 * Implements the hid_* calls on one shared State: a test fills in devices, input and failures
 * beforehand and reads counters and reports afterwards. Enumerating and opening walk the same
 * device list. An opened handle stays in a live set until it is closed, and writes consult that
 * set to count stale uses.
 */
#include "FakeHidApi.h"

#include <hidapi.h>

#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>

struct hid_device_ {
    QByteArray path;
};

namespace {

// Open handles; guarded, since a faulty caller may close during a write.
std::mutex g_liveLock;
// Holds addresses that are compared but not followed, so a handle that was already deleted can
// still be looked up.
QSet<hid_device *> g_live;

void setLive(hid_device *dev, bool live)
{
    std::lock_guard<std::mutex> lock(g_liveLock);
    if (live)
        g_live.insert(dev);
    else
        g_live.remove(dev);
}

bool isLive(hid_device *dev)
{
    std::lock_guard<std::mutex> lock(g_liveLock);
    return g_live.contains(dev);
}

} // namespace

namespace FakeHid {

State &state()
{
    static State s;
    return s;
}

void reset()
{
    // Both values are read before the assignment wipes them. A handle open across a reset would
    // otherwise take openHandles to -1 when closed.
    const bool initialised = state().initialised;
    const int openHandles = state().openHandles;
    state() = State{};
    // Library state outlives a test's expectations.
    state().initialised = initialised;
    state().openHandles = openHandles;
}

} // namespace FakeHid

using FakeHid::state;

int HID_API_EXPORT hid_init(void)
{
    ++state().initCalls;
    // A flag, not a count: after two inits, a single exit clears it.
    state().initialised = true;
    return 0;
}

int HID_API_EXPORT hid_exit(void)
{
    ++state().exitCalls;
    state().initialised = false;
    return 0;
}

// The vendor and product filter is ignored, so callers get every listed device and must choose for
// themselves.
struct hid_device_info HID_API_EXPORT *hid_enumerate(unsigned short, unsigned short)
{
    hid_device_info *head = nullptr;
    // Points at the link to fill next, first head and then the last node's next, which keeps the
    // list in device order.
    hid_device_info **tail = &head;
    for (const FakeHid::Device &d : state().devices) {
        // Zeroed memory ends the list and leaves the unset strings null; calloc and strdup pair
        // with the free calls in hid_free_enumeration().
        auto *info = static_cast<hid_device_info *>(std::calloc(1, sizeof(hid_device_info)));
        info->path = strdup(d.path.constData());
        info->vendor_id = d.vendorId;
        info->product_id = d.productId;
        info->interface_number = d.interfaceNumber;
        *tail = info;
        tail = &info->next;
    }
    return head;
}

void HID_API_EXPORT hid_free_enumeration(struct hid_device_info *devs)
{
    while (devs) {
        hid_device_info *next = devs->next;
        std::free(devs->path);
        std::free(devs);
        devs = next;
    }
}

hid_device HID_API_EXPORT *hid_open_path(const char *path)
{
    for (const FakeHid::Device &d : state().devices) {
        // An entry with opens false is passed over, so a later entry with the same path can still
        // open.
        if (d.path == path && d.opens) {
            ++state().openHandles;
            hid_device *handle = new hid_device_{d.path};
            setLive(handle, true);
            return handle;
        }
    }
    return nullptr;
}

void HID_API_EXPORT hid_close(hid_device *dev)
{
    --state().openHandles;
    setLive(dev, false);
    delete dev;
}

int HID_API_EXPORT hid_set_nonblocking(hid_device *, int nonblock)
{
    state().nonblockingValue = nonblock;
    return 0;
}

int HID_API_EXPORT hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    // The two checks count separately: a handle closed before the call adds 2, one closed by
    // duringWrite adds 1.
    if (!isLive(dev))
        ++state().staleUses;
    if (state().duringWrite)
        state().duringWrite();
    // A close while the report was going out is a stale use too.
    if (!isLive(dev))
        ++state().staleUses;
    // Taken before the append, so it is the report's 0-based position. A failing report is
    // recorded too, and the default failWriteAt of -1 matches none.
    const int index = state().reports.size();
    state().reports.append(QByteArray(reinterpret_cast<const char *>(data), int(length)));
    if (index == state().failWriteAt)
        return state().failResult;
    return int(length);
}

int HID_API_EXPORT hid_read_timeout(hid_device *, unsigned char *data, size_t length, int)
{
    ++state().reads;
    // Reports a timeout at once, without waiting.
    if (state().input.isEmpty())
        return 0;
    const QByteArray report = state().input.takeFirst();
    // A report longer than the buffer is cut and its rest dropped: 64 bytes read into 32 return
    // 32.
    const size_t count = std::min(length, size_t(report.size()));
    std::memcpy(data, report.constData(), count);
    return int(count);
}

namespace {
int fakeString(wchar_t *string, size_t maxlen, const wchar_t *text)
{
    // maxlen counts wide characters, and the terminator needs room as well: "Maker" takes 6.
    std::wcsncpy(string, text, maxlen);
    return 0;
}
} // namespace

int HID_API_EXPORT_CALL hid_get_manufacturer_string(hid_device *, wchar_t *string, size_t maxlen)
{
    return fakeString(string, maxlen, L"Maker");
}

int HID_API_EXPORT_CALL hid_get_product_string(hid_device *, wchar_t *string, size_t maxlen)
{
    return fakeString(string, maxlen, L"Keyboard");
}

int HID_API_EXPORT_CALL hid_get_serial_number_string(hid_device *, wchar_t *, size_t)
{
    return -1; // exercises the logged failure, which must not fail the open
}

int HID_API_EXPORT_CALL hid_get_indexed_string(hid_device *, int, wchar_t *string, size_t maxlen)
{
    return fakeString(string, maxlen, L"Index 1");
}
