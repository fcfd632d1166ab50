#pragma once

// What the wire needs for the frames the simulated keyboard received since
// its log was last cleared: every frame's 64-byte reports at 1 ms pacing
// plus what is left of the reply latency once the pause after the last
// report has run, the deadline of each frame that is never answered (a probe
// of the keyboard's silent interface), and one first-write delay of the
// connection.

#include "KB2Timings.h"
#include "SentFrames.h"

#include <algorithm>

struct ReadOutFloor {
    int frames = 0;
    long ms = 0;
};

inline ReadOutFloor readOutFloorFromLog(int latencyMs)
{
    constexpr int kReportBytes = 64;
    const KB2Timings timings;
    ReadOutFloor floor;
    floor.ms = timings.firstWriteDelayMs;
    for (const SentFrame &frame : sentFrames()) {
        ++floor.frames;
        const int reports = (frame.bytes.size() + kReportBytes - 1) / kReportBytes;
        // The pause after the last report runs while the keyboard answers.
        floor.ms += reports + (frame.answered ? std::max(0, latencyMs - 1) : timings.probeReplyMs);
    }
    return floor;
}
