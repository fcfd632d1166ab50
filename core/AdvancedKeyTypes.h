#pragma once

#include "BindInfo.h"

#include <QColor>
#include <QString>
#include <QVector>

// What every layer may know of an advanced-key type, one row per type: the
// names it goes by, the colour of its badge, the keyboard's key-mode number
// and the record that carries it. The code of each type stands in the tables
// above: the record's place in a key and its profile entry (app/), its set
// window and list row (keyassign/).
// The keyboard's key-mode number of a binding type: the low nibble of a key's
// mode parameter.
constexpr int keyModeOf(BindKeyType type) { return int(type) + 1; }

struct AdvancedKeyType {
    BindKeyType type;
    // The type's short name, as the advanced-key list's badge shows it.
    const char *name;
    // The badge drawn on a key of the keyboard picture (MACRO is "MR").
    const char *keyBadge;
    // "bindItem" of a profile's "AdvancedKey" entry.
    const char *profileItem;
    QRgb colour;
    // The record type (a metatype id) that carries a binding of this type.
    int (*recordType)();
    // A pair binds a partner key too, whose record points back (SOCD, RS).
    bool isPair;

    int keyMode() const { return keyModeOf(type); }
    QColor badgeColour() const { return QColor::fromRgb(colour); }
};

namespace AdvancedKeyTypes {

// Every type, ascending by BindKeyType.
const QVector<AdvancedKeyType> &all();
// The row of a type; null for BindNone and numbers without a type.
const AdvancedKeyType *of(int bindType);
// The row named by a profile's "bindItem" (exact, case-sensitive); null for
// any other text.
const AdvancedKeyType *ofProfileItem(const QString &bindItem);
// The row whose record a QVariant holds (by its user type); null otherwise.
const AdvancedKeyType *ofRecord(int userType);
// The row of a key-mode number (its low nibble); null for 0 and unused
// numbers.
const AdvancedKeyType *ofKeyMode(int keyMode);

} // namespace AdvancedKeyTypes
