// Read-out of a 104-key keyboard through the device worker, against the
// simulated keyboard with a realistic reply latency, as the main window runs
// it: connect, basic information, the queued queries, the full sweep.
//
//   readout_ms        connect to the end of the full sweep
//   readout_floor_ms  what the protocol cannot go below: every frame's report
//                     pacing plus the read time-out that ends its exchange,
//                     plus the first-write delay, from the frame log
//   readout_frames    frames sent to the keyboard
//   idle_cpu_percent  worker thread CPU over 10 s of idle connection

#include "KeyboardAction.h"
#include "SimKbdControl.h"
#include "ThreadCpuTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

constexpr int kLatencyMs = 1;
constexpr int kIdleMs = 10000;
constexpr int kFirstWriteDelayMs = 1000;
constexpr int kProbeTimeoutMs = 500;
constexpr int kSweepTimeoutMs = 1;
constexpr int kReportBytes = 64;

// The simulator stands in for hidapi only when it is found first.
void ensureSimulator(char **argv)
{
    const char *dir = TANDRY_SIMKBD_DIR;
    const char *current = std::getenv("LD_LIBRARY_PATH");
    if (current && std::string(current).rfind(dir, 0) == 0)
        return;
    std::string path = dir;
    if (current && *current)
        path += std::string(":") + current;
    setenv("LD_LIBRARY_PATH", path.c_str(), 1);
    execv("/proc/self/exe", argv);
    std::perror("bench_readout: re-exec");
    std::exit(1);
}

// Time-out that ends the exchange of one request frame.
int timeoutOf(const QByteArray &frame)
{
    const uint8_t command = uint8_t(frame[2]);
    const int n = uint8_t(frame[1]);
    switch (command) {
    case 0x01: return n == 2 ? kProbeTimeoutMs : 100; // probe, or the queued read
    case 0x23: return uint8_t(frame[4]) == 0 ? kSweepTimeoutMs : 3;
    case 0x2A: return 1;
    case 0x18: return 200;
    default: return 100;
    }
}

struct Floor {
    int frames = 0;
    long ms = kFirstWriteDelayMs;
};

Floor floorFromLog()
{
    Floor floor;
    const QList<QByteArray> lines = QByteArray::fromStdString(SimKbdControl::log()).split('\n');
    for (const QByteArray &line : lines) {
        QByteArray hex;
        if (line.startsWith("> "))
            hex = line.mid(2);
        else if (line.startsWith("# if") && line.contains(" unanswered "))
            hex = line.mid(line.indexOf(" unanswered ") + 12);
        else
            continue;
        const QByteArray frame = QByteArray::fromHex(hex);
        if (frame.size() < 4)
            continue;
        ++floor.frames;
        const int reports = (frame.size() + kReportBytes - 1) / kReportBytes;
        floor.ms += reports + timeoutOf(frame);
    }
    return floor;
}

void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char **argv)
{
    ensureSimulator(argv);
    QCoreApplication app(argc, argv);
    if (!SimKbdControl::available()) {
        std::fprintf(stderr, "bench_readout: the simulated keyboard did not load\n");
        return 1;
    }
    qInstallMessageHandler(quietDebug);
    SimKbdControl::reset();
    SimKbdControl::setModel(0);
    SimKbdControl::setLatency(kLatencyMs);

    KeyboardAction *worker = KeyboardAction::instance();
    // A local loop: leaving the application's own would stop the worker.
    QEventLoop loop;
    QElapsedTimer timer;
    qint64 readoutMs = -1;
    bool failed = true;
    QObject::connect(worker, &KeyboardAction::sigKB2DeviceInfo, &app, [worker] {
        worker->queryKeyboardName();
        worker->setRateOfReturn(7);
        worker->queryPrecision();
        worker->queryLayoutRows(0, 1);
        worker->queryLayoutRows(2, 3);
        worker->queryLayoutRows(4, 5);
        worker->readBoardConfig();
    });
    QObject::connect(worker, &KeyboardAction::sigKB2InitDevice, &app, [&](bool sweepFailed) {
        readoutMs = timer.elapsed();
        failed = sweepFailed;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);

    timer.start();
    if (worker->connectDevice() != 0) {
        std::fprintf(stderr, "bench_readout: no keyboard answered\n");
        return 1;
    }
    loop.exec();
    if (readoutMs < 0 || failed) {
        std::fprintf(stderr, "bench_readout: the read-out did not finish\n");
        worker->stopWorker();
        return 1;
    }
    const Floor floor = floorFromLog();

    const long cpuBefore = threadCpuMs("KeyboardAction");
    QTimer::singleShot(kIdleMs, &loop, &QEventLoop::quit);
    loop.exec();
    const long cpuMs = threadCpuMs("KeyboardAction") - cpuBefore;
    worker->stopWorker();

    std::printf("readout_ms: %lld\n", static_cast<long long>(readoutMs));
    std::printf("readout_floor_ms: %ld\n", floor.ms);
    std::printf("readout_frames: %d\n", floor.frames);
    std::printf("idle_cpu_percent: %.3f\n", cpuBefore < 0 ? -1.0 : 100.0 * double(cpuMs) / kIdleMs);
    return 0;
}
