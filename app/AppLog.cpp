/*
 * Defines the two log categories; debug lines are off by default.
 */
#include "AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "tandry.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAppKeys, "tandry.app.keys", QtInfoMsg)
