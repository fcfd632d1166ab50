#pragma once

#include <QLoggingCategory>

// Log lines of the online library: downloads, the update server, the
// firmware check.
Q_DECLARE_LOGGING_CATEGORY(lcOnline)
// One line per received block; off unless switched on
// (QT_LOGGING_RULES="tandry.online.data.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcOnlineData)
