#pragma once

#include <QLoggingCategory>

// The main window's own lines ("tandry.shell.window").
Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)
