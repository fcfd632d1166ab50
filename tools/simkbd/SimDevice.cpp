/*
 * Runs one simulated keyboard inside the process and answers hidapi-style calls from it. A written
 * report is gathered into a frame, the frame passes through the planned faults to the keyboard or
 * bootloader model, and the replies are cut into reports that wait on the open handles until a
 * read takes them. No thread or timer drives this: restarts are stored as due times, and the calls
 * that depend on them carry them out through advance(). Public methods take the mutex before they
 * touch device state, and the private helpers rely on it being held, so a helper must not call a
 * locking method.
 */
#include "SimDevice.h"

#include "simkbd.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

constexpr int kMaxInterfaces = 8;
constexpr auto kResetAfterReply = std::chrono::milliseconds(20);
// Device nodes, as hidraw names them: interface n is node n whenever the
// keyboard is there, so a replug or a restart comes back on the same paths.
constexpr const char *kPathPrefix = "simkbd/node/";

// The lead byte gives the number of continuation bytes, and each of those adds six bits. The bytes
// C3 A9 start as w = 0x03 and become (0x03 << 6) | 0x29 = 0xE9.
std::wstring widen(const std::string &utf8)
{
    std::wstring out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        wchar_t w = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : extra == 1 ? (c & 0x1F) : c;
        ++i;
        // The bounds check ends a sequence that is cut off at the end of the string instead of
        // reading past it.
        for (; extra > 0 && i < utf8.size(); --extra, ++i)
            w = wchar_t((w << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F));
        out += w;
    }
    return out;
}

// Per thread, like errno, so one thread's failure does not change another's text.
thread_local std::wstring t_error;

// An empty variable counts as unset, so callers need to test one pointer only.
const char *env(const char *name)
{
    const char *v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// Base 0 lets the text choose its base: "16", "0x10" and "020" all give 16.
long envNumber(const char *name, long fallback)
{
    const char *v = env(name);
    if (!v)
        return fallback;
    char *end = nullptr;
    const long n = std::strtol(v, &end, 0);
    // The whole text must be a number: "20ms" stops at the "m" and gives the fallback.
    if (end == v || *end) {
        std::fprintf(stderr, "simkbd: ignoring %s=%s (not a number)\n", name, v);
        return fallback;
    }
    return n;
}

} // namespace

SimDevice &SimDevice::instance()
{
    // Never destroyed: other threads may still call in while the process exits.
    static SimDevice *device = new SimDevice;
    return *device;
}

// Runs without the mutex, because no other thread can have the object before instance() returns
// it.
SimDevice::SimDevice() { startFromDefaults(); }

// Defaults come first so that the environment can override them. reset() takes the same path and
// therefore reads the environment again.
void SimDevice::startFromDefaults()
{
    applyDefaults();
    applyEnvironment();
    // Up to here m_plugged is only the wished state. appear() makes it real, together with the
    // generation, the start time and the log line.
    const bool plugged = m_plugged;
    m_plugged = false;
    if (plugged)
        appear(!m_bootloader.appValid(), Clock::now());
}

// Leaves m_handles and m_generation alone: handles from before a reset still belong to their
// callers, and the growing generation is what keeps them dead.
void SimDevice::applyDefaults()
{
    m_keyboard = SimKeyboard();
    m_bootloader = SimBootloader();
    m_faults.clear();
    m_log.clear();
    m_log.setCapacity(SimLog::kMaxLines);
    m_log.setFile({});
    m_plugged = true;
    m_appInterfaces = 2;
    m_appKb2Interface = 1;
    m_latencyMs = 0;
    m_bootDelayMs = 500;
    m_nextVersion.clear();
    m_vanishAt.reset();
    m_appearAt.reset();
}

