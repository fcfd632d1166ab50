#pragma once

#include "KB2Frame.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The input reports of one exchange, in arrival order, and the kb2 frames
// they carry. Replies are joined from up to four 64-byte reports; a read may
// bring a late reply of an earlier exchange in front of the current one, so
// every valid frame is returned, in order.
class KB2ReportBuffer
{
public:
    static constexpr int kReportSize = 64;
    // 256 slots with 8-bit indices: one stays free, so 255 reports fit.
    static constexpr int kCapacity = 255;
    static constexpr int kMaxReportsPerFrame = KB2Frame::kSize / kReportSize;

    // One input report of up to `length` bytes within `timeoutMs`: its
    // length, 0 when none came, below 0 when the device is gone.
    using Reader = std::function<int(uint8_t *report, int length, int timeoutMs)>;
    using Complete = std::function<bool(const KB2ReportBuffer &)>;

    struct Frames {
        std::vector<KB2Frame> valid; // bytes past each frame are zero
        // Validation result (4 or less) of the first chunk that was not a
        // frame; 0 when every report belonged to a valid frame.
        int error = 0;

        // The first frame answering `requestCommand`; else the first frame
        // (a reply to another command); null when there is none. Input left
        // from an earlier exchange does not stand in for the reply.
        const KB2Frame *answerTo(uint8_t requestCommand) const;
    };

    // Reads reports until `complete` holds for the buffer, then takes only
    // the reports already waiting: they belong to this exchange (a copy of a
    // report, a late reply behind it). Each read waits at most `quietMs` and
    // never past `deadlineMs` from the call; a read that brings nothing ends
    // it. At most kCapacity reads, so a keyboard that floods reports cannot
    // hold the reader. An empty `complete` never holds.
    void readUntil(const Reader &read, int deadlineMs, int quietMs, const Complete &complete);
    // Until the reply to `requestCommand` has arrived (holdsReplyTo), or the
    // deadline for one that does not come.
    void readReply(const Reader &read, int deadlineMs, uint8_t requestCommand);
    // The end of readReply, for readUntil.
    static Complete replyTo(uint8_t requestCommand);

    // Appends one report (a shorter one is zero-padded); false and dropped
    // when the buffer is full.
    bool push(const uint8_t *report, int length);
    int count() const { return int(m_reports.size()); }
    const std::array<uint8_t, kReportSize> &report(int index) const { return m_reports[size_t(index)]; }
    void clear() { m_reports.clear(); }

    // Splits the reports into frames: a frame is validated over up to four
    // reports from where the previous one ended; a chunk that is not a frame
    // is reported and skipped one report at a time. Nothing received gives
    // no frame and the validator's result for an empty read.
    Frames frames() const;
    // Whether a complete, valid frame answering `requestCommand` (its
    // command with bit 7 set, or 0xFF) has arrived.
    bool holdsReplyTo(uint8_t requestCommand) const;

private:
    std::vector<std::array<uint8_t, kReportSize>> m_reports;
};
