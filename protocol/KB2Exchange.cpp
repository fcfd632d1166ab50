/*
 * Carries out one request and its reply over a HidUSB transport and judges what came back.
 * exchange() writes the request and gathers reports in a KB2ReportBuffer under the transport's
 * device lock, then marks the first frame that answers the command. sendAndReceive() and
 * queryBoardInfo() build on it, and the methods of Result turn the stored frames into an outcome
 * or a code. The timings are shared between threads under a mutex of their own and are handed out
 * as copies.
 */
#include "KB2Exchange.h"

#include "HidUSB.h"
#include "KB2Commands.h"
#include "KB2Log.h"
#include "KB2ReportBuffer.h"

namespace {

constexpr uint16_t kProbeReserved = 56;

} // namespace

KB2Exchange::Outcome KB2Exchange::Result::outcome() const
{
    // Frames of other commands do not count here: a request that was written and brought only such
    // frames is Unanswered.
    if (const KB2Frame *answered = reply())
        return answered->status() == 0 ? Outcome::Acknowledged : Outcome::Refused;
    return written < 1 ? Outcome::NotSent : Outcome::Unanswered;
}

const KB2Frame *KB2Exchange::Result::replyOrFirst() const
{
    if (const KB2Frame *answered = reply())
        return answered;
    return frames.empty() ? nullptr : &frames.front();
}

int KB2Exchange::Result::code() const
{
    if (written < 0)
        return -1;
    const KB2Frame *frame = replyOrFirst();
    if (!frame)
        return -8;
    // The status is tested before the kind of frame, so a first frame of another command with a
    // non-zero status gives -1, not -2.
    if (frame->status() != 0)
        return -1;
    return reply() ? 0 : -2;
}

KB2Exchange::KB2Exchange(HidUSB &transport)
    : m_transport(transport)
{
}

void KB2Exchange::setTimings(const KB2Timings &timings)
{
    std::lock_guard<std::mutex> lock(m_timingsMutex);
    m_timings = timings;
}

KB2Timings KB2Exchange::timings() const
{
    std::lock_guard<std::mutex> lock(m_timingsMutex);
    return m_timings;
}

int KB2Exchange::replyDeadlineFor(uint8_t command) const
{
    const KB2Timings t = timings();
    switch (command) {
    case KB2CmdBoardInfo: return t.boardInfoReplyMs;
    case KB2CmdKeyColours: return t.keyColourReplyMs;
    case KB2CmdKeyParams: return t.keyParamReplyMs;
    case KB2CmdSystem: return t.systemReplyMs;
    case KB2CmdLighting: return t.lightingReplyMs;
    default: return t.queueReplyMs;
    }
}

KB2Exchange::Result KB2Exchange::exchange(const KB2Frame &request, Wait wait, int writeAttempts) const
{
    const uint8_t command = request.command();
    Result result;
    KB2ReportBuffer buffer;
    {
        std::lock_guard device(m_transport.deviceLock());
        // Starting from -1 lets the first attempt run, and reports a failure if writeAttempts is
        // 0.
        result.written = -1;
        for (int attempt = 0; attempt < writeAttempts && result.written < 0; ++attempt) {
            result.written = m_transport.write(request, request.length());
            qCDebug(lcKB2Frames) << "len:" << result.written << attempt << m_transport.isOpen();
        }
        if (result.written < 0)
            return result;
        buffer.readUntil([this](uint8_t *report, int length,
                                int timeoutMs) { return m_transport.readReport(report, length, timeoutMs); },
                         wait.deadlineMs, wait.quietMs, KB2ReportBuffer::replyTo(command));
    }
    KB2ReportBuffer::Frames frames = buffer.frames();
    result.frames = std::move(frames.valid);
    result.error = frames.error;
    // The first match wins. For command 0x01, frames 0x92 and 0x81 give answer 1; a 0xFF frame
    // would match any command.
    for (size_t i = 0; i < result.frames.size() && result.answer < 0; ++i) {
        if (kb2_is_reply_to(result.frames[i].command(), command))
            result.answer = int(i);
    }
    return result;
}

KB2Exchange::Result KB2Exchange::sendAndReceive(KB2Frame &frame, Wait wait, int writeAttempts) const
{
    Result result = exchange(frame, wait, writeAttempts);
    if (result.written < 0)
        return result;
    // The request is cleared, so a caller finds an empty frame rather than its own request when
    // nothing valid came.
    frame = KB2Frame();
    if (const KB2Frame *reply = result.replyOrFirst())
        frame = *reply;
    else
        qCDebug(lcKB2Frames, "kb2_len<====>%d", result.error);
    return result;
}

std::vector<KB2Frame> KB2Exchange::takeWaiting() const
{
    KB2ReportBuffer buffer;
    {
        std::lock_guard device(m_transport.deviceLock());
        if (!m_transport.isOpen())
            return {};
        // No deadline, no quiet time and no stop condition: only what already waits is taken.
        buffer.readUntil([this](uint8_t *report, int length,
                                int timeoutMs) { return m_transport.readReport(report, length, timeoutMs); },
                         0, 0, {});
    }
    return buffer.frames().valid;
}

int KB2Exchange::queryBoardInfo(STU_BoardInfo2 &info, Wait wait, int writeAttempts) const
{
    KB2Frame frame;
    kb2_build_board_probe(frame);
    const int e = sendAndReceive(frame, wait, writeAttempts).code();
    if (e < 0) {
        qCDebug(lcKB2) << "某个返回值小于0，直接结束函数" << e;
        return e;
    }
    // A generic 0xFF reply with status 0 also gives code 0 but is no board information, so the
    // exact reply command 0x81 is required.
    if (frame.command() != (KB2CmdBoardInfo | kKB2ReplyFlag))
        return -1;
    info = kb2_read_board_info(frame);
    info.reserved = kProbeReserved;
    return 0;
}
