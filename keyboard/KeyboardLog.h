#pragma once

#include <QLoggingCategory>

// The keyboard view's log: what the view does ("tandry.keyboard"), and the
// lines written for every key ("tandry.keyboard.keys", off by default).
Q_DECLARE_LOGGING_CATEGORY(lcKeyboard)
Q_DECLARE_LOGGING_CATEGORY(lcKeyboardKeys)
