#pragma once

#include "KB2Frame.h"
#include "KB2Records.h"
#include "KB2Timings.h"

#include <cstdint>
#include <mutex>
#include <vector>

class HidUSB;

// One exchange with the keyboard: write a request frame, read until the
// reply to its command has arrived whole and valid (or its deadline has
// passed), and tell how the keyboard took the request. The device worker
// and the firmware transfer both talk to the keyboard through it, each over
// its own transport; the transport's lock is held from the write to the end
// of the read, so an open or close never cuts into an exchange.
//
// A read that brings several valid frames keeps them all, in arrival order:
// a late reply of an earlier exchange can stand in front of this one's.
class KB2Exchange
{
public:
    // How the keyboard took a request.
    enum class Outcome {
        Dropped,     // not tried: no keyboard open
        NotSent,     // the write failed
        Unanswered,  // no valid reply to it within its deadline
        Refused,     // its reply carries a non-zero status
        Acknowledged // its reply carries status 0
    };

    // How long a read waits for the reply: each report within quietMs, the
    // whole read within deadlineMs. A reply that has arrived ends it at once.
    struct Wait {
        int deadlineMs = 0;
        int quietMs = 0;

        static Wait within(int ms) { return {ms, ms}; }
    };

    struct Result {
        int written = 0;              // HidUSB::write's result
        std::vector<KB2Frame> frames; // every valid frame read, in arrival order
        int error = 0;                // validation result of the first chunk that was no frame
        int answer = -1;              // index of the first frame answering the request

        Outcome outcome() const;
        // The reply to the request; null when none came.
        const KB2Frame *reply() const { return answer < 0 ? nullptr : &frames[size_t(answer)]; }
        // The synchronous exchange's code: 0 the reply came with status 0;
        // -1 not written, or the reply (or the first frame) refused; -2 only
        // replies to other commands; -8 no valid frame.
        int code() const;
        // The reply, else the first frame (a reply to another command);
        // null when nothing valid came.
        const KB2Frame *replyOrFirst() const;
    };

    explicit KB2Exchange(HidUSB &transport);

    HidUSB &transport() const { return m_transport; }

    // The waits of the link; any thread, taken by the next exchange.
    void setTimings(const KB2Timings &timings);
    KB2Timings timings() const;
    // Deadline of the reply to a queued request, by its command.
    int replyDeadlineFor(uint8_t command) const;

    // Writes the request, again while a write fails with an error (at most
    // writeAttempts times), then, unless every write failed, reads until
    // the reply to the request's command has arrived or the wait is over.
    Result exchange(const KB2Frame &request, Wait wait, int writeAttempts = 1) const;

    // exchange() with the reply (else the first frame) handed back in
    // `frame`, which is left as it was when no write went out.
    Result sendAndReceive(KB2Frame &frame, Wait wait, int writeAttempts = 1) const;

    // The valid frames that have arrived and wait, without waiting for
    // more: late replies, in arrival order.
    std::vector<KB2Frame> takeWaiting() const;

    // The board-information probe of connect, verify and the firmware
    // transfer: 0 and the board information (reserved field 56) in `info`,
    // the exchange's code, or -1 for a reply of another kind.
    int queryBoardInfo(STU_BoardInfo2 &info, Wait wait, int writeAttempts = 1) const;

private:
    HidUSB &m_transport;
    // A leaf lock: taken alone, also while the transport's lock is held.
    mutable std::mutex m_timingsMutex;
    KB2Timings m_timings;
};
