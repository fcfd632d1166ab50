#pragma once

#include <QLoggingCategory>

// Log lines of the shell library: the main window, the settings window, the
// profile list, the device watcher and the single-instance lock.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
