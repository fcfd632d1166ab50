/*
 * Decides at the first part that differs; equal versions are not newer.
 */
#include "VersionCompare.h"

#include "OnlineLog.h"

#include <QStringList>

#include <algorithm>

namespace {
int versionPart(const QStringList &parts, int i)
{
    return i < parts.size() ? parts.at(i).toInt(nullptr, 10) : 0;
}
} // namespace

bool compareVersion(const QString &a, const QString &b)
{
    qCDebug(lcOnline) << "版本号比较：" << a << b;
    const QStringList partsA = a.split(QLatin1Char('.'));
    const QStringList partsB = b.split(QLatin1Char('.'));
    // The longer version sets the count: "1.2" against "1.2.0" compares 0 with 0 and gives false,
    // "1.10" against "1.9" gives true.
    const int count = std::max(partsA.size(), partsB.size());
    for (int i = 0; i < count; ++i) {
        const int x = versionPart(partsA, i);
        const int y = versionPart(partsB, i);
        if (x != y)
            return x > y;
    }
    return false;
}
