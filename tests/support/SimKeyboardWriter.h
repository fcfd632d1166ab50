#pragma once

#include "HidUSB.h"
#include "KB2Commands.h"
#include "KB2Frame.h"
#include "KB2KeyTables.h"
#include "KB2ReportBuffer.h"
#include "KeyboardIds.h"

#include <chrono>
#include <mutex>
#include <vector>

// Writes state into the simulated keyboard through a handle of its own, as
// another program would, before the window reads it.
class SimKeyboardWriter : private HidUSB
{
public:
    // Generous: the simulated keyboard answers at once unless the machine
    // is loaded (a sanitizer run).
    static constexpr int kReplyMs = 5000;

    // Sends a built request frame and waits for its reply; true when the
    // keyboard answered it with status 0.
    bool send(const KB2Frame &request, int timeoutMs = kReplyMs)
    {
        if (!isOpen() && !openKeyboard())
            return false;
        std::lock_guard<std::recursive_mutex> device(deviceLock());
        if (write(request, request.length()) < 1)
            return false;
        KB2ReportBuffer buffer;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!buffer.holdsReplyTo(request.command()) && std::chrono::steady_clock::now() < deadline) {
            uint8_t report[KB2ReportBuffer::kReportSize] = {};
            const int received = readReport(report, sizeof report, 50);
            if (received > 0)
                buffer.push(report, received);
        }
        for (const KB2Frame &reply : buffer.frames().valid) {
            if (kb2_is_reply_to(reply.command(), request.command()))
                return reply.status() == 0;
        }
        return false;
    }

    // Per-key parameters, 14 entries a frame: (device key index, parameter,
    // value).
    struct KeyEntry {
        uint8_t key;
        uint8_t param;
        uint16_t value;
    };
    bool writeKeys(const std::vector<KeyEntry> &entries)
    {
        for (size_t first = 0; first < entries.size(); first += STU_BoardFromKey::kEntries) {
            STU_BoardFromKey record;
            record.fillUnused();
            for (size_t i = 0; i < size_t(STU_BoardFromKey::kEntries) && first + i < entries.size(); ++i) {
                record.key[i] = entries[first + i].key;
                record.param[i] = entries[first + i].param;
                record.value[i] = entries[first + i].value;
            }
            KB2Frame frame;
            kb2_build_key(frame, kKB2Write, record);
            if (!send(frame))
                return false;
        }
        return true;
    }

    // One mod-tap binding, by key types: held it is `hold`, tapped `tap`;
    // `time` in 10 ms units.
    bool writeModTap(int keyType, int holdType, int tapType, uint8_t time)
    {
        STU_BoardFromMT mt;
        mt.fillUnused();
        mt.key[0] = indexOf(keyType);
        mt.holdKey[0] = indexOf(holdType);
        mt.tapKey[0] = indexOf(tapType);
        mt.time[0] = time;
        KB2Frame frame;
        kb2_build_mt(frame, kKB2Write, mt);
        return send(frame);
    }

    void release() { close(); }

    // The device key index a key type is known by on the wire.
    static uint8_t indexOf(int keyType) { return kb2_code_to_index(kb2DefaultKeyValueMap().value(keyType)); }

private:
    // The interface that answers a probe. Silent interfaces cost a short
    // wait; a second, longer round covers a loaded machine.
    bool openKeyboard()
    {
        for (const int probeMs : {300, kReplyMs}) {
            for (const QByteArray &path : enumeratePaths(KeyboardIds::kVendorId, KeyboardIds::kProductId)) {
                if (!openPath(path))
                    continue;
                KB2Frame probe;
                kb2_build_sys(probe, KB2ItemQueryName);
                if (send(probe, probeMs))
                    return true;
                close();
            }
        }
        return false;
    }
};