void SimDevice::applyEnvironment()
{
    if (const char *v = env("SIMKBD_LOG"))
        m_log.setFile(v);
    if (env("SIMKBD_MODEL"))
        m_keyboard.setModel(int(envNumber("SIMKBD_MODEL", 0)));
    if (env("SIMKBD_BOARD_ID"))
        m_keyboard.setBoardId(uint32_t(envNumber("SIMKBD_BOARD_ID", 0)));
    // The second name of each pair must be one that assignText() knows, since its result is not
    // looked at here.
    const std::pair<const char *, const char *> texts[] = {{"SIMKBD_SERIAL", "serial"},
                                                           {"SIMKBD_VERSION", "version"},
                                                           {"SIMKBD_BOOT_VERSION", "boot_version"},
                                                           {"SIMKBD_THIRD_TEXT", "third"},
                                                           {"SIMKBD_NAME", "name"},
                                                           {"SIMKBD_NEXT_VERSION", "next_version"}};
    for (const auto &t : texts) {
        if (const char *v = env(t.first))
            assignText(t.second, v);
    }
    if (const char *v = env("SIMKBD_PRECISION")) {
        int step = 0, minUm = 0, maxUm = 0;
        // All three numbers are required: "10,100" converts only two and leaves the precision as
        // it was.
        if (std::sscanf(v, "%d,%d,%d", &step, &minUm, &maxUm) == 3)
            assignPrecision(step, minUm, maxUm);
        else
            std::fprintf(stderr, "simkbd: ignoring SIMKBD_PRECISION=%s (want step,min,max)\n", v);
    }
    if (const char *v = env("SIMKBD_INTERFACES")) {
        int count = 0, kb2 = -1;
        const int n = std::sscanf(v, "%d,%d", &count, &kb2);
        // n is the count of numbers read. "3" puts kb2 on the last interface, 2; "3,0" puts it on
        // 0; "3,3" is refused because the index must be below the count.
        if (n < 1 || count < 1 || count > kMaxInterfaces || (n == 2 && (kb2 < 0 || kb2 >= count)))
            std::fprintf(stderr, "simkbd: ignoring SIMKBD_INTERFACES=%s\n", v);
        else {
            m_appInterfaces = count;
            m_appKb2Interface = n == 2 ? kb2 : count - 1;
        }
    }
    // One variable is enough. Key and constants are set together, so the one left out gets a fixed
    // text.
    if (env("SIMKBD_BL_KEY") || env("SIMKBD_BL_CONST")) {
        const char *key = env("SIMKBD_BL_KEY");
        const char *constants = env("SIMKBD_BL_CONST");
        if (!assignBootloaderKeys(key ? key : "00112233445566778899AABBCCDDEEFF",
                                  constants ? constants : "0123456789ABCDEFFEDCBA9876543210"))
            std::fprintf(stderr, "simkbd: ignoring malformed SIMKBD_BL_KEY/SIMKBD_BL_CONST\n");
    }
    if (env("SIMKBD_FLASH_SIZE"))
        m_bootloader.setCapacity(size_t(std::max(1L, envNumber("SIMKBD_FLASH_SIZE", 0))));
    // Without a valid application, startFromDefaults() brings the keyboard up in the bootloader.
    if (envNumber("SIMKBD_BOOTLOADER", 0) != 0)
        m_bootloader.setAppValid(false);
    // The present value is the fallback, so an unset variable changes nothing; a negative one
    // becomes 0.
    m_bootDelayMs = int(std::max(0L, envNumber("SIMKBD_BOOT_DELAY_MS", m_bootDelayMs)));
    m_latencyMs = int(std::max(0L, envNumber("SIMKBD_LATENCY_MS", m_latencyMs)));
    if (envNumber("SIMKBD_UNPLUGGED", 0) != 0)
        m_plugged = false;
}

// Carries out the restarts whose time has come.
void SimDevice::advance(Clock::time_point now)
{
    // Going comes before returning, so one late call can do both. With a vanish time of 1000 and a
    // boot delay of 500, a call at 1200 leaves the keyboard gone, while a call at 1600 takes it
    // away and brings it back.
    if (m_vanishAt && now >= *m_vanishAt) {
        const Clock::time_point at = *m_vanishAt;
        m_vanishAt.reset();
        goAway("restarting");
        // Counted from the planned time and not from now, so a late call does not lengthen the
        // absence.
        m_appearAt = at + std::chrono::milliseconds(m_bootDelayMs);
    }
    if (m_appearAt && now >= *m_appearAt) {
        m_appearAt.reset();
        appear(m_appearInBootloader, now);
    }
}

// The new generation makes handles from earlier appearances stale, although the paths are the
// same. Half-received frames and the bootloader's unlock state do not survive either. Readers are
// woken so that they notice.
void SimDevice::appear(bool bootloader, Clock::time_point now)
{
    m_plugged = true;
    ++m_generation;
    m_inBootloader = bootloader;
    m_pluggedAt = now;
    m_assembly.clear();
    m_bootloader.relock();
    m_log.note(std::string("plugged in, ") + (bootloader ? "bootloader" : "application") + ", kb2 at "
               + pathOf(kb2Interface()));
    m_changed.notify_all();
}

// Does nothing when the keyboard is already gone, so a departure is logged once. Open handles stay
// listed until their callers close them. Planned restart times are not touched here; a caller that
// wants none must clear them itself.
void SimDevice::goAway(const char *why)
{
    if (!m_plugged)
        return;
    m_plugged = false;
    m_assembly.clear();
    m_bootloader.relock();
    m_log.note(std::string("gone: ") + why);
    m_changed.notify_all();
}

