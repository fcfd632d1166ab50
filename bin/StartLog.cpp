/*
 * Defines the start-up log category, with debug messages off by default.
 */
#include "StartLog.h"

Q_LOGGING_CATEGORY(lcStart, "tandry.start", QtInfoMsg)
