#pragma once

// Process-wide guard of a firmware transfer: one transfer at a time, and
// while it runs nobody else talks to the keyboard.
//
// The transfer holds a FirmwareTransferGuard for its whole run. Every other
// user of the keyboard (the device worker, the arrival probe) wraps each
// exchange in a DeviceAccess and sends nothing when it is not granted:
//
//     FirmwareTransferGuard::DeviceAccess access;
//     if (!access.granted())
//         return;            // a transfer owns the keyboard
//     ... write and read ...
//
// Taking the guard refuses new accesses at once and then waits, bounded,
// until the accesses in flight have ended, so no exchange of another handle
// overlaps the transfer's first frame. The two steps can be split, so a
// thread that must not wait on the keyboard claims the guard and leaves the
// wait to the transfer's own thread (Claim, then settle()). The guard may be
// settled and released on another thread than the one that took it.
class FirmwareTransferGuard
{
public:
    static constexpr int kDefaultWaitMs = 3000;

    struct Claim {
    };

    // Takes the guard when no transfer holds it and the accesses in flight
    // end within waitMs; isOwner() tells whether it was taken.
    explicit FirmwareTransferGuard(int waitMs = kDefaultWaitMs);
    // Claims the guard when no transfer holds it, without waiting: new
    // accesses are refused from here on, those in flight may still run until
    // settle() returned true. isOwner() tells whether it was claimed.
    explicit FirmwareTransferGuard(Claim);
    ~FirmwareTransferGuard();
    FirmwareTransferGuard(const FirmwareTransferGuard &) = delete;
    FirmwareTransferGuard &operator=(const FirmwareTransferGuard &) = delete;

    bool isOwner() const { return m_owner; }

    // Waits, bounded, until the accesses in flight have ended. False when
    // they did not (or the guard was not owned): the guard is then let go.
    bool settle(int waitMs = kDefaultWaitMs);

    // True while a transfer holds the guard. Lock-free, cheap to poll.
    static bool isActive();

    class DeviceAccess
    {
    public:
        DeviceAccess();
        ~DeviceAccess();
        DeviceAccess(const DeviceAccess &) = delete;
        DeviceAccess &operator=(const DeviceAccess &) = delete;

        bool granted() const { return m_granted; }

    private:
        bool m_granted = false;
    };

private:
    bool m_owner = false;
};
