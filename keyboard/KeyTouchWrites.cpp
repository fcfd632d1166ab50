/*
 * Turns key records into two collections: parameter writes, listed in call order, and profile
 * entries, mapped by the key's own KeyType. Both take their lengths through umField(), so keyboard
 * and profile get the same numbers.
 */
#include "KeyTouchWrites.h"

#include "TravelUnits.h"

#include <algorithm>

namespace {

// Clamped before the cast, which would wrap: 70000 µm becomes 65535, not 4464.
uint16_t umField(double mm) { return uint16_t(std::clamp(mmToUm(mm), 0, 0xFFFF)); }

} // namespace

int KeyTouchWrites::keyMode(const KeyInfo &key, bool ownTravel, bool rapidTrigger)
{
    // Shifted by one, so a bindType of -1 gives code 0.
    int mode = (key.bindType + 1) & kKB2KeyModeBindMask;
    if (ownTravel)
        mode |= kKB2KeyModeOwnTravel;
    if (rapidTrigger)
        mode |= kKB2KeyModeRapidTrigger;
    return mode;
}

KeyTouchEntry KeyTouchWrites::entryOf(const KeyInfo &key)
{
    KeyTouchEntry entry;
    // Rapid trigger is tested first, since a key can have both flags set.
    entry.workMode = key.isQuickTouch    ? KeyTouchEntry::RapidTrigger
                     : key.isTouchDisSet ? KeyTouchEntry::OwnTravel
                                         : KeyTouchEntry::GlobalTravel;
    entry.travel = umField(key.keyTouchDis);
    entry.pressDistance = umField(key.quickTouchPressDis);
    entry.releaseDistance = umField(key.quickTouchUpDis);
    return entry;
}

void KeyTouchWrites::write(const KeyInfo &key, int param, int value)
{
    m_params.append({key.firstType, param, value});
}

void KeyTouchWrites::writeKeyMode(const KeyInfo &key, bool ownTravel, bool rapidTrigger)
{
    write(key, KB2ParamKeyMode, keyMode(key, ownTravel, rapidTrigger));
}

void KeyTouchWrites::writeTravel(const KeyInfo &key) { write(key, KB2ParamTravel, umField(key.keyTouchDis)); }

void KeyTouchWrites::writeDistances(const KeyInfo &key)
{
    write(key, KB2ParamRtPress, umField(key.quickTouchPressDis));
    write(key, KB2ParamRtRelease, umField(key.quickTouchUpDis));
}

// Storing a key again replaces its entry.
void KeyTouchWrites::store(const KeyInfo &key) { m_entries.insert(key.firstType, entryOf(key)); }
