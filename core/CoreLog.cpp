/*
 * Defines the core log category, with debug lines off by default.
 */
#include "CoreLog.h"

Q_LOGGING_CATEGORY(lcCore, "tandry.core", QtInfoMsg)
