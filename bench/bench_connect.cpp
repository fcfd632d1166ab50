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

#include "MainWindowTestKit.h"
#include "ReadOutFloor.h"
#include "SimulatorFirst.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLatencyMs = 1;
constexpr int kRuns = 3;

void quiet(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

struct Run {
    qint64 ms = -1;
    ReadOutFloor floor;
};

Run replugOnce(MainWindowTestKit &kit)
{
    kit.unplug();
    SimKbdControl::clearLog();
    QElapsedTimer timer;
    timer.start();
    kit.plug();
    Run run;
    if (kit.waitForReadOut() && !kit.readOutFailed())
        run.ms = timer.elapsed();
    run.floor = readOutFloorFromLog(kLatencyMs);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    runWithSimulatorFirst(argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!SimKbdControl::available()) {
        std::fprintf(stderr, "bench_connect: the simulated keyboard did not load\n");
        return 1;
    }
    qInstallMessageHandler(quiet);

    std::vector<Run> runs;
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
    for (const Run &run : runs) {
        if (run.ms < 0) {
            std::fprintf(stderr, "bench_connect: a read-out did not finish\n");
            return 1;
        }
    }
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.ms < b.ms; });
    const Run &median = runs[runs.size() / 2];
    std::printf("connect_to_shown_ms: %lld\n", static_cast<long long>(median.ms));
    std::printf("connect_floor_ms: %ld\n", median.floor.ms);
    std::printf("connect_frames: %d\n", median.floor.frames);
    return 0;
}
