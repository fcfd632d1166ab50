#pragma once

#include <QLoggingCategory>

// Key-assignment pages, macro files and the macro recorder. Debug lines
// (one per recorded key) are off unless the category is enabled.
Q_DECLARE_LOGGING_CATEGORY(lcKeyAssign)
