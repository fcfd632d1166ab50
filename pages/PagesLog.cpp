/*
 * Defines the pages' log category, enabled by default from info level up.
 */
#include "PagesLog.h"

Q_LOGGING_CATEGORY(lcPages, "tandry.pages", QtInfoMsg)
