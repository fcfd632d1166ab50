#pragma once

#include "Downloader.h"

#include <QCoreApplication>

#include <functional>

// Times, limits and the quit action of the Update window; the defaults are
// the program's, tests pass shorter ones and their own quit.
struct UpdateOptions {
    int dotIntervalMs = 1000;
    // The new program must still run this long before it is kept (its
    // backup dropped) and Update quits.
    int proofMs = 3000;
    // Ending Tandry: SIGTERM, SIGKILL after the grace time, gone by the wait.
    int closeGraceMs = 5000;
    int closeWaitMs = 30000;
    int transferTimeoutMs = Downloader::DefaultTransferTimeoutMs;
    // Several times today's program: anything larger is not a release.
    qint64 maxProgramBytes = qint64(256) * 1024 * 1024;
    std::function<void()> quit = [] { QCoreApplication::quit(); };
};
