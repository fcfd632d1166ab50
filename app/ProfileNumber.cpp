/*
 * Turns one profile section value into an int within the caller's bounds, logging a present value
 * that it rejects or limits.
 */
#include "ProfileNumber.h"

#include "AppLog.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

int ProfileNumber::micrometres(const QVariantHash &section, const QString &key, int current, int lowest,
                               int highest)
{
    const QVariant value = section.value(key);
    bool ok = false;
    const double number = value.toDouble(&ok);
    const bool numeric = value.userType() == QMetaType::Double || value.userType() == QMetaType::Int
                         || value.userType() == QMetaType::LongLong || value.userType() == QMetaType::UInt
                         || value.userType() == QMetaType::ULongLong;
    if (!value.isValid() || !numeric || !ok || !std::isfinite(number)) {
        if (value.isValid())
            qCWarning(lcApp) << "profile value" << key << "is no number:" << value << "- kept" << current;
        // The fallback is limited too, as current may lie out of range; lowest must not exceed
        // highest.
        return std::clamp(current, lowest, highest);
    }
    const double limited = std::clamp(number, double(lowest), double(highest));
    if (limited != number)
        qCWarning(lcApp) << "profile value" << key << number << "limited to" << limited;
    // Already limited to int bounds, so rounding cannot overflow; halves go away from zero, 1200.5
    // to 1201.
    return int(std::lround(limited));
}