// The bootloader has a single interface, which is then also the kb2 one, whatever was configured
// for the application.
int SimDevice::interfaceCount() const { return m_inBootloader ? 1 : m_appInterfaces; }

int SimDevice::kb2Interface() const { return m_inBootloader ? 0 : m_appKb2Interface; }

// The generation test keeps an old handle dead after the keyboard is back. Null is handled, but
// any other pointer must still be allocated.
bool SimDevice::alive(const hid_device *dev) const
{
    return dev && !dev->closed && m_plugged && dev->generation == m_generation
           && dev->interfaceNumber < interfaceCount();
}

std::string SimDevice::pathOf(int interfaceNumber) const
{
    return kPathPrefix + std::to_string(interfaceNumber);
}

// The strings and the struct come from the malloc family because freeEnumeration() releases them
// with free(). calloc leaves next null, so a single entry is already a complete list. The caller
// owns the result.
hid_device_info *SimDevice::makeInfo(int interfaceNumber) const
{
    auto *info = static_cast<hid_device_info *>(std::calloc(1, sizeof(hid_device_info)));
    info->path = strdup(pathOf(interfaceNumber).c_str());
    info->vendor_id = kVendorId;
    info->product_id = kProductId;
    info->serial_number = wcsdup(widen(m_keyboard.identity().serial).c_str());
    info->release_number = 0x0100;
    info->manufacturer_string = wcsdup(L"Simulated");
    info->product_string = wcsdup(widen(m_keyboard.identity().name).c_str());
    const bool kb2 = interfaceNumber == kb2Interface();
    // The usage page and usage are what tells kb2 apart in an enumeration; the other interfaces
    // show up as plain keyboards (generic desktop page, usage 6).
    info->usage_page = kb2 ? 0xFF60 : 0x0001;
    info->usage = kb2 ? 0x61 : 0x06;
    info->interface_number = interfaceNumber;
    info->bus_type = HID_API_BUS_USB;
    return info;
}

// An id of 0 matches anything, as in hidapi. The caller owns the list and releases it with
// freeEnumeration(); null means nothing matched or the keyboard is gone.
hid_device_info *SimDevice::enumerate(unsigned short vendorId, unsigned short productId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    advance(Clock::now());
    if (!m_plugged || (vendorId && vendorId != kVendorId) || (productId && productId != kProductId))
        return nullptr;
    hid_device_info *head = nullptr;
    // tail points at the link to fill next, which keeps the interfaces in order without a special
    // case for the first.
    hid_device_info **tail = &head;
    for (int i = 0; i < interfaceCount(); ++i) {
        *tail = makeInfo(i);
        tail = &(*tail)->next;
    }
    return head;
}

// Also releases the single entry that a handle holds. A null list is fine.
void SimDevice::freeEnumeration(hid_device_info *list)
{
    while (list) {
        // The link has to be read before its entry is freed.
        hid_device_info *next = list->next;
        std::free(list->path);
        std::free(list->serial_number);
        std::free(list->manufacturer_string);
        std::free(list->product_string);
        std::free(list);
        list = next;
    }
}

hid_device *SimDevice::open(const char *path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    advance(Clock::now());
    int interfaceNumber = -1;
    // Catches text after the number: "simkbd/node/1x" converts two items instead of one and is
    // refused.
    char tail = 0;
    const size_t prefix = std::strlen(kPathPrefix);
    if (!path || std::strncmp(path, kPathPrefix, prefix) != 0
        || std::sscanf(path + prefix, "%d%c", &interfaceNumber, &tail) != 1 || !m_plugged
        || interfaceNumber < 0 || interfaceNumber >= interfaceCount()) {
        setError(L"No such device");
        return nullptr;
    }
    // A handle belongs to the keyboard as it is now: after a replug on the
    // same node it stops working, as a hidraw handle does.
    auto *dev = new hid_device_;
    dev->generation = m_generation;
    dev->interfaceNumber = interfaceNumber;
    // A copy made at opening, so deviceInfo() keeps giving the texts of that moment even if they
    // are changed later.
    dev->info = makeInfo(interfaceNumber);
    m_handles.push_back(dev);
    m_log.note("opened " + std::string(path));
    return dev;
}

// Holds no lock itself, because enumerate() and open(path) each take the mutex and it is not
// recursive. All interfaces carry the same serial number, so a match gives the first one,
// interface 0, whether or not that is kb2.
hid_device *SimDevice::open(unsigned short vendorId, unsigned short productId, const wchar_t *serial)
{
    hid_device_info *list = enumerate(vendorId, productId);
    std::string path;
    for (hid_device_info *i = list; i && path.empty(); i = i->next) {
        if (!serial || std::wcscmp(serial, i->serial_number) == 0)
            path = i->path;
    }
    freeEnumeration(list);
    return path.empty() ? nullptr : open(path.c_str());
}

