// Tandry's start, measured from outside as a user sees it: from starting the
// process (exec, loading, single-instance lock, font, style sheet, the window
// with the stored model's views) to what it shows, and the resident memory
// then. Each figure is the median of 5 starts after one to warm the file
// cache; resident memory is that of the median start.
//
// On the X11 platform, when $DISPLAY names a server (`make bench` starts an
// Xvfb of 1920 x 1080 for it):
//
//   startup_x11_ms            to the main window's first paint, no keyboard
//   startup_x11_rss_mb        resident memory at that paint
//   startup_x11_kb_ms         to the first paint with the simulated keyboard
//                             plugged in (replies 1 ms late)
//   readout_shown_x11_ms      to the first paint after its read-out ended
//   readout_x11_rss_mb        resident memory at that paint
//
// On the offscreen platform, with the simulated keyboard plugged in:
//
//   startup_offscreen_ms, startup_offscreen_rss_mb
//
// Each start runs in a fresh folder with the keyboard's model stored (the
// 99-key model), as after an earlier session with the same keyboard.
// Tandry reports its paints itself (TANDRY_REPORT_FIRST_PAINT,
// TANDRY_REPORT_READOUT) and quits.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr int kStoredModel = 3;
constexpr int kLatencyMs = 1;
constexpr int kReportWaitMs = 30000;

enum class Platform { Offscreen, X11 };
enum class Keyboard { None, Plugged };

// Times from the process start, -1 where not reached.
struct Start {
    qint64 firstPaintMs = -1;
    double firstPaintRssMb = -1;
    qint64 readOutMs = -1;
    double readOutRssMb = -1;
};

bool prepareFolder(const QString &folder)
{
    const QString programDir = QStringLiteral(TANDRY_PROGRAM_DIR);
    QFile config(QDir(folder).filePath(QStringLiteral("sysConfig.ini")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(QStringLiteral("[Kestrov]\nlanguage=Chinese\nkeyboardModel=%1\n").arg(kStoredModel).toLatin1());
    config.close();
    return QDir(folder).mkpath(QStringLiteral("images"))
           && QFile::copy(programDir + QStringLiteral("/images/logo.png"),
                          QDir(folder).filePath(QStringLiteral("images/logo.png")));
}

QProcessEnvironment environment(Platform platform, Keyboard keyboard, bool readOut, const QString &work,
                                const QString &runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               platform == Platform::X11 ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_DATA_HOME"), work);
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(TANDRY_SIMKBD_DIR));
    env.insert(QStringLiteral("SIMKBD_MODEL"), QString::number(kStoredModel));
    env.insert(QStringLiteral("SIMKBD_LATENCY_MS"), QString::number(kLatencyMs));
    if (keyboard == Keyboard::None)
        env.insert(QStringLiteral("SIMKBD_UNPLUGGED"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
    env.insert(readOut ? QStringLiteral("TANDRY_REPORT_READOUT") : QStringLiteral("TANDRY_REPORT_FIRST_PAINT"),
               QStringLiteral("1"));
    return env;
}

Start startOnce(Platform platform, Keyboard keyboard, bool readOut)
{
    QTemporaryDir work;
    QTemporaryDir runtime;
    if (!work.isValid() || !runtime.isValid() || !prepareFolder(work.path()))
        return {};

    QProcess tandry;
    tandry.setProcessEnvironment(environment(platform, keyboard, readOut, work.path(), runtime.path()));
    tandry.setWorkingDirectory(work.path());
    tandry.setProcessChannelMode(QProcess::SeparateChannels);
    tandry.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer timer;
    timer.start();
    tandry.start(QStringLiteral(TANDRY_PROGRAM), QStringList());
    const QRegularExpression firstPaint(QStringLiteral("tandry-first-paint rss_kb=(\\d+)"));
    const QRegularExpression readOutShown(QStringLiteral("tandry-readout-shown rss_kb=(\\d+)"));
    QString out;
    Start start;
    while ((start.firstPaintMs < 0 || (readOut && start.readOutMs < 0)) && tandry.waitForReadyRead(kReportWaitMs)) {
        out += QString::fromLatin1(tandry.readAllStandardOutput());
        const qint64 now = timer.elapsed();
        const QRegularExpressionMatch painted = firstPaint.match(out);
        if (painted.hasMatch() && start.firstPaintMs < 0) {
            start.firstPaintMs = now;
            start.firstPaintRssMb = painted.captured(1).toDouble() / 1024.0;
        }
        const QRegularExpressionMatch shown = readOutShown.match(out);
        if (shown.hasMatch() && start.readOutMs < 0) {
            start.readOutMs = now;
            start.readOutRssMb = shown.captured(1).toDouble() / 1024.0;
        }
    }
    if (!tandry.waitForFinished(10000))
        tandry.kill();
    return start;
}

// The median of kRuns starts by the chosen time; false (and said) when a
// start did not report.
bool medianStart(Platform platform, Keyboard keyboard, bool readOut, Start &median)
{
    startOnce(platform, keyboard, readOut);
    std::vector<Start> starts;
    for (int run = 0; run < kRuns; ++run) {
        const Start start = startOnce(platform, keyboard, readOut);
        if (start.firstPaintMs < 0 || (readOut && start.readOutMs < 0)) {
            std::fprintf(stderr, "bench_startup: Tandry did not report %s\n",
                         start.firstPaintMs < 0 ? "its first paint" : "the read-out shown");
            return false;
        }
        starts.push_back(start);
    }
    const auto key = [readOut](const Start &s) { return readOut ? s.readOutMs : s.firstPaintMs; };
    std::sort(starts.begin(), starts.end(), [&](const Start &a, const Start &b) { return key(a) < key(b); });
    median = starts[kRuns / 2];
    if (readOut) {
        // The first paint of those starts, on its own median.
        std::sort(starts.begin(), starts.end(),
                  [](const Start &a, const Start &b) { return a.firstPaintMs < b.firstPaintMs; });
        median.firstPaintMs = starts[kRuns / 2].firstPaintMs;
    }
    return true;
}

} // namespace

int main()
{
    Start offscreen;
    if (!medianStart(Platform::Offscreen, Keyboard::Plugged, false, offscreen))
        return 1;
    std::printf("startup_offscreen_ms: %lld\n", static_cast<long long>(offscreen.firstPaintMs));
    std::printf("startup_offscreen_rss_mb: %.1f\n", offscreen.firstPaintRssMb);

    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_startup: no $DISPLAY: the X11 figures are left out\n");
        return 0;
    }
    Start bare;
    Start withKeyboard;
    if (!medianStart(Platform::X11, Keyboard::None, false, bare)
        || !medianStart(Platform::X11, Keyboard::Plugged, true, withKeyboard))
        return 1;
    std::printf("startup_x11_ms: %lld\n", static_cast<long long>(bare.firstPaintMs));
    std::printf("startup_x11_rss_mb: %.1f\n", bare.firstPaintRssMb);
    std::printf("startup_x11_kb_ms: %lld\n", static_cast<long long>(withKeyboard.firstPaintMs));
    std::printf("readout_shown_x11_ms: %lld\n", static_cast<long long>(withKeyboard.readOutMs));
    std::printf("readout_x11_rss_mb: %.1f\n", withKeyboard.readOutRssMb);
    return 0;
}
