/*
 * Changes KeyInfo records in place, keeping the travel value in step with the own-travel and
 * rapid-trigger flags. The shorter overloads read the global travel and pass it on, and
 * takeKeyboardTouch() starts from a reset, then adds what the report holds.
 */
#include "KeyRecord.h"

#include "KB2Records.h"
#include "KeyType.h"
#include "SessionState.h"
#include "TravelUnits.h"

void KeyRecord::setTouchDis(KeyInfo &key, double mm) { setTouchDis(key, mm, getGlobalTouchDis()); }

void KeyRecord::setTouchDis(KeyInfo &key, double mm, double globalMm)
{
    key.keyTouchDis = mm;
    // Worked out afresh on each call, so setting a key to the global value clears its flag again.
    key.isTouchDisSet = mmToUm(mm) != mmToUm(globalMm);
}

void KeyRecord::markOwnTouchDis(KeyInfo &key, double mm)
{
    key.keyTouchDis = mm;
    key.isTouchDisSet = true;
}

void KeyRecord::resetTouchDis(KeyInfo &key) { followGlobalTouchDis(key, getGlobalTouchDis()); }

void KeyRecord::followGlobalTouchDis(KeyInfo &key, double globalMm)
{
    // The two rapid-trigger distances keep their values.
    key.keyTouchDis = globalMm;
    key.isTouchDisSet = false;
    key.isQuickTouch = false;
}

void KeyRecord::takeKeyboardTouch(KeyInfo &key, const KeyTouchEntry &held)
{
    // As a read-out shows it: a travel of its own only where it differs.
    resetTouchDis(key);
    if (held.workMode == KeyTouchEntry::GlobalTravel)
        return;
    setTouchDis(key, umToMm(clampToTravelRange(held.travel)));
    if (held.workMode != KeyTouchEntry::RapidTrigger)
        return;
    // Independent of isTouchDisSet, which stays false when the reported travel equals the global
    // one.
    key.isQuickTouch = true;
    key.quickTouchPressDis = umToMm(clampToDistanceRange(held.pressDistance));
    key.quickTouchUpDis = umToMm(clampToDistanceRange(held.releaseDistance));
}

void KeyRecord::copyTouch(KeyInfo &key, const KeyInfo &from)
{
    key.keyTouchDis = from.keyTouchDis;
    key.isTouchDisSet = from.isTouchDisSet;
    key.isQuickTouch = from.isQuickTouch;
    key.quickTouchPressDis = from.quickTouchPressDis;
    key.quickTouchUpDis = from.quickTouchUpDis;
}

void KeyRecord::assign(KeyInfo &key, int keyType)
{
    key.keyType = keyType;
    key.keyName = getKeyName(keyType);
}

void KeyRecord::resetAssignment(KeyInfo &key) { assign(key, key.firstType); }

bool KeyRecord::layerMayHold(int layer, int keyType)
{
    if (layer < 1 || layer > 3)
        return true;
    // On layer 2, KeyFn1 and KeyFn1 + 1 are refused, while KeyFn1 + 2 passes.
    return keyType < KeyFn1 || keyType >= KeyFn1 + layer;
}
