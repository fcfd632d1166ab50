#pragma once

#include "KeyInfo.h"

struct KeyTouchEntry;

// The changes a key's record goes through, the same whether the record sits
// in a key-state table or in a key button of its own: travel against the
// global travel, the key assigned on its layer, and its advanced binding.
class KeyRecord
{
public:
    // The key's own travel; a travel of its own when it differs from the
    // global travel in whole micrometres (single-precision noise is none).
    static void setTouchDis(KeyInfo &key, double mm);
    // The same against a global travel about to hold (a profile's).
    static void setTouchDis(KeyInfo &key, double mm, double globalMm);
    // A travel of its own whatever its value: the keyboard said so, and its
    // real travel may follow later.
    static void markOwnTouchDis(KeyInfo &key, double mm);
    // Back to the global travel; own travel and rapid trigger off.
    static void resetTouchDis(KeyInfo &key);
    // The same for a global travel about to hold.
    static void followGlobalTouchDis(KeyInfo &key, double globalMm);
    // The travel, rapid trigger and distances the keyboard holds for the
    // key, by its report.
    static void takeKeyboardTouch(KeyInfo &key, const KeyTouchEntry &held);
    // The travel, rapid trigger and distances of `from`.
    static void copyTouch(KeyInfo &key, const KeyInfo &from);
    // Assigned KeyType and its label (empty for a number without one).
    static void assign(KeyInfo &key, int keyType);
    // The key's own KeyType again.
    static void resetAssignment(KeyInfo &key);
    // Whether a key of this Fn layer may carry this KeyType: layer n cannot
    // carry the keys that switch to layers 1..n.
    static bool layerMayHold(int layer, int keyType);
};
