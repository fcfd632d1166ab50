#pragma once

// What the benches that drive the main window against the simulated keyboard
// share: an offscreen application on the simulator's library, quiet logs,
// and the median of timed runs with the wire floor of each.

#include "ReadOutFloor.h"
#include "SimKbdControl.h"
#include "SimulatorFirst.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

struct TimedRun {
    qint64 ms = -1; // -1: did not finish
    ReadOutFloor floor;
};

inline void benchQuietMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

// The application, offscreen unless told otherwise, once the simulated
// keyboard stands in for hidapi; null (and said) when it did not load.
inline std::unique_ptr<QApplication> startBenchApplication(int &argc, char **argv, const char *name)
{
    runWithSimulatorFirst(argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QApplication>(argc, argv);
    if (!SimKbdControl::available()) {
        std::fprintf(stderr, "%s: the simulated keyboard did not load\n", name);
        return nullptr;
    }
    qInstallMessageHandler(benchQuietMessages);
    return app;
}

// The run of median time; null (and said) when a run did not finish.
inline const TimedRun *medianRun(std::vector<TimedRun> &runs, const char *name, const char *what)
{
    for (const TimedRun &run : runs) {
        if (run.ms < 0) {
            std::fprintf(stderr, "%s: %s did not finish\n", name, what);
            return nullptr;
        }
    }
    if (runs.empty())
        return nullptr;
    std::sort(runs.begin(), runs.end(), [](const TimedRun &a, const TimedRun &b) { return a.ms < b.ms; });
    return &runs[runs.size() / 2];
}
