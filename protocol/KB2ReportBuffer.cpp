/*
 * Collects input reports through a reader callback and cuts them into validated kb2 frames. While
 * a reply is awaited, readUntil runs the completion test after each report, and the test from
 * replyTo splits the whole buffer again through frames(). Reading appends to what is already
 * stored, so clear() has to separate exchanges.
 */
#include "KB2ReportBuffer.h"

#include "KB2Commands.h"

#include <algorithm>
#include <chrono>
#include <cstring>

void KB2ReportBuffer::readUntil(const Reader &read, int deadlineMs, int quietMs, const Complete &complete)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    bool done = false;
    for (int reads = 0; reads < kCapacity; ++reads) {
        int waitMs = 0;
        if (!done) {
            // Rounding up keeps a last fraction of a millisecond from becoming a zero wait. Past
            // the deadline the wait is 0, which still collects a report already there.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            waitMs = int(std::clamp<long long>(left, 0, std::max(quietMs, 0)));
        }
        uint8_t report[kReportSize] = {};
        const int received = read(report, kReportSize, waitMs);
        if (received < 1)
            return;
        push(report, received);
        // Once set, done stays set, and later reads use a zero wait.
        done = done || (complete && complete(*this));
    }
}

void KB2ReportBuffer::readReply(const Reader &read, int deadlineMs, uint8_t requestCommand)
{
    readUntil(read, deadlineMs, deadlineMs, replyTo(requestCommand));
}

KB2ReportBuffer::Complete KB2ReportBuffer::replyTo(uint8_t requestCommand)
{
    return [requestCommand](const KB2ReportBuffer &buffer) { return buffer.holdsReplyTo(requestCommand); };
}

bool KB2ReportBuffer::push(const uint8_t *report, int length)
{
    if (count() >= kCapacity)
        return false;
    std::array<uint8_t, kReportSize> slot{};
    std::memcpy(slot.data(), report, size_t(std::clamp(length, 0, kReportSize)));
    m_reports.push_back(slot);
    return true;
}

KB2ReportBuffer::Frames KB2ReportBuffer::frames() const
{
    Frames out;
    if (m_reports.empty()) {
        const uint8_t none[KB2Frame::kHeaderSize] = {};
        out.error = _kb2_Decode(none, 0);
        return out;
    }
    size_t at = 0;
    while (at < m_reports.size()) {
        KB2Frame joined;
        const size_t reports = std::min<size_t>(kMaxReportsPerFrame, m_reports.size() - at);
        for (size_t i = 0; i < reports; ++i)
            std::memcpy(joined.data() + i * kReportSize, m_reports[at + i].data(), kReportSize);
        const int result = _kb2_Decode(joined.data(), uint16_t(reports * kReportSize));
        // Results up to the header size are errors, and only the first is kept. Moving on by one
        // report finds a frame that starts behind a stray one.
        if (result <= KB2Frame::kHeaderSize) {
            if (out.error == 0)
                out.error = result;
            ++at;
            continue;
        }
        // The joined chunk may already hold the start of the next frame.
        std::fill(joined.bytes.begin() + result, joined.bytes.end(), uint8_t(0));
        out.valid.push_back(joined);
        // Rounds up to whole reports: a 70-byte frame uses two, so the next starts in a fresh
        // report.
        at += size_t(result + kReportSize - 1) / kReportSize;
    }
    return out;
}

const KB2Frame *KB2ReportBuffer::Frames::answerTo(uint8_t requestCommand) const
{
    if (valid.empty())
        return nullptr;
    const auto answer = std::find_if(valid.cbegin(), valid.cend(), [requestCommand](const KB2Frame &frame) {
        return kb2_is_reply_to(frame.command(), requestCommand);
    });
    // The pointer leads into valid, so the Frames object must outlive it.
    return answer == valid.cend() ? &valid.front() : &*answer;
}

bool KB2ReportBuffer::holdsReplyTo(uint8_t requestCommand) const
{
    // The loop's reference to valid keeps the temporary Frames alive until the loop ends.
    for (const KB2Frame &frame : frames().valid) {
        if (kb2_is_reply_to(frame.command(), requestCommand))
            return true;
    }
    return false;
}
