// A stored profile applied through the main window to the simulated keyboard
// (104 keys, replies 1 ms late), offscreen. The profile touches every key:
// its own travel or rapid trigger on each, two layers with every key
// remapped, eight advanced keys (a macro among them) and the lighting.
//
//   apply_profile_ms        from the click on the profile's row (the
//                           question answered at once) until the keyboard
//                           has answered the last request of the profile;
//                           median of 3 after one to warm up
//   apply_profile_floor_ms  what the wire needs for the frames of that run:
//                           every frame's reports at 1 ms pacing plus what
//                           is left of the reply latency (ReadOutFloor.h,
//                           without the connection's first-write delay)
//   apply_profile_frames    frames sent to the keyboard in that run
//
// The end is seen by one system query queued behind the profile; its frame
// counts in both figures.

#include "FileItemWgt.h"
#include "FileListWgt.h"
#include "MainWindowBench.h"
#include "MainWindowTestKit.h"
#include "ProfileFile.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QMouseEvent>

#include <cstdio>
#include <vector>

namespace {

constexpr int kLatencyMs = 1;
constexpr int kRuns = 3;
constexpr int kWaitMs = 30000;

QJsonObject remappedLayer(const QList<int> &keys, int shift)
{
    QJsonObject layer;
    for (int i = 0; i < keys.size(); ++i)
        layer.insert(QString::number(keys[i]), keys[(i + shift) % keys.size()]);
    return layer;
}

QJsonObject everyKeyProfile(const QList<int> &keys)
{
    QJsonObject touch;
    for (int i = 0; i < keys.size(); ++i) {
        const bool rapid = i % 2;
        touch.insert(QString::number(keys[i]), QJsonObject{{"work-mode", rapid ? 2 : 1},
                                                           {"keyTouchDis", 1000 + (i % 20) * 100},
                                                           {"quickTouchPressDis", 200 + (i % 5) * 50},
                                                           {"quickTouchUpDis", 300}});
    }
    auto key = [&keys](int i) { return QString::number(keys[i]); };
    const QJsonObject advanced{
        {key(10), QJsonObject{{"bindItem", "TDKS"},
                              {"bindKey", QJsonArray{keys[40], keys[41], -1, -1}},
                              {"triggerValue", QJsonArray{"1100", "0", "0011", "0"}},
                              {"touchDis", QJsonArray{1.5}}}},
        {key(11), QJsonObject{{"bindItem", "MPT"},
                              {"bindKey", QJsonArray{keys[42], keys[43], keys[44]}},
                              {"triggerValue", QJsonArray{500, 1500, 3000}}}},
        {key(12),
         QJsonObject{{"bindItem", "MT"}, {"pressType", keys[45]}, {"clickType", keys[46]}, {"delay", 300}}},
        {key(13), QJsonObject{{"bindItem", "TGL"}, {"switchType", keys[47]}, {"delay", 200}}},
        {key(14), QJsonObject{{"bindItem", "END"}, {"switchType", keys[48]}}},
        {key(15), QJsonObject{{"bindItem", "SOCD"}, {"switchType", keys[49]}}},
        {key(16), QJsonObject{{"bindItem", "RS"}, {"switchType", keys[50]}}},
        {key(17), QJsonObject{{"bindItem", "MACRO"}, {"macroName", "bench"}}},
    };
    return {{"KeyboardRGB", QJsonObject{{"rgb-mode", 6}, {"rgb-luminance", 2}, {"rgb-speed", 3}}},
            {"KeyCustom",
             QJsonObject{{"fn0-layout", remappedLayer(keys, 1)}, {"fn1-layout", remappedLayer(keys, 2)}}},
            {"KeyTouchDB", touch},
            {"AdvancedKey", advanced}};
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TimedRun applyOnce(MainWindowTestKit &kit, FileItemWgt *row)
{
    SimKbdControl::clearLog();
    bool answered = false;
    QEventLoop loop;
    // Runs after the window's own queued handler has applied the profile:
    // this query goes out behind everything the profile queued.
    const QMetaObject::Connection queued = QObject::connect(
        kit.window(), &MainWindow::changeProfile, &loop, [&] { kit.worker()->queryWinMode(); },
        Qt::QueuedConnection);
    const QMetaObject::Connection done =
        QObject::connect(kit.worker(), &KeyboardAction::sigKB2SYSModeInfo, &loop, [&] {
            answered = true;
            loop.quit();
        });
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(row, &release);
    loop.exec();
    TimedRun run;
    if (answered)
        run.ms = timer.elapsed();
    QObject::disconnect(queued);
    QObject::disconnect(done);
    run.floor = readOutFloorFromLog(kLatencyMs);
    run.floor.ms -= KB2Timings().firstWriteDelayMs;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    const auto app = startBenchApplication(argc, argv, "bench_apply_profile");
    if (!app)
        return 1;

    std::vector<TimedRun> runs;
    {
        MainWindowTestKit kit;
        SimKbdControl::setModel(0);
        MainWindow *window = kit.start();
        if (!kit.waitForReadOut() || kit.readOutFailed())
            return 1;
        QList<int> keys;
        for (const KeyboardBtn *key : kit.view(0)->keyButtons())
            keys << key->firstType();
        QString error;
        const QString folder = kit.folder();
        if (keys.size() != 104
            || !ProfileFile::write(folder + "/LocalProfile/every-key.kb", everyKeyProfile(keys), error)
            || !writeFile(folder + "/Macro/bench.csv",
                          "Key,Key UP/DOWN,Delay(ms)\r\nA,DOWN,10\r\nB,DOWN,10\r\nB,UP,10\r\nA,UP,10\r\n")) {
            std::fprintf(stderr, "bench_apply_profile: no profile to apply (%d keys) %s\n", int(keys.size()),
                         qPrintable(error));
            return 1;
        }
        auto *list = window->findChild<FileListWgt *>();
        int id = 0;
        kit.profiles()->ImportProfile("every-key.kb", &id);
        list->addFileItem("every-key", true);
        window->show();
        kit.answer(QMessageBox::Yes);
        SimKbdControl::setLatency(kLatencyMs);
        applyOnce(kit, list->rowWidget(0));
        for (int i = 0; i < kRuns; ++i)
            runs.push_back(applyOnce(kit, list->rowWidget(0)));
    }
    KeyboardAction::instance()->stopWorker();
    const TimedRun *median = medianRun(runs, "bench_apply_profile", "an apply");
    if (!median)
        return 1;
    std::printf("apply_profile_ms: %lld\n", static_cast<long long>(median->ms));
    std::printf("apply_profile_floor_ms: %ld\n", median->floor.ms);
    std::printf("apply_profile_frames: %d\n", median->floor.frames);
    return 0;
}