// The handle leaves the list first, so deliver() no longer reaches it. The closed flag then makes
// alive() fail, which gets waiting readers out of their loop.
void SimDevice::close(hid_device *dev)
{
    if (!dev)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handles.erase(std::remove(m_handles.begin(), m_handles.end(), dev), m_handles.end());
    dev->closed = true;
    m_changed.notify_all();
    // A reader still waiting on this handle frees it when it wakes.
    if (dev->readers == 0) {
        freeEnumeration(dev->info);
        delete dev;
    }
}

// The frame is handled before this returns: replies are already queued, with the time from which
// they may be read. The returned length includes the report id byte.
int SimDevice::write(hid_device *dev, const unsigned char *data, size_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Clock::time_point now = Clock::now();
    advance(now);
    if (!alive(dev)) {
        setError(L"Device disconnected");
        return -1;
    }
    if (!data || length == 0 || data[0] != 0) {
        // The keyboard has no numbered reports: only report id 0 goes out.
        setError(L"Invalid report");
        return -1;
    }
    // Short reports are filled up with zeros: a length of 5 gives 4 data bytes and 60 zeros. Bytes
    // beyond the 64 after the id are left out.
    std::array<uint8_t, kReportSize> report{};
    std::copy_n(data + 1, std::min(length - 1, kReportSize), report.begin());
    feed(dev->interfaceNumber, report, now);
    return int(length);
}

// Collects reports per interface until a frame is complete. Only the report that starts a frame is
// checked; later ones are appended whatever they hold.
void SimDevice::feed(int interfaceNumber, const std::array<uint8_t, kReportSize> &report,
                     Clock::time_point now)
{
    Assembly &a = m_assembly[interfaceNumber];
    if (a.bytes.empty()) {
        if (report[0] != SimFrame::kMagic || report[1] > SimFrame::kMaxPayload) {
            m_log.note("if" + std::to_string(interfaceNumber) + " ignored report "
                       + SimLog::hex(report.data(), 8) + " ...");
            return;
        }
        // The length byte counts the payload alone, and the frame has 4 bytes more. A length of 10
        // needs 14 bytes, so one report does and its last 50 bytes are dropped as padding; above
        // 60 a second report is needed.
        a.needed = size_t(report[1]) + 4;
    }
    a.bytes.insert(a.bytes.end(), report.begin(), report.end());
    if (a.bytes.size() < a.needed)
        return;
    std::vector<uint8_t> frame(a.bytes.begin(), a.bytes.begin() + a.needed);
    // Must happen before onFrame(), which can take the keyboard away and so clear m_assembly; the
    // reference a would then point at nothing.
    a = Assembly();
    onFrame(interfaceNumber, frame, now);
}

