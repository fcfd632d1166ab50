// Tandry's start, measured from outside as a user sees it:
//
//   startup_ms      from starting the process to the main window's first
//                   paint (exec, loading, single-instance lock, font, style
//                   sheet, the window with the stored model's views);
//                   median of 5 starts after one to warm the file cache
//   startup_rss_mb  resident memory at that paint, in the same start
//
// Each start runs in a fresh folder with a keyboard model stored (the
// 99-key model), against the simulated keyboard, on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise. Tandry reports the paint itself
// (TANDRY_REPORT_FIRST_PAINT) and quits.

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

struct Start {
    qint64 ms = -1;
    double rssMb = -1;
};

bool prepareFolder(const QString &folder)
{
    const QString programDir = QStringLiteral(TANDRY_PROGRAM_DIR);
    QFile config(QDir(folder).filePath(QStringLiteral("sysConfig.ini")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write("[Kestrov]\nlanguage=Chinese\nkeyboardModel=3\n");
    config.close();
    return QDir(folder).mkpath(QStringLiteral("images"))
           && QFile::copy(programDir + QStringLiteral("/images/logo.png"),
                          QDir(folder).filePath(QStringLiteral("images/logo.png")));
}

Start startOnce()
{
    QTemporaryDir work;
    QTemporaryDir runtime;
    if (!work.isValid() || !runtime.isValid() || !prepareFolder(work.path()))
        return {};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), work.path());
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(TANDRY_SIMKBD_DIR));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
    env.insert(QStringLiteral("TANDRY_REPORT_FIRST_PAINT"), QStringLiteral("1"));

    QProcess tandry;
    tandry.setProcessEnvironment(env);
    tandry.setWorkingDirectory(work.path());
    tandry.setProcessChannelMode(QProcess::SeparateChannels);
    tandry.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer timer;
    timer.start();
    tandry.start(QStringLiteral(TANDRY_PROGRAM), QStringList());
    const QRegularExpression report(QStringLiteral("tandry-first-paint rss_kb=(\\d+)"));
    QString out;
    Start start;
    while (tandry.waitForReadyRead(30000)) {
        out += QString::fromLatin1(tandry.readAllStandardOutput());
        const QRegularExpressionMatch match = report.match(out);
        if (match.hasMatch()) {
            start.ms = timer.elapsed();
            start.rssMb = match.captured(1).toDouble() / 1024.0;
            break;
        }
    }
    if (!tandry.waitForFinished(10000))
        tandry.kill();
    return start;
}

} // namespace

int main()
{
    startOnce();
    std::vector<Start> starts;
    for (int run = 0; run < kRuns; ++run) {
        const Start start = startOnce();
        if (start.ms < 0) {
            std::fprintf(stderr, "bench_startup: Tandry did not report its first paint\n");
            return 1;
        }
        starts.push_back(start);
    }
    std::sort(starts.begin(), starts.end(), [](const Start &a, const Start &b) { return a.ms < b.ms; });
    const Start &median = starts[kRuns / 2];
    std::printf("startup_ms: %lld\n", static_cast<long long>(median.ms));
    std::printf("startup_rss_mb: %.1f\n", median.rssMb);
    return 0;
}
