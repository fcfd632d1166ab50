/*
 * Declares a simulated HID keyboard and the handle through which a caller reads from it. The
 * hidapi-shaped methods and the control methods work on the same state, so a control call can end
 * or satisfy a read waiting in another thread. Each handle has its own input queue and remembers
 * the generation it was opened in; a difference from m_generation marks it as stale. Replies and
 * restarts are kept as points in time and take effect when a later call finds them due.
 */
#pragma once

#include "KeyboardIds.h"
#include "SimBootloader.h"
#include "SimFaults.h"
#include "SimKeyboard.h"
#include "SimLog.h"

#include <hidapi/hidapi.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// An open interface, as hidapi hands it out.
struct hid_device_ {
    using Clock = std::chrono::steady_clock;
    struct Report {
        // The size has to equal SimDevice::kReportSize, since deliver() stores its arrays here.
        std::array<uint8_t, 64> data;
        Clock::time_point readyAt;
        // Waits for releaseReplies(), whatever readyAt says.
        bool held = false;
        // Once read, the keyboard goes and comes back this many ms later
        // (-1: it stays).
        int replugAfterReadMs = -1;
    };

    unsigned generation = 0;
    int interfaceNumber = 0;
    bool nonblocking = false;
    // Set by close(). While a read is still inside, the object lives on with this flag until the
    // last reader deletes it.
    bool closed = false;
    // Calls to read() now in progress; the handle must not be deleted while this is above 0.
    int readers = 0;
    // Read strictly from the front. deliver() keeps it to kInputQueueLimit entries by dropping new
    // reports.
    std::deque<Report> input;
    // Owned by the handle and freed with it.
    hid_device_info *info = nullptr;
};

// The simulated keyboard behind hidapi's interface: enumeration, plugging,
// the report transport with its frame assembly, replies with latency and
// faults, restarts into the bootloader and back, and the frame log. One
// mutex guards all of it, so plugging and unplugging may happen at any
// moment from any thread.
class SimDevice
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr unsigned short kVendorId = KeyboardIds::kVendorId;
    static constexpr unsigned short kProductId = KeyboardIds::kProductId;
    // Without the report id byte that comes first in write().
    static constexpr size_t kReportSize = 64;
    static constexpr size_t kInputQueueLimit = 64;

    static SimDevice &instance();

    // hidapi
    hid_device_info *enumerate(unsigned short vendorId, unsigned short productId);
    static void freeEnumeration(hid_device_info *list);
    hid_device *open(const char *path);
    hid_device *open(unsigned short vendorId, unsigned short productId, const wchar_t *serial);
    void close(hid_device *dev);
    int write(hid_device *dev, const unsigned char *data, size_t length);
    int read(hid_device *dev, unsigned char *data, size_t length, int milliseconds);
    int readDefault(hid_device *dev, unsigned char *data, size_t length);
    int setNonblocking(hid_device *dev, int nonblock);
    enum class Text {
        Manufacturer,
        Product,
        Serial,
        Indexed
    };
    int text(hid_device *dev, Text which, wchar_t *out, size_t maxlen);
    hid_device_info *deviceInfo(hid_device *dev);
    const wchar_t *error(hid_device *dev);

    // control
    void reset();
    void setModel(int model);
    void setBoardId(uint32_t boardId);
    bool setText(const std::string &which, const std::string &text);
    void setPrecision(int step, int minUm, int maxUm);
    bool setInterfaces(int count, int kb2Index);
    void setBootloaderOnly(bool on);
    void setBootDelay(int ms);
    void setLatency(int ms);
    bool setBootloaderKeys(const char *keyHex, const char *constantsHex);
    void setFlashCapacity(size_t bytes);
    void plug();
    void unplug();
    bool addFault(int command, int kind, int value, int times);
    void clearFaults();
    void releaseReplies();
    std::string logText();
    void clearLog();
    void setLogCapacity(size_t lines);
    size_t flashCapacity();
    int readFlash(size_t offset, unsigned char *out, size_t length);
    int keyParam(int index, int param);
    int keyColour(int index);
    int matrixKey(int row, int column);
    void holdKeyDepth(int index, int um);
    long long value(const std::string &name);

private:
    SimDevice();

    // A frame being put together from reports. While bytes is empty, the next report must start a
    // frame and needed has no meaning.
    struct Assembly {
        std::vector<uint8_t> bytes;
        size_t needed = 0;
    };

    void startFromDefaults();
    void applyDefaults();
    bool assignText(const std::string &which, const std::string &text);
    void assignPrecision(int step, int minUm, int maxUm);
    bool assignBootloaderKeys(const char *keyHex, const char *constantsHex);
    void applyEnvironment();
    void advance(Clock::time_point now);
    void appear(bool bootloader, Clock::time_point now);
    void goAway(const char *why);
    int interfaceCount() const;
    int kb2Interface() const;
    bool alive(const hid_device *dev) const;
    std::string pathOf(int interfaceNumber) const;
    hid_device_info *makeInfo(int interfaceNumber) const;

    void feed(int interfaceNumber, const std::array<uint8_t, kReportSize> &report, Clock::time_point now);
    void onFrame(int interfaceNumber, const std::vector<uint8_t> &bytes, Clock::time_point now);
    SimBootloader::Result process(const SimFrame &request, Clock::time_point now);
    void deliver(int interfaceNumber, const std::vector<uint8_t> &frame, int copiesOfFirst,
                 Clock::time_point readyAt, bool held, int replugAfterReadMs = -1);
    std::string nextVersion() const;
    // Static because the text is kept per thread and not per device.
    static void setError(const wchar_t *text);

    std::mutex m_mutex;
    // Used with m_mutex. Whatever changes something a waiting read() looks at must notify it, or
    // the reader may sleep on.
    std::condition_variable m_changed;

    SimKeyboard m_keyboard;
    SimBootloader m_bootloader;
    SimFaults m_faults;
    SimLog m_log;

    bool m_plugged = true;
    bool m_inBootloader = false;
    // Raised each time the keyboard appears, never lowered or reset, so an old handle cannot
    // become valid again.
    unsigned m_generation = 1;
    // These two describe the application only; the bootloader has one interface.
    int m_appInterfaces = 2;
    int m_appKb2Interface = 1;
    int m_latencyMs = 0;
    int m_bootDelayMs = 500;
    std::string m_nextVersion;
    Clock::time_point m_pluggedAt;
    // Planned times for going and coming back, empty when nothing is planned. advance() acts on
    // them and clears them.
    std::optional<Clock::time_point> m_vanishAt;
    std::optional<Clock::time_point> m_appearAt;
    // Has a meaning only while one of the two times above is set.
    bool m_appearInBootloader = false;
    // Kept per interface and not per handle, so writes through two handles of one interface add to
    // the same frame.
    std::map<int, Assembly> m_assembly;
    // Handles not yet closed, stale ones included.
    std::vector<hid_device *> m_handles;
};