// Only kb2 answers. The faults are gathered first and applied afterwards in a fixed order:
// unplugging, status, latency, changes to the reply, restart.
void SimDevice::onFrame(int interfaceNumber, const std::vector<uint8_t> &bytes, Clock::time_point now)
{
    if (interfaceNumber != kb2Interface()) {
        m_log.note("if" + std::to_string(interfaceNumber) + " unanswered "
                   + SimLog::hex(bytes.data(), bytes.size()));
        return;
    }
    m_log.frame('>', bytes);
    SimFrame request;
    if (!SimFrame::parse(bytes.data(), bytes.size(), request)) {
        m_log.note("bad checksum, no reply");
        return;
    }

    bool noReply = false, badChecksum = false, unplugNow = false, held = false;
    int replugMs = -1;
    int status = -1, replyCommand = -1, extraReports = 0, delayMs = 0;
    std::vector<std::pair<size_t, uint8_t>> patches;
    // Several rules may apply to one request. Delays and extra reports add up, so delays of 30 and
    // 20 give 50 ms; for status, command and replug the last rule wins.
    for (const SimFaults::Rule &r : m_faults.take(request.command())) {
        switch (r.kind) {
        case SIMKBD_FAULT_NO_REPLY: noReply = true; break;
        case SIMKBD_FAULT_BAD_CHECKSUM: badChecksum = true; break;
        case SIMKBD_FAULT_STATUS: status = r.value & 0xFF; break;
        case SIMKBD_FAULT_WRONG_COMMAND: replyCommand = r.value & 0xFF; break;
        case SIMKBD_FAULT_EXTRA_REPORTS: extraReports += std::max(0, r.value); break;
        case SIMKBD_FAULT_DELAY: delayMs += std::max(0, r.value); break;
        case SIMKBD_FAULT_UNPLUG: unplugNow = true; break;
        // The value packs the payload index into bits 8 to 15 and the new byte into bits 0 to 7:
        // 0x0205 puts 5 at index 2.
        case SIMKBD_FAULT_PATCH: patches.emplace_back(size_t(r.value >> 8) & 0xFF, uint8_t(r.value)); break;
        case SIMKBD_FAULT_REPLUG: replugMs = std::max(0, r.value); break;
        case SIMKBD_FAULT_HOLD: held = true; break;
        }
    }
    // Comes before the request is carried out, so neither model sees it. With the planned times
    // cleared, the keyboard does not come back by itself.
    if (unplugNow) {
        m_vanishAt.reset();
        m_appearAt.reset();
        goAway("unplugged by fault");
        return;
    }

    SimBootloader::Result result;
    // A forced status replaces the processing, so the request has no effect on the keyboard or the
    // bootloader.
    if (status >= 0) {
        std::vector<uint8_t> body;
        if (request.command() == 0x00)
            body.push_back(request.u8(0));
        result.replies.push_back(SimFrame::reply(request.command(), uint8_t(status), body));
        m_log.note("fault: status " + std::to_string(status) + ", not carried out");
    } else {
        result = process(request, now);
    }

    // Both waits count from the write, so all replies to one request become readable at the same
    // time.
    const Clock::time_point readyAt = now + std::chrono::milliseconds(m_latencyMs + delayMs);
    // Only the answer is lost: the request has been carried out, and a restart it asked for still
    // follows below.
    if (noReply) {
        m_log.note("fault: reply dropped");
    } else {
        bool first = true;
        for (const SimFrame &reply : result.replies) {
            uint8_t command = reply.command();
            // A value of 0 asks for any wrong command and flips the lowest bit, so 0x04 is
            // answered as 0x05. Other values are used as they are.
            if (replyCommand >= 0)
                command = replyCommand ? uint8_t(replyCommand) : uint8_t(command ^ 0x01);
            std::vector<uint8_t> payload = reply.payload();
            // A patch behind the end lengthens the payload with zeros, at most to kMaxPayload; an
            // index beyond that has no effect.
            for (const auto &[index, byte] : patches) {
                if (index >= payload.size())
                    payload.resize(std::min<size_t>(index + 1, SimFrame::kMaxPayload), 0);
                if (index < payload.size())
                    payload[index] = byte;
            }
            std::vector<uint8_t> frame = SimFrame(command, payload).encode();
            // Inverted after encoding, so it differs from the right checksum for every possible
            // value.
            if (badChecksum)
                frame[3] = uint8_t(~frame[3]);
            m_log.frame('<', frame);
            // Extra copies go with the first reply only, and a replug waits for the last one, so
            // that it does not cut off replies still to be read.
            deliver(interfaceNumber, frame, first ? extraReports : 0, readyAt, held,
                    &reply == &result.replies.back() ? replugMs : -1);
            first = false;
        }
    }

    // The restart waits until the reply is due plus a margin, so the client can still read it.
    // With no latency and the default boot delay, a write at 0 has its reply at 0, the keyboard
    // goes at 20 ms and is back at 520 ms.
    if (result.after != SimBootloader::After::Stay) {
        m_appearInBootloader = result.after == SimBootloader::After::RestartToBootloader;
        if (!m_appearInBootloader)
            m_keyboard.identity().version = nextVersion();
        m_appearAt.reset();
        m_vanishAt = readyAt + kResetAfterReply;
    }
}

// Firmware commands go to the bootloader model in both modes, and it is told which mode is active.
// Of the rest, the bootloader answers only 0x01; the application gets the time since plugging in,
// which starts again with each appearance.
SimBootloader::Result SimDevice::process(const SimFrame &request, Clock::time_point now)
{
    if (SimBootloader::isFirmwareCommand(request.command()))
        return m_bootloader.handle(request, m_keyboard.identity().serial, m_inBootloader);
    if (m_inBootloader) {
        if (request.command() == 0x01)
            return {{m_keyboard.boardInfo(true)}};
        return {{SimFrame::reply(request.command(), SimKeyboard::Unsupported)}};
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_pluggedAt).count();
    return {m_keyboard.handle(request, ms)};
}

