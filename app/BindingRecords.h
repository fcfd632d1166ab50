#pragma once

#include "BindInfo.h"
#include "KeyInfo.h"

#include <QList>
#include <QMap>
#include <QVariant>

class KB2ActionData;

// The code side of each advanced-key type (core's AdvancedKeyTypes holds its
// values): where its record sits in a KeyInfo, how it goes to the keyboard
// and how the keyboard's read-back lists it. One row per type; records travel
// in QVariants and are told apart by their type.
namespace BindingRecords {

// The record of the key's binding (of `bindType` when given); an invalid
// QVariant for a key without binding.
QVariant recordOf(const KeyInfo &key);
QVariant recordOf(const KeyInfo &key, int bindType);
// Puts the record into its field of `key` and, unless told otherwise, makes
// its type the key's bindType. False for a QVariant that holds no record.
bool setRecord(KeyInfo &key, const QVariant &record, bool setBindType = true);
// The key's binding record back to its default; bindType := BindNone.
void clearBinding(KeyInfo &key);
// The key takes the binding of `from`: its bindType and that record.
void takeBinding(KeyInfo &key, const KeyInfo &from);
// The record's own key; -1 for a QVariant that holds no record.
int keyOf(const QVariant &record);

// A pair binding (SOCD, RS): the key its record stands for and the partner
// it names; -1 for a key without a pair binding.
int pairKeyOf(const KeyInfo &key);
int partnerOf(const KeyInfo &key);
// `key` bound as the `type` pair of `keyId` and `partner`; bindType := type.
// Nothing for a type that is no pair.
void setPair(KeyInfo &key, int type, int keyId, int partner);

// Hands the record to the device data model's setter of its type; false for
// a QVariant that holds no record.
bool send(KB2ActionData &device, const QVariant &record);

// A map the keyboard's read-back publishes (key id -> record of one type):
// its type and its records by key id. False for any other QVariant.
bool readBack(const QVariant &map, BindKeyType &type, QMap<int, QVariant> &records);

} // namespace BindingRecords
