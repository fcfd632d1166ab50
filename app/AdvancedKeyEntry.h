#pragma once

#include <QJsonObject>
#include <QVariant>
#include <QVariantMap>

// The "AdvancedKey" entry of a profile for one binding record, both ways.
// "bindItem" names the type (AdvancedKeyTypes); the other fields are the
// type's own.
class AdvancedKeyEntry
{
public:
    // False when the variant holds none of the binding records.
    static bool fromRecord(const QVariant &record, int &key, QJsonObject &entry);
    // The record of key `key` that the entry describes: missing numbers read
    // 0, missing lists empty. A MACRO record carries its name only, its steps
    // live in the macro's own file. False for a "bindItem" that names no type.
    static bool toRecord(const QVariantMap &entry, int key, QVariant &record);
};
