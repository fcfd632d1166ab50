/*
 * Defines both logging categories; debug lines are off by default.
 */
#include "OnlineLog.h"

Q_LOGGING_CATEGORY(lcOnline, "tandry.online", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOnlineData, "tandry.online.data", QtInfoMsg)
