#include "FirmwareTransferGuard.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

struct GuardState {
    std::mutex mutex;
    std::condition_variable idle;
    int accesses = 0; // exchanges of other users in flight
    bool owned = false;
    std::atomic<bool> active{false};
};

// Never destroyed: a device worker that did not stop at quit (its bounded
// wait ran out, or nothing stopped it) may still take an access while the
// program's statics are being torn down.
GuardState &state()
{
    static GuardState *const s = new GuardState;
    return *s;
}

} // namespace

FirmwareTransferGuard::FirmwareTransferGuard(int waitMs)
    : FirmwareTransferGuard(Claim{})
{
    settle(waitMs);
}

FirmwareTransferGuard::FirmwareTransferGuard(Claim)
{
    GuardState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.owned)
        return;
    // Refuse new accesses before any wait, so the wait cannot be starved.
    s.owned = true;
    s.active.store(true);
    m_owner = true;
}

bool FirmwareTransferGuard::settle(int waitMs)
{
    if (!m_owner)
        return false;
    GuardState &s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.idle.wait_for(lock, std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs),
                        [&s] { return s.accesses == 0; }))
        return true;
    s.owned = false;
    s.active.store(false);
    m_owner = false;
    return false;
}

FirmwareTransferGuard::~FirmwareTransferGuard()
{
    if (!m_owner)
        return;
    GuardState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.owned = false;
    s.active.store(false);
}

bool FirmwareTransferGuard::isActive() { return state().active.load(); }

FirmwareTransferGuard::DeviceAccess::DeviceAccess()
{
    GuardState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.owned)
        return;
    ++s.accesses;
    m_granted = true;
}

FirmwareTransferGuard::DeviceAccess::~DeviceAccess()
{
    if (!m_granted)
        return;
    GuardState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (--s.accesses == 0)
        s.idle.notify_all();
}
