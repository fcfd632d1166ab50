/*
 * Defines the two categories; debug lines stay off by default.
 */
#include "KeyboardLog.h"

Q_LOGGING_CATEGORY(lcKeyboard, "tandry.keyboard", QtInfoMsg)
Q_LOGGING_CATEGORY(lcKeyboardKeys, "tandry.keyboard.keys", QtInfoMsg)