// Cuts the frame into full-size reports: 100 bytes make two, the second with 36 bytes and 28
// zeros.
void SimDevice::deliver(int interfaceNumber, const std::vector<uint8_t> &frame, int copiesOfFirst,
                        Clock::time_point readyAt, bool held, int replugAfterReadMs)
{
    std::vector<std::array<uint8_t, kReportSize>> reports;
    for (size_t at = 0; at < frame.size(); at += kReportSize) {
        std::array<uint8_t, kReportSize> r{};
        std::copy(frame.begin() + at, frame.begin() + std::min(frame.size(), at + kReportSize), r.begin());
        reports.push_back(r);
    }
    // The copies follow the complete frame, so the reader first gets a proper reply and then the
    // surplus reports.
    for (int i = 0; i < std::min(copiesOfFirst, int(kInputQueueLimit)); ++i)
        reports.push_back(reports.front());
    // Every open handle of the interface gets its own copy, as hidraw does;
    // a full queue drops what comes in.
    size_t dropped = 0;
    for (hid_device *dev : m_handles) {
        if (!alive(dev) || dev->interfaceNumber != interfaceNumber)
            continue;
        for (size_t i = 0; i < reports.size(); ++i) {
            // The replug mark sits on the last report, copies included, so it takes effect only
            // when everything before it has been read.
            if (dev->input.size() < kInputQueueLimit)
                dev->input.push_back({reports[i], readyAt, held, i + 1 == reports.size() ? replugAfterReadMs : -1});
            else
                ++dropped;
        }
    }
    if (dropped)
        m_log.note("input queue full, " + std::to_string(dropped) + " report(s) dropped");
    // Readers are woken even if the reports are not due yet, because they must work out a new time
    // to wake.
    m_changed.notify_all();
}

// Adds one to the last run of digits: "1.2.9" becomes "1.2.10", "2.0b" becomes "2.1b", and "dev",
// without digits, becomes "dev.1". Leading zeros are lost, so "1.007" gives "1.8". A configured
// next version takes precedence and stays set for later updates.
std::string SimDevice::nextVersion() const
{
    if (!m_nextVersion.empty())
        return m_nextVersion;
    std::string v = m_keyboard.identity().version;
    size_t end = v.size();
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(v[end - 1])))
        --end;
    size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(v[begin - 1])))
        --begin;
    if (begin == end)
        return v + ".1";
    const unsigned long n = std::stoul(v.substr(begin, end - begin)) + 1;
    return v.substr(0, begin) + std::to_string(n) + v.substr(end);
}

// A negative time waits without limit, 0 only looks, and a positive one sets a deadline. Returns
// the bytes copied, 0 when nothing came in time, and -1 for a null or dead handle.
int SimDevice::read(hid_device *dev, unsigned char *data, size_t length, int milliseconds)
{
    if (!dev)
        return -1;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waiting releases the mutex, so close() may run meanwhile; this count keeps it from deleting
    // the handle.
    ++dev->readers;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, milliseconds));
    int result = 0;
    // Everything is checked afresh each round, since a wake-up may come from any change or from
    // none.
    for (;;) {
        const Clock::time_point now = Clock::now();
        advance(now);
        if (!alive(dev)) {
            setError(L"Device disconnected");
            result = -1;
            break;
        }
        // Only the front report counts. If it is held or not yet due, those behind it wait too,
        // which keeps the order.
        if (!dev->input.empty() && !dev->input.front().held && dev->input.front().readyAt <= now) {
            // A buffer shorter than a report gets its beginning; the rest goes with the report
            // when it is removed.
            const size_t n = std::min(length, kReportSize);
            if (data)
                std::copy_n(dev->input.front().data.begin(), n, data);
            const int replugMs = dev->input.front().replugAfterReadMs;
            dev->input.pop_front();
            result = int(n);
            // The report just read is still returned; the next call on this handle fails. With 0
            // the keyboard is back at once under a new generation, otherwise advance() brings it
            // back later in the same mode.
            if (replugMs == 0) {
                goAway("replugged by fault");
                appear(m_inBootloader, now);
            } else if (replugMs > 0) {
                goAway("replugged by fault");
                m_appearInBootloader = m_inBootloader;
                m_appearAt = now + std::chrono::milliseconds(replugMs);
            }
            break;
        }
        // Tested after the queue, so a report that is due exactly at the deadline is still
        // delivered.
        if (milliseconds == 0 || (milliseconds > 0 && now >= deadline))
            break;
        // Sleeps until the earliest of deadline, front report and planned restart: with 100, 40
        // and 60 it wakes at 40. A held report has no time and needs releaseReplies(). m_appearAt
        // is left out because a reader never waits while the keyboard is gone.
        std::optional<Clock::time_point> wake;
        if (milliseconds > 0)
            wake = deadline;
        for (const auto &t :
             {dev->input.empty() || dev->input.front().held ? std::optional<Clock::time_point>()
                                                            : dev->input.front().readyAt,
              m_vanishAt}) {
            if (t && (!wake || *t < *wake))
                wake = t;
        }
        if (wake)
            m_changed.wait_until(lock, *wake);
        else
            m_changed.wait(lock);
    }
    // After close(), the last reader to leave frees the handle.
    if (--dev->readers == 0 && dev->closed) {
        freeEnumeration(dev->info);
        delete dev;
    }
    return result;
}

