#pragma once

#include <QLoggingCategory>

// Log lines of the common popups and controls.
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)
