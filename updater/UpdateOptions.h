#pragma once

#include "Downloader.h"

#include <QCoreApplication>

#include <functional>

// Times and the quit action of the Update window; the defaults are the
// program's, tests pass shorter ones and their own quit.
struct UpdateOptions {
    int dotIntervalMs = 1000;
    int quitDelayMs = 3000;
    // Ending Tandry: SIGTERM, SIGKILL after the grace time, gone by the wait.
    int closeGraceMs = 5000;
    int closeWaitMs = 30000;
    int transferTimeoutMs = Downloader::DefaultTransferTimeoutMs;
    std::function<void()> quit = [] { QCoreApplication::quit(); };
};
