#pragma once

#include <QLoggingCategory>

// Log lines of the performance and lighting pages and their widgets; debug
// lines (one per depth sample) are off unless the rules turn them on.
Q_DECLARE_LOGGING_CATEGORY(lcPages)
