/*
 * Debug lines stay off by default; info and above are printed.
 */
#include "ShellLog.h"

Q_LOGGING_CATEGORY(lcShell, "tandry.shell", QtInfoMsg)
