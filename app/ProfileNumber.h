#pragma once

#include <QString>
#include <QVariantHash>

// Numbers read from a profile section, which is outside input: a value may
// be missing, of another type or out of range.
class ProfileNumber
{
public:
    // The number in micrometres, or `current` when the section lacks it or
    // holds something else; limited to lowest..highest.
    static int micrometres(const QVariantHash &section, const QString &key, int current, int lowest,
                           int highest);
};
