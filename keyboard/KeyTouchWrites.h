#pragma once

#include "KB2Records.h"
#include "KeyInfo.h"

#include <QList>
#include <QMap>

// What a change of travel or rapid trigger hands on: per-key parameter
// writes for the keyboard and travel entries for the profile, collected over
// the keys of one handler and handed over once. Millimetres become whole
// micrometres through the shared conversion.
class KeyTouchWrites
{
public:
    // Key mode (parameter 8): the binding's code, the own-travel and the
    // rapid-trigger flag.
    static int keyMode(const KeyInfo &key, bool ownTravel, bool rapidTrigger);
    // The profile's entry of a key as it stands: rapid trigger, else a
    // travel of its own, else the global travel; its own distances.
    static KeyTouchEntry entryOf(const KeyInfo &key);

    void write(const KeyInfo &key, int param, int value);
    void writeKeyMode(const KeyInfo &key, bool ownTravel, bool rapidTrigger);
    // Parameter 4 (travel).
    void writeTravel(const KeyInfo &key);
    // Parameters 20 and 21 (rapid-trigger press and release distances).
    void writeDistances(const KeyInfo &key);
    void store(const KeyInfo &key);

    const QList<KeyParamCmd> &params() const { return m_params; }
    const QMap<int, KeyTouchEntry> &entries() const { return m_entries; }

private:
    QList<KeyParamCmd> m_params;
    QMap<int, KeyTouchEntry> m_entries;
};
