#pragma once

#include <QLoggingCategory>

// Log lines of the core library.
Q_DECLARE_LOGGING_CATEGORY(lcCore)
