// A keyboard plugged in until the main window shows it, against the
// simulated keyboard (104 keys, replies 1 ms late), offscreen:
//
//   connect_to_shown_ms  from the arrival the device watcher reports to the
//                        end of the read-out: the probes of the arrived
//                        interfaces, the reconnect, the read-out, the views
//                        filled, the popup closed, the Win/Mac modes in;
//                        median of 3 after one to warm up
//   connect_floor_ms     what the wire needs for the frames of that run,
//                        computed as readout_floor_ms is (ReadOutFloor.h)
//   connect_frames       frames sent to the keyboard in that run

#include "MainWindowBench.h"
#include "MainWindowTestKit.h"

#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int kLatencyMs = 1;
constexpr int kRuns = 3;

TimedRun replugOnce(MainWindowTestKit &kit)
{
    kit.unplug();
    SimKbdControl::clearLog();
    QElapsedTimer timer;
    timer.start();
    kit.plug();
    TimedRun run;
    if (kit.waitForReadOut() && !kit.readOutFailed())
        run.ms = timer.elapsed();
    run.floor = readOutFloorFromLog(kLatencyMs);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    const auto app = startBenchApplication(argc, argv, "bench_connect");
    if (!app)
        return 1;

    std::vector<TimedRun> runs;
    {
        MainWindowTestKit kit;
        SimKbdControl::setModel(0);
        SimKbdControl::setLatency(kLatencyMs);
        kit.start();
        if (!kit.waitForReadOut())
            return 1;
        replugOnce(kit);
        for (int i = 0; i < kRuns; ++i)
            runs.push_back(replugOnce(kit));
    }
    KeyboardAction::instance()->stopWorker();
    const TimedRun *median = medianRun(runs, "bench_connect", "a read-out");
    if (!median)
        return 1;
    std::printf("connect_to_shown_ms: %lld\n", static_cast<long long>(median->ms));
    std::printf("connect_floor_ms: %ld\n", median->floor.ms);
    std::printf("connect_frames: %d\n", median->floor.frames);
    return 0;
}
