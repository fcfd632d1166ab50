#pragma once

#include <QLoggingCategory>

// The start-up library's one category.
Q_DECLARE_LOGGING_CATEGORY(lcStart)
