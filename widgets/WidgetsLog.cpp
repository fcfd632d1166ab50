/*
 * Defines the widgets' logging category, with debug messages off by default.
 */
#include "WidgetsLog.h"

Q_LOGGING_CATEGORY(lcWidgets, "tandry.widgets", QtInfoMsg)
