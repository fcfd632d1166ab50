#pragma once

#include <QString>

// True when dotted version `a` is newer than `b`: parts compared in order as
// decimal integers, a missing or non-numeric part counting as 0.
bool compareVersion(const QString &a, const QString &b);
