#pragma once

#include <QJsonObject>
#include <QVariant>

// The "AdvancedKey" entry of a profile for one binding record.
class AdvancedKeyEntry
{
public:
    // False when the variant holds none of the eight binding records.
    static bool fromRecord(const QVariant &record, int &key, QJsonObject &entry);
};