int SimDevice::readDefault(hid_device *dev, unsigned char *data, size_t length)
{
    bool nonblocking;
    {
        // The inner block ends the lock before read() takes the same mutex; holding it on would
        // deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        nonblocking = dev && dev->nonblocking;
    }
    return read(dev, data, length, nonblocking ? 0 : -1);
}

int SimDevice::setNonblocking(hid_device *dev, int nonblock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!dev)
        return -1;
    dev->nonblocking = nonblock != 0;
    return 0;
}

int SimDevice::text(hid_device *dev, Text which, wchar_t *out, size_t maxlen)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    advance(Clock::now());
    if (!alive(dev) || !out || maxlen == 0) {
        setError(L"Device disconnected");
        return -1;
    }
    std::wstring s;
    switch (which) {
    case Text::Manufacturer: s = L"Simulated"; break;
    case Text::Product: s = widen(m_keyboard.identity().name); break;
    case Text::Serial: s = widen(m_keyboard.identity().serial); break;
    case Text::Indexed: s = widen(m_keyboard.identity().thirdText); break;
    }
    // maxlen counts the terminator too: with 5, "Simulated" is cut to "Simu".
    const size_t n = std::min(s.size(), maxlen - 1);
    std::wmemcpy(out, s.data(), n);
    out[n] = L'\0';
    return 0;
}

// The entry still belongs to the handle: the caller must not free it or use it after close(). It
// is there for a dead handle as well.
hid_device_info *SimDevice::deviceInfo(hid_device *dev)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return dev ? dev->info : nullptr;
}

void SimDevice::setError(const wchar_t *text) { t_error = text; }

// The handle plays no part, as the text belongs to the calling thread. The pointer holds until
// that thread's next failure replaces the text.
const wchar_t *SimDevice::error(hid_device *) { return t_error.empty() ? L"Success" : t_error.c_str(); }

// goAway() comes first, so waiting readers fail and the departure is noted before the defaults
// clear the log.
void SimDevice::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    goAway("reset");
    startFromDefaults();
}

void SimDevice::setModel(int model)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keyboard.setModel(model);
}

void SimDevice::setBoardId(uint32_t boardId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keyboard.setBoardId(boardId);
}

bool SimDevice::setText(const std::string &which, const std::string &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return assignText(which, text);
}

// Apart from setText() because applyEnvironment() also needs it, and during reset() the mutex is
// already held. An unknown name changes nothing and gives false.
bool SimDevice::assignText(const std::string &which, const std::string &text)
{
    SimKeyboard::Identity &id = m_keyboard.identity();
    if (which == "serial")
        id.serial = text;
    else if (which == "version")
        id.version = text;
    else if (which == "boot_version")
        id.bootVersion = text;
    else if (which == "third")
        id.thirdText = text;
    else if (which == "name")
        id.name = text;
    else if (which == "next_version")
        m_nextVersion = text;
    else
        return false;
    return true;
}

void SimDevice::setPrecision(int step, int minUm, int maxUm)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    assignPrecision(step, minUm, maxUm);
}

void SimDevice::assignPrecision(int step, int minUm, int maxUm)
{
    SimKeyboard::Identity &id = m_keyboard.identity();
    id.step = uint8_t(step);
    id.minUm = uint16_t(minUm);
    id.maxUm = uint16_t(maxUm);
}

bool SimDevice::setInterfaces(int count, int kb2Index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (count < 1 || count > kMaxInterfaces || kb2Index < 0 || kb2Index >= count)
        return false;
    m_appInterfaces = count;
    m_appKb2Interface = kb2Index;
    // A running application is replugged, so clients have to enumerate again. In the bootloader or
    // unplugged, the new numbers are just stored for the next application start.
    if (m_plugged && !m_inBootloader) {
        goAway("interfaces changed");
        appear(false, Clock::now());
    }
    return true;
}

void SimDevice::setBootloaderOnly(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bootloader.setAppValid(!on);
    // A restart planned earlier could otherwise bring the keyboard back in the mode that was just
    // left.
    m_vanishAt.reset();
    m_appearAt.reset();
    if (m_plugged) {
        goAway(on ? "application cleared" : "application restored");
        appear(on, Clock::now());
    }
}

// Used when the keyboard goes away, so it still affects a planned restart but not an absence that
// has begun.
void SimDevice::setBootDelay(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bootDelayMs = std::max(0, ms);
}

