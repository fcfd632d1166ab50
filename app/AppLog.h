#pragma once

#include <QLoggingCategory>

// Log lines of the app library.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
// Lines written once per key or binding; off unless switched on
// (QT_LOGGING_RULES="tandry.app.keys.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcAppKeys)
