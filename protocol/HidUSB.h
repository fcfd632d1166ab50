#pragma once

#include <QByteArray>
#include <QList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

struct KB2Frame;
struct hid_device_;

// One hidapi device handle and the interface path it belongs to. The
// device worker and the firmware thread each own one.
//
// Every use of the handle goes through one recursive lock per object, so an
// open or close from another thread never cuts into an exchange: an exchange
// (KB2Exchange) holds deviceLock() across a whole write-and-read. Take this
// lock after any queue lock of the owner, never before. isOpen() and
// getPath() never wait for that lock, so they answer during an exchange.
class HidUSB
{
public:
    static constexpr int kReportSize = 64;

    HidUSB();
    ~HidUSB();
    HidUSB(const HidUSB &) = delete;
    HidUSB &operator=(const HidUSB &) = delete;

    // Whether a handle is held; does not wait for an exchange in progress.
    bool isOpen() const;
    void close();

    // The kept path; a null byte array when none is kept. Does not wait for
    // an exchange in progress.
    QByteArray getPath() const;
    void setPath(const QByteArray &path);

    bool open();
    bool openPath(QByteArray path);

    // Keeps the path of the last interface with these ids, in enumeration
    // order; false (path untouched) when none matches.
    bool findDevice(unsigned short vendorId, unsigned short productId);
    // Appends the path of every matching interface; the list is not cleared.
    bool scanDevice(QList<QByteArray> &paths, unsigned short vendorId, unsigned short productId);
    // Paths of every interface with these ids, in enumeration order: no
    // re-initialisation and no pause, so it is cheap enough to poll. Any
    // thread.
    static QList<QByteArray> enumeratePaths(unsigned short vendorId, unsigned short productId);
    // Scans, then opens each matching interface in enumeration order and
    // keeps the path of the first one for which `probe` (called with the
    // interface open and the device lock held) returns true. The handle is
    // left closed. False when none answered.
    bool searchAndProbe(unsigned short vendorId, unsigned short productId,
                        const std::function<bool()> &probe);

    // Sends the first `length` bytes of the frame buffer as 65-byte output
    // reports (report id 0 and a whole 64-byte chunk each), 1 ms apart.
    // Returns the buffer bytes sent, a multiple of 64; 0 when closed or for
    // an empty length; the first failing hid_write result otherwise.
    int write(const KB2Frame &frame, int length);
    // One input report of up to `length` bytes; -1 when closed.
    int readReport(uint8_t *data, int length, int timeoutMs);

    // True once a write or read on the open handle failed (hidraw fails
    // them when its device is gone, also after a replug on the same node)
    // since the last open or the last call; clears it.
    bool takeIoFailure() { return m_ioFailed.exchange(false); }

    std::recursive_mutex &deviceLock() const { return m_lock; }

private:
    bool openLocked(const QByteArray &path);
    void logDeviceStrings();

    // std mutexes, so thread checkers see what they order. m_lock guards the
    // handle; m_pathMutex (taken alone, never while waiting) the path.
    mutable std::recursive_mutex m_lock;
    hid_device_ *m_handle = nullptr;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_ioFailed{false};
    mutable std::mutex m_pathMutex;
    QByteArray m_path;
};
