// Read-out of a 104-key keyboard through the device worker, against the
// simulated keyboard with a realistic reply latency, as the main window runs
// it: connect, basic information, the queued queries, the full sweep; then
// the worker idle, then the key-depth stream.
//
//   readout_ms           connect to the end of the full sweep, 1 ms latency
//   readout_floor_ms     what the wire needs: every frame's reports at 1 ms
//                        pacing plus what is left of the reply latency once
//                        the pause after the last report has run, plus the deadline of
//                        a frame that is never answered (the probe of the
//                        keyboard's silent interface), plus the first-write
//                        delay, from the frame log
//   readout_frames       frames sent to the keyboard
//   readout_slow_ms      the same read-out with replies 5 ms late
//   idle_cpu_percent     worker thread CPU over 10 s of idle connection
//   keytest_hz           key-depth samples a second (sigUpdateMMData)
//   keytest_cpu_percent  worker thread CPU meanwhile
//
// The CPU figures include the simulated keyboard's own work, which runs on
// the worker's thread, but not its frame log.

#include "KeyboardAction.h"
#include "ReadOutFloor.h"
#include "SimKbdControl.h"
#include "SimulatorFirst.h"
#include "ThreadCpuTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

constexpr int kLatencyMs = 1;
constexpr int kSlowLatencyMs = 5;
constexpr int kIdleMs = 10000;
constexpr int kKeyTestMs = 5000;

void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Connects and reads the keyboard out as the main window does; the time
// from connect to the end of the full sweep, -1 when it failed.
qint64 readOut(int latencyMs)
{
    SimKbdControl::reset();
    SimKbdControl::setModel(0);
    SimKbdControl::setLatency(latencyMs);

    KeyboardAction *worker = KeyboardAction::instance();
    // A local loop: leaving the application's own would stop the worker.
    QEventLoop loop;
    QElapsedTimer timer;
    qint64 readoutMs = -1;
    QObject context;
    QObject::connect(worker, &KeyboardAction::sigKB2DeviceInfo, &context, [worker] { worker->queueReadOut(); });
    QObject::connect(worker, &KeyboardAction::sigKB2InitDevice, &context, [&](bool failed) {
        readoutMs = failed ? -1 : timer.elapsed();
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);

    timer.start();
    if (worker->connectDevice() != 0) {
        std::fprintf(stderr, "bench_readout: no keyboard answered\n");
        return -1;
    }
    loop.exec();
    return readoutMs;
}

// Runs the event loop for ms milliseconds.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    runWithSimulatorFirst(argv);
    QCoreApplication app(argc, argv);
    if (!SimKbdControl::available()) {
        std::fprintf(stderr, "bench_readout: the simulated keyboard did not load\n");
        return 1;
    }
    qInstallMessageHandler(quietDebug);
    KeyboardAction *worker = KeyboardAction::instance();

    const qint64 slowMs = readOut(kSlowLatencyMs);
    const qint64 readoutMs = readOut(kLatencyMs);
    if (readoutMs < 0 || slowMs < 0) {
        std::fprintf(stderr, "bench_readout: the read-out did not finish\n");
        worker->stopWorker();
        return 1;
    }
    const ReadOutFloor floor = readOutFloorFromLog(kLatencyMs);
    // From here the worker's CPU is measured: a real keyboard keeps no log
    // on the host.
    SimKbdControl::setLogLines(0);

    const long cpuBefore = threadCpuMs("KeyboardAction");
    idle(kIdleMs);
    const long idleCpuMs = threadCpuMs("KeyboardAction") - cpuBefore;

    int samples = 0;
    QObject context;
    QObject::connect(worker, &KeyboardAction::sigUpdateMMData, &context, [&samples] { ++samples; });
    worker->startKeyTest();
    idle(200); // the stream under way
    samples = 0;
    const long keyTestCpuBefore = threadCpuMs("KeyboardAction");
    idle(kKeyTestMs);
    const long keyTestCpuMs = threadCpuMs("KeyboardAction") - keyTestCpuBefore;
    const int keyTestSamples = samples;
    worker->stopKeyTest();
    worker->stopWorker();

    std::printf("readout_ms: %lld\n", static_cast<long long>(readoutMs));
    std::printf("readout_floor_ms: %ld\n", floor.ms);
    std::printf("readout_frames: %d\n", floor.frames);
    std::printf("readout_slow_ms: %lld\n", static_cast<long long>(slowMs));
    std::printf("idle_cpu_percent: %.3f\n", cpuBefore < 0 ? -1.0 : 100.0 * double(idleCpuMs) / kIdleMs);
    std::printf("keytest_hz: %.1f\n", 1000.0 * keyTestSamples / kKeyTestMs);
    std::printf("keytest_cpu_percent: %.3f\n", 100.0 * double(keyTestCpuMs) / kKeyTestMs);
    return 0;
}
