// A 64 KiB firmware transfer against the simulated keyboard, started in the
// application, so it takes the whole path: erase, restart into the
// bootloader, erase, write, CRC and finish.
//
//   flash_64k_ms        startUpgrade() to "Firmware update complete!"
//   flash_64k_floor_ms  what the transfer cannot go below: the report pacing
//                       of every frame sent, the read time-out that ends each
//                       exchange the keyboard stays for and each erase, the
//                       pauses between steps, the sleep after the restart and
//                       one hidapi re-initialisation while searching

#include "KB2FirmwareDevelop.h"
#include "KB2Timings.h"
#include "SimKbdControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kImageSize = 64 * 1024;
constexpr int kLatencyMs = 1;
constexpr int kBootDelayMs = 500;
constexpr int kTimeoutMs = 180000;
constexpr int kReportBytes = 64;
// Pauses between steps on the path from the application; re-initialising
// hidapi pauses twice for 20 ms.
constexpr int kStepPauses = 12;
constexpr int kSearchPauseMs = 40;

qint64 floorFromLog()
{
    const KB2Timings t;
    qint64 ms = kStepPauses * t.fwStepPauseMs + t.fwRestartSleepMs + kSearchPauseMs;
    for (const std::string &hex : SimKbdControl::frames('>')) {
        const QStringList bytes = QString::fromStdString(hex).split(QLatin1Char(' '));
        const int n = bytes.value(1).toInt(nullptr, 16);
        ms += (n + 4 + kReportBytes - 1) / kReportBytes; // 1 ms per report
        switch (bytes.value(2).toInt(nullptr, 16)) {
        case 0x01:
        case 0x0E: ms += t.fwReplyMs; break;
        case 0x09: ms += t.fwDrainMs + t.fwEraseSilenceMs; break;
        default:
            // Unlock and block replies end their read when they arrive; after
            // a restart or finish the keyboard leaves, which ends it too.
            break;
        }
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
