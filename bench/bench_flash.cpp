// A 64 KiB firmware transfer against the simulated keyboard, started in the
// application, so it takes the whole path: erase, restart into the
// bootloader, erase, write, CRC and finish.
//
//   flash_64k_ms        startUpgrade() to "Firmware update complete!"
//   flash_64k_floor_ms  what the transfer cannot go below, from the frame
//                       log: every frame's reports at 1 ms pacing plus the
//                       reply latency, the deadline of the one frame never
//                       answered (the probe of the keyboard's silent
//                       interface), the drain before each erase, the pauses
//                       between steps, the sleep after the restart and the
//                       hidapi re-initialisations of the two searches (at
//                       the start and after the restart)

#include "KB2FirmwareDevelop.h"
#include "KB2Timings.h"
#include "SentFrames.h"
#include "SimKbdControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kImageSize = 64 * 1024;
constexpr int kLatencyMs = 1;
constexpr int kBootDelayMs = 500;
constexpr int kTimeoutMs = 180000;
constexpr int kReportBytes = 64;
// Pauses between steps on the path from the application. Each of the two
// searches re-initialises hidapi once, which pauses twice for 20 ms.
constexpr int kStepPauses = 12;
constexpr int kSearchPauseMs = 2 * 2 * 20;

qint64 floorFromLog()
{
    const KB2Timings t;
    qint64 ms = kStepPauses * t.fwStepPauseMs + t.fwRestartSleepMs + kSearchPauseMs;
    for (const SentFrame &frame : sentFrames()) {
        ms += (frame.bytes.size() + kReportBytes - 1) / kReportBytes; // 1 ms per report
        // The pause after the last report runs while the keyboard answers.
        ms += frame.answered ? std::max(0, kLatencyMs - 1) : t.fwReplyMs;
        // Input is drained until it has been quiet this long.
        if (uint8_t(frame.bytes.at(2)) == 0x09)
            ms += t.fwDrainMs;
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!SimKbdControl::available()) {
        std::fprintf(stderr, "bench_flash: the simulated keyboard is not loaded\n");
        return 1;
    }
    // No settings file: the factory unlock keys, which the simulator shares.
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());

    SimKbdControl::reset();
    SimKbdControl::setLatency(kLatencyMs);
    SimKbdControl::setBootDelay(kBootDelayMs);
    SimKbdControl::clearLog();

    QByteArray image(kImageSize, 0);
    for (int i = 0; i < kImageSize; ++i)
        image[i] = char((i * 31 + 7) & 0xFF);

    KB2FirmwareDevelop fw;
    QElapsedTimer timer;
    qint64 elapsed = -1;
    QString outcome;
    QObject::connect(&fw, &KB2FirmwareDevelop::sigNotifyProgress, &app, [&](int value) {
        if (value == 100) {
            elapsed = timer.elapsed();
            app.quit();
        }
    });
    QObject::connect(&fw, &KB2FirmwareDevelop::sigNotifyMessage, &app,
                     [&](const QString &text) { outcome = text; });
    QTimer::singleShot(kTimeoutMs, &app, &QCoreApplication::quit);
    QTimer::singleShot(0, &app, [&] {
        timer.start();
        fw.startUpgrade(image);
    });
    app.exec();

    if (elapsed < 0) {
        std::fprintf(stderr, "bench_flash: transfer did not complete: %s\n", qPrintable(outcome));
        return 1;
    }
    std::printf("flash_64k_ms: %lld\n", static_cast<long long>(elapsed));
    std::printf("flash_64k_floor_ms: %lld\n", static_cast<long long>(floorFromLog()));
    return 0;
}
