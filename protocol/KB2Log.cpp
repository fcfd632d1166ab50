/*
 * Defines the three logging categories, each enabled from info level up.
 */
#include "KB2Log.h"

Q_LOGGING_CATEGORY(lcKB2, "tandry.protocol", QtInfoMsg)
Q_LOGGING_CATEGORY(lcKB2Frames, "tandry.protocol.frames", QtInfoMsg)
Q_LOGGING_CATEGORY(lcKB2Firmware, "tandry.protocol.firmware", QtInfoMsg)
