#pragma once

// Talks kb2 to the simulated keyboard straight through hidapi, with frames
// built by hand, so the simulator is checked without the program's codec.

#include "KeyboardIds.h"
#include "SimKbdControl.h"
#include "TestWaits.h"

#include <hidapi/hidapi.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdint>

class Kb2TestLink
{
public:
    static constexpr unsigned short kVendor = KeyboardIds::kVendorId;
    static constexpr unsigned short kProduct = KeyboardIds::kProductId;

    ~Kb2TestLink() { close(); }

    // False when the real hidapi was loaded in place of the simulator.
    static bool start() { return SimKbdControl::available() && hid_init() == 0; }

    // The simulator back at its defaults, with its kb2 interface open.
    bool resetAndOpen()
    {
        close();
        SimKbdControl::reset();
        return open();
    }

    static uint8_t checksum(const QByteArray &f)
    {
        const uint8_t n = uint8_t(f[1]);
        const uint8_t last = n ? uint8_t(f[3 + n]) : 0;
        return uint8_t(uint8_t(f[0]) + n + uint8_t(f[2]) + 0x35 + last);
    }

    static QByteArray frame(uint8_t command, const QByteArray &payload)
    {
        QByteArray f;
        f.append(char(0x5C)).append(char(payload.size())).append(char(command)).append(char(0));
        f.append(payload);
        f[3] = char(checksum(f));
        return f;
    }

    static QByteArray u16(uint16_t v) { return QByteArray().append(char(v)).append(char(v >> 8)); }
    static QByteArray u32(uint32_t v) { return u16(uint16_t(v)) + u16(uint16_t(v >> 16)); }
    static uint16_t u16At(const QByteArray &b, int i)
    {
        return uint16_t(uint8_t(b[i]) | uint8_t(b[i + 1]) << 8);
    }
    static uint32_t u32At(const QByteArray &b, int i)
    {
        return u16At(b, i) | uint32_t(u16At(b, i + 2)) << 16;
    }

    static QStringList paths()
    {
        QStringList list;
        hid_device_info *all = hid_enumerate(kVendor, kProduct);
        for (hid_device_info *i = all; i; i = i->next)
            list << QString::fromLatin1(i->path);
        hid_free_enumeration(all);
        return list;
    }

    // Opens the last interface, the one that speaks kb2 by default.
    bool open() { return openPath(paths().value(paths().size() - 1)); }

    bool openPath(const QString &path)
    {
        close();
        if (path.isEmpty())
            return false;
        m_dev = hid_open_path(path.toLatin1().constData());
        return m_dev != nullptr;
    }

    void close()
    {
        if (m_dev)
            hid_close(m_dev);
        m_dev = nullptr;
    }

    hid_device *device() const { return m_dev; }

    // Sends a frame as 65-byte reports; returns the last hid_write result.
    int send(const QByteArray &f)
    {
        int result = 0;
        for (int at = 0; at < f.size(); at += 64) {
            unsigned char report[65] = {0};
            const QByteArray chunk = f.mid(at, 64);
            memcpy(report + 1, chunk.constData(), size_t(chunk.size()));
            result = hid_write(m_dev, report, sizeof report);
            if (result < 0)
                return result;
        }
        return result;
    }

    // One frame joined from as many reports as its length needs; empty when
    // nothing (or something that is not a frame) arrived in time.
    QByteArray receive(int timeoutMs = kWaitMs)
    {
        unsigned char report[64];
        if (hid_read_timeout(m_dev, report, sizeof report, timeoutMs) != 64 || report[0] != 0x5C)
            return {};
        QByteArray f(reinterpret_cast<const char *>(report), 64);
        const int needed = report[1] + 4;
        while (f.size() < needed) {
            if (hid_read_timeout(m_dev, report, sizeof report, timeoutMs) != 64)
                return {};
            f.append(reinterpret_cast<const char *>(report), 64);
        }
        return f.left(needed);
    }

    QByteArray exchange(uint8_t command, const QByteArray &payload, int timeoutMs = kWaitMs)
    {
        if (send(frame(command, payload)) < 0)
            return {};
        return receive(timeoutMs);
    }

    // The payload of a well-formed reply, status first; empty otherwise.
    static QByteArray payloadOf(const QByteArray &reply)
    {
        if (reply.size() < 4 || uint8_t(reply[3]) != checksum(reply))
            return {};
        return reply.mid(4);
    }

private:
    hid_device *m_dev = nullptr;
};
