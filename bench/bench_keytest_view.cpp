// The key-depth test and the calibration as the user sees them: Tandry's
// main window, shown on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise, against the simulated keyboard (1 ms reply latency, its keys
// moving one at a time), each started by its button on the performance page.
// The names below are those of the X11 platform (`make bench` runs it on an
// Xvfb server); on another platform they carry its name after "_view", e.g.
// keytest_view_offscreen_cpu_percent.
//
//   keytest_view_hz               depth samples the page showed per second
//   keytest_view_cpu_percent      CPU of the whole program meanwhile (the
//                                 simulated keyboard's replies included, not
//                                 its frame log, which a real keyboard does
//                                 not keep on the host), in percent of one
//                                 core
//   calibration_view_hz           the same for the calibration sub-page
//   calibration_view_cpu_percent  (its keyboard view repaints every key)
//
// The window's read-out is not waited for: the layout rows, which map the
// samples to keys, are asked for here, as the window's own read-out does.

#include "KeyboardAction.h"
#include "MainWindow.h"
#include "PerformancePageWgt.h"
#include "ProgramStart.h"
#include "SignalObject.h"
#include "SimKbdControl.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>

#include <sys/resource.h>

namespace {

constexpr int kLatencyMs = 1;
constexpr int kWarmUpMs = 300;
constexpr int kRunMs = 5000;
constexpr int kWaitMs = 20000;

// Runs the event loop until done() holds or the time is up.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = kWaitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Each measured stretch in a frame of its own, so that a profiler can
// collect one alone, without the warm-up (valgrind --tool=callgrind
// --collect-atstart=no --toggle-collect='*measuredCalibration*').
Q_NEVER_INLINE void measuredKeyTest(int ms) { idle(ms); }
Q_NEVER_INLINE void measuredCalibration(int ms) { idle(ms); }

// User and system time of every thread of the process, in milliseconds.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Lines logged while the test runs; the program's own rules decide which.
int s_logLines = 0;

void countLine(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    ++s_logLines;
    if (type >= QtWarningMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_keytest_view: %s\n", what);
    return 1;
}

struct Run {
    double hz = 0;
    double cpuPercent = 0;
};

// Samples shown and the program's CPU over kRunMs, once the stream is under way.
Run measure(int &samples, void (*stretch)(int))
{
    idle(kWarmUpMs);
    samples = 0;
    s_logLines = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countLine);
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = processCpuMs();
    stretch(kRunMs);
    const double cpuMs = processCpuMs() - cpuBefore;
    const double elapsedMs = double(timer.elapsed());
    const int shown = samples;
    qInstallMessageHandler(previous);
    if (s_logLines > 0)
        std::fprintf(stderr, "bench_keytest_view: %d lines logged while the stream ran\n", s_logLines);
    return {1000.0 * shown / elapsedMs, 100.0 * cpuMs / elapsedMs};
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir work;
    if (!work.isValid())
        return fail("no temporary folder");
    // Settings and profiles of this run stay in its own folder.
    qputenv("XDG_DATA_HOME", work.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir::setCurrent(work.path());

    ProgramStart::enableHighDpiScaling();
    ProgramStart::skipOpenGlIntegration();
    QApplication app(argc, argv);
    if (!SimKbdControl::available())
        return fail("the simulated keyboard did not load");
    SimKbdControl::reset();
    SimKbdControl::setModel(0);
    SimKbdControl::setLatency(kLatencyMs);
    SimKbdControl::setLogLines(0);

    KeyboardAction *worker = KeyboardAction::instance();
    bool answered = false;
    bool rowsRead = false;
    QObject context;
    QObject::connect(worker, &KeyboardAction::sigKB2DeviceInfo, &context, [&] { answered = true; });
    QObject::connect(worker, &KeyboardAction::sigKB2OriginalKeyValueMap, &context, [&] { rowsRead = true; });

    ProgramStart::createUserFolder();
    ProgramStart::installFont();
    app.setStyleSheet(ProgramStart::styleSheet());
    auto *window = new MainWindow;
    window->fitToScreen();
    window->show();

    if (!waitUntil([&] { return answered; }))
        return fail("the keyboard did not answer");
    worker->queryLayoutRows(0, 1);
    worker->queryLayoutRows(2, 3);
    worker->queryLayoutRows(4, 5);
    if (!waitUntil([&] { return rowsRead && !worker->isInitializing(); }))
        return fail("the layout rows did not arrive");

    // The performance page, by the window's own page menu, then its test.
    const QList<QToolButton *> pages = window->findChildren<QToolButton *>(QStringLiteral("menuBtn"));
    auto *page = window->findChild<PerformancePageWgt *>();
    auto *keyTest = page ? page->findChild<QToolButton *>(QStringLiteral("keyTestBtn")) : nullptr;
    auto *calibration = page ? page->findChild<QToolButton *>(QStringLiteral("AdjustingBtn")) : nullptr;
    if (pages.size() < 2 || !keyTest || !calibration)
        return fail("no performance page or its buttons");
    pages.at(1)->click();

    int keyTestSamples = 0;
    int calibrationSamples = 0;
    QObject::connect(SignalObject::instance(), &SignalObject::sigUpdateAdjustingPageMMData2, &context,
                     [&] { ++keyTestSamples; });
    QObject::connect(SignalObject::instance(), &SignalObject::sigUpdateAdjustingPageMMData, &context,
                     [&] { ++calibrationSamples; });
    keyTest->click();
    const Run keyTestRun = measure(keyTestSamples, measuredKeyTest);
    keyTest->click();

    page->findChildren<QToolButton *>(QStringLiteral("PerformancePageMenuBtn")).at(2)->click();
    calibration->click();
    const Run calibrationRun = measure(calibrationSamples, measuredCalibration);
    calibration->click();

    window->close();
    delete window;
    worker->stopWorker();

    const QByteArray platform = QGuiApplication::platformName() == QLatin1String("xcb")
                                    ? QByteArray()
                                    : "_" + QGuiApplication::platformName().toLatin1();
    std::printf("keytest_view%s_hz: %.1f\n", platform.constData(), keyTestRun.hz);
    std::printf("keytest_view%s_cpu_percent: %.1f\n", platform.constData(), keyTestRun.cpuPercent);
    std::printf("calibration_view%s_hz: %.1f\n", platform.constData(), calibrationRun.hz);
    std::printf("calibration_view%s_cpu_percent: %.1f\n", platform.constData(), calibrationRun.cpuPercent);
    return keyTestRun.hz > 0 && calibrationRun.hz > 0 ? 0 : fail("no sample was shown");
}