// Reports already queued keep their time.
void SimDevice::setLatency(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latencyMs = std::max(0, ms);
}

bool SimDevice::setBootloaderKeys(const char *keyHex, const char *constantsHex)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return assignBootloaderKeys(keyHex, constantsHex);
}

// Both texts are parsed before either is stored, so a malformed one leaves the old pair in place.
bool SimDevice::assignBootloaderKeys(const char *keyHex, const char *constantsHex)
{
    SimSignature::Words key{}, constants{};
    if (!SimSignature::parseWords(keyHex, key) || !SimSignature::parseWords(constantsHex, constants))
        return false;
    m_bootloader.setKeys(key, constants);
    return true;
}

void SimDevice::setFlashCapacity(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bootloader.setCapacity(std::max<size_t>(1, bytes));
}

// On a keyboard that is already there, this only cancels a planned restart.
void SimDevice::plug()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vanishAt.reset();
    m_appearAt.reset();
    if (!m_plugged)
        appear(!m_bootloader.appValid(), Clock::now());
}

void SimDevice::unplug()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vanishAt.reset();
    m_appearAt.reset();
    goAway("unplugged");
}

bool SimDevice::addFault(int command, int kind, int value, int times)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_faults.add(command, kind, value, times);
}

void SimDevice::clearFaults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.clear();
}

// Releases what is queued now; each report still waits for its readyAt. Readers must be woken,
// since a held front report gave them no time to wake at.
void SimDevice::releaseReplies()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (hid_device *dev : m_handles) {
        for (hid_device::Report &report : dev->input)
            report.held = false;
    }
    m_changed.notify_all();
}

std::string SimDevice::logText()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log.text();
}

void SimDevice::clearLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
}

void SimDevice::setLogCapacity(size_t lines)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.setCapacity(lines);
}

size_t SimDevice::flashCapacity()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bootloader.capacity();
}

int SimDevice::readFlash(size_t offset, unsigned char *out, size_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::vector<uint8_t> &flash = m_bootloader.flash();
    // Checked before the subtraction below, which would wrap for an offset past the end. An offset
    // equal to the size is allowed and reads 0 bytes; with 1000 bytes, offset 990 and length 64
    // give 10.
    if (offset > flash.size() || (!out && length))
        return -1;
    const size_t n = std::min(length, flash.size() - offset);
    std::copy_n(flash.begin() + offset, n, out);
    return int(n);
}

int SimDevice::keyParam(int index, int param)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The range is tested before the cast, which would turn 256 into key 0.
    return index < 0 || index > 0xFF ? -1 : m_keyboard.keyParam(uint8_t(index), param);
}

int SimDevice::keyColour(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return index < 0 || index > 0xFF ? -1 : m_keyboard.keyColour(uint8_t(index));
}

int SimDevice::matrixKey(int row, int column)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (row < 0 || row >= SimLayouts::kRows || column < 0 || column >= SimLayouts::kColumns)
        return 0;
    // The matrix is stored row by row. Positions outside it have given 0 above.
    return m_keyboard.matrix()[row * SimLayouts::kColumns + column];
}

void SimDevice::holdKeyDepth(int index, int um)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keyboard.holdKeyDepth(index, um);
}

long long SimDevice::value(const std::string &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Restarts that are due happen first, so the answers fit the present moment.
    advance(Clock::now());
    if (name == "plugged")
        return m_plugged ? 1 : 0;
    if (name == "bootloader")
        return m_inBootloader ? 1 : 0;
    if (name == "generation")
        return m_generation;
    // Stays 1 through both halves, before the keyboard goes and while it is away.
    if (name == "restart_pending")
        return m_vanishAt || m_appearAt ? 1 : 0;
    if (name == "app_valid")
        return m_bootloader.appValid() ? 1 : 0;
    if (name == "finished_size")
        return m_bootloader.finishedSize();
    if (name == "unlocked_step")
        return m_bootloader.unlockedStep();
    // Includes handles that a replug has made stale, until they are closed.
    if (name == "open_handles")
        return static_cast<long long>(m_handles.size());
    if (name == "waiting_readers") {
        long long readers = 0;
        for (const hid_device *dev : m_handles)
            readers += dev->readers;
        return readers;
    }
    // Counts queued reports that cannot be read yet, over all handles: one held report on two
    // handles counts as two.
    if (name == "reports_due") {
        const Clock::time_point now = Clock::now();
        long long due = 0;
        for (const hid_device *dev : m_handles)
            due += std::count_if(dev->input.begin(), dev->input.end(),
                                 [now](const hid_device::Report &r) { return r.held || r.readyAt > now; });
        return due;
    }
    return m_keyboard.value(name);
}
