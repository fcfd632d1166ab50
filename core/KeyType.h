#pragma once

#include <QMap>
#include <QString>

// Identity of a key position or of a function a key can carry. Records,
// maps and profiles store it as a plain int; a few hub signals carry it by
// this type name. Numbers 104..109, 111 and 136 are unassigned.
enum KeyType : int {
    KeyNone = -1, // no key: an empty slot, nothing chosen
    KeyEsc = 0,
    KeyFn = 81,
    KeyKnob = 110,
    KeyFn1 = 137, // the Fn layer keys: Fn1, Fn2, Fn3 follow one another
    KeyFn2 = 138,
    KeyFn3 = 139,
    KeyNothing = 148, // the "do nothing" function; shares its label with KeyNone
    KeyReset = 152,
    KeyTypeLast = 168
};

// Number -> label, ascending by number. Empty until initKeyNameMap() runs,
// read-only afterwards.
extern QMap<int, QString> g_keyNameMap;

void initKeyNameMap();
void fillKeyNameMap();

// Label of a number; empty for a number without one.
QString getKeyName(int keyType);

// First number (ascending from -1) whose label equals the text exactly;
// 0 (Esc) when none does.
int getKeyType(const QString &keyName);
