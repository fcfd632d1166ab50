// Record setters of KB2ActionData: screen values in, device records out.
// Each setter builds its records under the model's lock and commits them
// after releasing it.

#include "KB2ActionData.h"

#include "AdvancedKeyTypes.h"
#include "KB2KeyTables.h"
#include "KB2Log.h"
#include "KB2Request.h"
#include "KeyType.h"
#include "TravelUnits.h"

#include <QDebug>
#include <mutex>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t kMacroKeyMode = keyModeOf(BindMACRO);
constexpr uint8_t kFnKeyIndex = 0xE8;
constexpr uint8_t kFnKeyColourIndex = 1;
constexpr int kColourUploadEnd = 254;
// Actions of one macro number: base = number * 256, and the step count is a
// byte parameter.
constexpr int kMaxMacroActions = 255;
constexpr int kStaticColours = 7;

// Values that do not fit their field are clamped, never cut.
uint8_t toByte(int v) { return uint8_t(std::clamp(v, 0, 0xFF)); }

uint16_t toU16(long long v) { return uint16_t(std::clamp<long long>(v, 0, 0xFFFF)); }

// Milliseconds to units of 10 ms, rounded up.
uint8_t toTimeUnits(int ms)
{
    // Widened before the addition so that a delay near the int maximum can't overflow. 25 ms gives
    // (25 + 9) / 10 = 3 units, 2550 ms gives 255, and longer delays stay at 255; a negative delay
    // ends as 0.
    return uint8_t(std::clamp<long long>((static_cast<long long>(ms) + 9) / 10, 0, 0xFF));
}

// `bit` is a mask, not a bit position, and the other bits of the bitmap keep their value.
void setBit(uint8_t &bitmap, uint8_t bit, bool on)
{
    bitmap = on ? uint8_t(bitmap | bit) : uint8_t(bitmap & ~bit);
}

// The colour records address this one key by index 1 instead of its usual index 0xE8; every other
// index passes unchanged.
uint8_t colourKeyIndex(uint8_t index) { return index == kFnKeyIndex ? kFnKeyColourIndex : index; }

// Per-key parameters that are a travel.
bool isTravelParam(int param)
{
    switch (param) {
    case KB2ParamTravel:
    case KB2ParamTravel1:
    case KB2ParamTravel2:
    case KB2ParamTravel3: return true;
    default: return false;
    }
}

bool isDistanceParam(int param) { return param == KB2ParamRtPress || param == KB2ParamRtRelease; }

// A per-key value within the range of its parameter.
uint16_t keyParamValue(const KB2TravelLimits &limits, int param, int value)
{
    // Travels and rapid-trigger distances have separate limits, so the kind of parameter is
    // settled first. What is neither, such as a key mode or a macro number, is only kept within 16
    // bits.
    if (isTravelParam(param))
        return limits.clamp(value);
    if (isDistanceParam(param))
        return limits.clampDistance(value);
    return toU16(value);
}

// Per-key parameter entries, 14 to a record; a record goes out once full.
class KeyRecordBatch
{
public:
    // The list is held by reference and must outlive the batch. There is no destructor that
    // flushes, so a caller has to end with finish() or the last partial record is lost.
    explicit KeyRecordBatch(QList<QVariant> &out)
        : m_out(out)
    {
        // Entries that are never added must read as unused, so the record is reset here and again
        // after each flush.
        m_record.fillUnused();
    }

    void add(uint8_t key, uint8_t param, uint16_t value)
    {
        const auto i = size_t(m_count);
        m_record.key[i] = key;
        m_record.param[i] = param;
        m_record.value[i] = value;
        // Flushing as soon as the record is full keeps m_count below the entry count, so the next
        // add() has a slot to write to. Fifteen entries give one full record, and a second one
        // with a single entry after finish().
        if (++m_count == STU_BoardFromKey::kEntries)
            flush();
    }

    // Sends a last partial record.
    void finish()
    {
        // An empty batch, or one whose last record was just flushed, adds no record, so callers
        // may finish without counting their entries.
        if (m_count > 0)
            flush();
    }

private:
    void flush()
    {
        // The variant takes its own copy, which lets the same member be reset and filled again.
        m_out.append(QVariant::fromValue(m_record));
        m_record.fillUnused();
        m_count = 0;
    }

    QList<QVariant> &m_out;
    STU_BoardFromKey m_record;
    int m_count = 0;
};

// SOCD and RS bind both keys of a pair with one record.
bool bindBothWays(KB2KeyPairs &record, uint8_t partner)
{
    // Needs key[0] to be set already, which commitBinding does before it calls the fill. With key
    // index 10 and partner 20 the record holds 10 bound to 20 and 20 bound to 10. Returns true so
    // that it can serve directly as the result of a fill.
    record.pairKey[0] = partner;
    record.key[1] = partner;
    record.pairKey[1] = record.key[0];
    return true;
}

} // namespace

// --- Model bookkeeping of what was written -------------------------------------

void KB2ActionData::mirrorKeyParam(int keyId, int param, uint16_t value)
{
    // Keeps the layout planes in step with our own writes, so a rebuild
    // before the next full read-out and the macro numbering see them.
    const uint16_t keyValue = lenientKeyValue(keyId);
    if (param == KB2ParamKeyMode) {
        // The work mode the key now has, whether or not the echo arrives:
        // a key whose echo was lost must still leave rapid trigger when a
        // later selection leaves it out. A whole key mode without flags
        // (a binding written or cleared) ends rapid trigger too.
        addBoardKeyTouchLocked(keyValue, kb2_work_mode_of_key_mode(value));
        // The flags now live in the touch map's work mode, so the plane keeps the binding alone:
        // rapid trigger (0x20) over binding 6 is stored as 6. Masking before the call above would
        // lose the flag.
        value &= kKB2KeyModeBindMask;
    }
    const int cell = cellOfKey(keyValue);
    if (cell < 0)
        return;
    m_boardLayout.setValue(param, cell, value);
}

// The caller holds m_dataMutex. A key without a cell in the matrix gives 0, the same as a key with
// no binding.
uint8_t KB2ActionData::bindingNibble(int keyId) const
{
    const int cell = cellOfKey(lenientKeyValue(keyId));
    return cell < 0 ? 0 : uint8_t(m_boardLayout.keyMode[size_t(cell)] & kKB2KeyModeBindMask);
}

// Returns the macro number the key in this cell already has, else the lowest one that no other key
// uses, or -1 when all are taken. With numbers 0 and 2 in use a new macro gets 1. It relies on the
// mirrored planes, so they have to include writes not answered yet.
int KB2ActionData::macroNumberFor(int cell) const
{
    const auto numberAt = [this](int c) {
        // The base plane may still hold a value for a key that has left macro mode; only the mode
        // decides whether its number counts as used.
        if ((m_boardLayout.keyMode[size_t(c)] & kKB2KeyModeBindMask) != kMacroKeyMode)
            return -1;
        // The base is the number times 256, so 512 stands for macro 2. A number outside the
        // keyboard's slots counts as none, which also keeps the index into `used` in range.
        const int number = m_boardLayout.macroBase[size_t(c)] >> 8;
        return number < kMacroSlots ? number : -1;
    };
    if (cell >= 0 && numberAt(cell) >= 0)
        return numberAt(cell);
    std::array<bool, kMacroSlots> used{};
    for (int c = 0; c < kKB2Cells; ++c) {
        const int number = c == cell ? -1 : numberAt(c);
        if (number >= 0)
            used[size_t(number)] = true;
    }
    const auto freeSlot = std::find(used.begin(), used.end(), false);
    return freeSlot == used.end() ? -1 : int(freeSlot - used.begin());
}

// --- Per-key parameters and layers ----------------------------------------------

void KB2ActionData::setBoardKeyParams(const QList<KeyParamCmd> &params)
{
    qCDebug(lcKB2) << "下发单键行程数据";
    // Only entries that write a key mode need the current mode, because it also carries the
    // binding. Travels and other parameters add no key here.
    QList<int> modeKeys;
    for (const KeyParamCmd &p : params) {
        // The same masks as in the edit below, so that the keys read are exactly the keys whose
        // mode is written.
        if ((p.param & 0xFF) == KB2ParamKeyMode)
            modeKeys.append(p.keyId & 0xFFFF);
    }
    // Captures the parameters by value because the edit may run later, once a read is answered. It
    // runs with the model's lock held, so it uses m_travelLimits directly and must not call a
    // getter that locks.
    editKeyModes(modeKeys, [this, params](bool afterRead) {
        QList<QVariant> records;
        KeyRecordBatch batch(records);
        for (const KeyParamCmd &p : params) {
            const int keyId = p.keyId & 0xFFFF;
            const int param = p.param & 0xFF;
            uint16_t value = keyParamValue(m_travelLimits, param, p.value);
            // The screen's binding of a key whose mode had to be read is
            // not the keyboard's: only the travel flags are the user's.
            if (afterRead && param == KB2ParamKeyMode)
                value = uint16_t((value & ~kKB2KeyModeBindMask) | bindingNibble(keyId));
            batch.add(lenientIndex(keyId), uint8_t(param), value);
            // Mirrors the limited value that is sent, not the one asked for.
            mirrorKeyParam(keyId, param, value);
        }
        batch.finish();
        return records;
    });
}

void KB2ActionData::setBoardQuickTouch(const MapKB2DockerDB &selection)
{
    qCDebug(lcKB2) << "下发快速行程数据";
    QList<int> keys;
    {
        // The lock ends with this block: editKeyModes runs its edit under the same mutex, which is
        // not recursive.
        std::lock_guard<std::mutex> lock(m_dataMutex);
        // A key whose last write went unanswered may be in rapid trigger:
        // its mode is read before the selection replaces it.
        for (auto it = m_keyTouchMap.cbegin(); it != m_keyTouchMap.cend(); ++it) {
            const int cell = cellOfKey(it.value().keyValue);
            if (it.value().workMode == KeyTouchEntry::RapidTrigger || (cell >= 0 && m_keyStale.test(size_t(cell))))
                keys.append(it.key());
        }
    }
    for (auto it = selection.cbegin(); it != selection.cend(); ++it) {
        if (it.value().workMode == KeyTouchEntry::RapidTrigger)
            keys.append(it.key());
    }
    // The edit walks the touch map again instead of using `keys`, since a read that came in
    // between can have changed which keys are in rapid trigger.
    editKeyModes(keys, [this, selection](bool) {
        QList<QVariant> records;
        // Rapid trigger is the 0x20 flag over the key's binding nibble, as
        // the keyboard reports it; leaving it keeps the binding.
        const auto mode = [this](int keyId, bool rapid) {
            return uint16_t(bindingNibble(keyId) | (rapid ? kKB2KeyModeRapidTrigger : 0));
        };
        // Starts as the whole selection and loses each key already in rapid trigger, so what
        // remains are the newcomers. With keys 1 and 2 in rapid trigger and 2 and 3 selected for
        // it, key 1 is written without the flag, key 2 with it, and key 3 is added by the second
        // loop.
        MapKB2DockerDB entering = selection;
        std::vector<std::pair<int, uint16_t>> writes; // key id, key mode
        KeyRecordBatch batch(records);
        for (auto it = m_keyTouchMap.cbegin(); it != m_keyTouchMap.cend(); ++it) {
            if (it.value().workMode != KeyTouchEntry::RapidTrigger)
                continue;
            const bool stays = entering.remove(it.key()) > 0;
            writes.emplace_back(it.key(), mode(it.key(), stays));
        }
        for (auto it = entering.cbegin(); it != entering.cend(); ++it) {
            if (it.value().workMode == KeyTouchEntry::RapidTrigger)
                writes.emplace_back(it.key(), mode(it.key(), true));
        }
        // Recorded once the touch map is no longer walked.
        for (const auto &[keyId, keyMode] : writes) {
            batch.add(lenientIndex(keyId), KB2ParamKeyMode, keyMode);
            mirrorKeyParam(keyId, KB2ParamKeyMode, keyMode);
        }
        batch.finish();
        return records;
    });
}

// Nothing is sent for a key that the layer's map doesn't hold. No key mode is involved, so the
// write needs no read before it, and this method leaves the layer map itself unchanged.
void KB2ActionData::setLayerKey(int layer, int keyId, int assignedKeyId)
{
    QList<QVariant> records;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        const auto layerMap = m_layerKeyMap.constFind(layer);
        if (layerMap == m_layerKeyMap.cend() || !layerMap->contains(keyId))
            return;
        KeyRecordBatch batch(records);
        // For an assignment the layer number takes the place of the parameter, and the value is
        // the assigned key's value.
        batch.add(lenientIndex(keyId), uint8_t(layer), lenientKeyValue(assignedKeyId));
        batch.finish();
    }
    commitAll(records);
}

void KB2ActionData::setLayerKeys(const Slots &layers, const Slots &keyIds, const Slots &assignedKeyIds)
{
    constexpr int kEmptySlot = 255;
    QList<QVariant> records;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        // The first slot's layer decides for the whole batch: when the model has no map for it,
        // none of the slots is sent.
        if (!m_layerKeyMap.contains(layers[0]))
            return;
        KeyRecordBatch batch(records);
        for (size_t i = 0; i < size_t(kSlots); ++i) {
            // A slot is empty only when all three values are 255, and the first empty one ends the
            // list, so slots after it are not looked at.
            if (layers[i] == kEmptySlot && keyIds[i] == kEmptySlot && assignedKeyIds[i] == kEmptySlot)
                break;
            batch.add(lenientIndex(keyIds[i]), uint8_t(layers[i]), lenientKeyValue(assignedKeyIds[i]));
        }
        batch.finish();
    }
    commitAll(records);
}

void KB2ActionData::setBoardLayerKeys(int layer, const QVariantMap &keys)
{
    QList<QVariant> records;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        if (!m_layerKeyMap.contains(layer))
            return;
        KeyRecordBatch batch(records);
        // The map is ordered by its text keys, so "10" is handled before "2".
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            bool keyOk = false;
            bool assignedOk = false;
            const int keyId = it.key().toInt(&keyOk);
            const int assignedId = it.value().toInt(&assignedOk);
            // One unreadable entry costs only itself; the others still go out. If none is left,
            // the batch adds no record.
            if (!keyOk || !assignedOk) {
                qCWarning(lcKB2) << "Layer" << layer << "remap skipped, not a key number:" << it.key()
                                 << it.value();
                continue;
            }
            batch.add(lenientIndex(keyId), uint8_t(layer), lenientKeyValue(assignedId));
        }
        batch.finish();
    }
    commitAll(records);
}

void KB2ActionData::clearAdvancedKey(int keyId, int bindType)
{
    QList<QVariant> records;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        uint16_t keyValue = 0;
        if (!strictKeyValue(keyId, keyValue))
            return;
        // The type only chooses which of the model's maps forgets the key. The record sent below
        // is the same for every type, and an unlisted type still clears the key's mode.
        switch (bindType) {
        case BindDKS: m_dksMap.remove(keyId); break;
        case BindMPT: m_mptMap.remove(keyId); break;
        case BindMT: m_mtMap.remove(keyId); break;
        case BindTGL: m_tglMap.remove(keyId); break;
        case BindEND: m_endMap.remove(keyId); break;
        case BindMACRO: m_macroMap.remove(keyId); break;
        case BindSOCD: m_socdMap.remove(keyId); break;
        case BindRS: m_rsMap.remove(keyId); break;
        default: break;
        }
        KeyRecordBatch batch(records);
        // Mode 0 has neither a binding nor the rapid-trigger flag, so clearing a binding also
        // takes the key out of rapid trigger; the mirror call below records both.
        batch.add(kb2_code_to_index(keyValue), KB2ParamKeyMode, 0);
        batch.finish();
        mirrorKeyParam(keyId, KB2ParamKeyMode, 0);
    }
    commitAll(records);
}

// --- Advanced keys -----------------------------------------------------------------

template<typename Record, typename Fill>
void KB2ActionData::commitBinding(int keyId, Fill fill)
{
    Record record;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        uint16_t keyValue = 0;
        if (!strictKeyValue(keyId, keyValue))
            return;
        // The reset comes before the key is set, or it would wipe it. Fields the fill leaves alone
        // go out as unused.
        record.fillUnused();
        record.key[0] = kb2_code_to_index(keyValue);
        // The fill runs with the lock held, so it can use the lookups and m_travelLimits but must
        // not call a method that locks.
        if (!fill(record))
            return;
    }
    commitBoardData(QVariant::fromValue(record));
}

void KB2ActionData::setBoardDKS(const DKSInfo &info)
{
    // Capturing by reference is fine here: commitBinding calls the fill before it returns, unlike
    // the edits handed to editRecord, which may run later.
    commitBinding<STU_BoardFromTDKS>(info.key, [&](STU_BoardFromTDKS &r) {
        if (info.touchDis.isEmpty()) {
            qCWarning(lcKB2) << "DKS binding of key" << info.key << "has no trigger travel; not sent";
            return false;
        }
        // The first index is the slot of the binding and the second the key's entry in the record,
        // here entry 0. Slots beyond the fourth are ignored, and missing ones stay unused.
        for (int j = 0; j < std::min(4, int(info.bindKey.size())); ++j)
            r.bindKey[size_t(j)][0] = partnerIndex(info.bindKey.at(j));
        for (int j = 0; j < std::min(4, int(info.triggerValue.size())); ++j)
            r.action[size_t(j)][0] = kb2_dks_action_byte(info.triggerValue.at(j));
        // The screen gives millimetres and the record wants micrometres: 1.5 mm becomes 1500
        // before the limits apply. Only the first travel is used, which is why an empty list is
        // refused above.
        r.travel[0] = m_travelLimits.clamp(mmToUm(info.touchDis.first()));
        return true;
    });
}

void KB2ActionData::setBoardMPT(const MPTInfo &info)
{
    commitBinding<STU_BoardFromDDKS>(info.key, [&](STU_BoardFromDDKS &r) {
        for (int j = 0; j < std::min(3, int(info.bindKey.size())); ++j)
            r.bindKey[size_t(j)][0] = partnerIndex(info.bindKey.at(j));
        for (int j = 0; j < std::min(3, int(info.triggerValue.size())); ++j) {
            // These travels are not converted from millimetres as in setBoardDKS; they go to the
            // limits as they are.
            r.travel[size_t(j)][0] = m_travelLimits.clamp(info.triggerValue.at(j));
            qCDebug(lcKB2Frames) << "mptinfo:" << j << info.triggerValue.at(j);
        }
        return true;
    });
}

void KB2ActionData::setBoardMT(const MTInfo &info)
{
    commitBinding<STU_BoardFromMT>(info.key, [&](STU_BoardFromMT &r) {
        r.holdKey[0] = partnerIndex(info.pressType);
        r.tapKey[0] = partnerIndex(info.clickType);
        // Time goes out in units of 10 ms, so 200 ms is sent as 20.
        r.time[0] = toTimeUnits(info.delay);
        return true;
    });
}

void KB2ActionData::setBoardTGL(const TGLInfo &info)
{
    commitBinding<STU_BoardFromTGL>(info.key, [&](STU_BoardFromTGL &r) {
        r.toggleKey[0] = partnerIndex(info.switchType);
        r.time[0] = toTimeUnits(info.delay);
        return true;
    });
}

void KB2ActionData::setBoardEND(const ENDInfo &info)
{
    // Fills only the key's own entry, whereas SOCD and RS also write the partner's.
    commitBinding<STU_BoardFromEND>(info.key, [&](STU_BoardFromEND &r) {
        r.pairKey[0] = partnerIndex(info.switchType);
        return true;
    });
}

void KB2ActionData::setBoardSOCD(const SOCDInfo &info)
{
    commitBinding<STU_BoardFromSOCD>(
        info.key, [&](STU_BoardFromSOCD &r) { return bindBothWays(r, partnerIndex(info.switchType)); });
}

void KB2ActionData::setBoardRS(const RSInfo &info)
{
    commitBinding<STU_BoardFromRS>(
        info.key, [&](STU_BoardFromRS &r) { return bindBothWays(r, partnerIndex(info.switchType)); });
}

void KB2ActionData::setBoardMacro(const MACROInfo &info)
{
    bool swept = false;
    KB2ChangeId change = 0;
    QList<int> staleKeys;
    std::vector<std::function<void()>> fired;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        // Taken now, on the calling thread: the edit below may run later on another thread, where
        // the open change could no longer be found this way.
        change = currentChangeLocked();
        swept = m_readRecords.test(KB2ReqKeyParams);
        if (!swept) {
            // A new macro takes a number no key uses, which only the whole
            // per-key read tells (every key's mode and macro number).
            qCWarning(lcKB2) << "macro not sent: the key modes were not read";
            // Holding and releasing at once gives the change an Unread result although no record
            // was sent for it.
            holdChangeLocked(change);
            releaseChangeLocked(change, {KB2ChangeResult::Unread, KB2ReqKeyParams}, fired);
        }
        // A key whose write went unanswered may hold a macro number: its
        // mode and number are read before one is chosen.
        for (auto it = m_keyCodeMap.cbegin(); swept && it != m_keyCodeMap.cend(); ++it) {
            const int cell = cellOfKey(it.value());
            if (cell >= 0 && m_keyStale.test(size_t(cell)))
                staleKeys.append(it.key());
        }
    }
    // Callbacks collected under the lock run only here, after it is free, so they may use the
    // model again.
    fireAll(fired);
    if (!swept)
        return;
    editKeyModes(
        staleKeys,
        [this, info, change](bool) {
            MacroGate gate;
            const QList<QVariant> steps = macroRecordsLocked(info, gate.keyRecords);
            // An empty list means the macro was refused, and then there are no key records either.
            // Without a sink no step is ever settled, so a gate would stay closed for good; the
            // records are returned together instead.
            if (!steps.isEmpty() && m_sink) {
                // Held open until the key records went out or were dropped.
                gate.number = steps.first().value<STU_BoardFromMACRO>().offset / 256;
                gate.change = change;
                gate.order = m_editOrder;
                // Place (order, 1) comes right after the steps at (order, 0). Marking it as
                // waiting holds back later writes until the key records went out or were dropped.
                m_waitingPlaces.insert({gate.order, 1});
                gate.stepsLeft = int(steps.size());
                // This extra hold keeps the change open between the last step's answer and the key
                // records, or it could end before the key was put in macro mode.
                holdChangeLocked(change);
                m_macroGates.push_back(std::move(gate));
                return steps;
            }
            return steps + gate.keyRecords;
        },
        {KB2ParamKeyMode, KB2ParamMacroBase});
}

// The caller holds m_dataMutex. Every refusal returns before keyRecords or the mirror is touched,
// so a macro that can't be sent leaves the key's mirrored mode and number as they were.
QList<QVariant> KB2ActionData::macroRecordsLocked(const MACROInfo &info, QList<QVariant> &keyRecords)
{
    QList<QVariant> records;
    uint16_t keyValue = 0;
    if (!strictKeyValue(info.key, keyValue) || info.macroKeys.isEmpty())
        return records;
    QList<uint32_t> actions;
    for (const MACRO_Key &step : info.macroKeys) {
        const int keyType = getKeyType(step.keyName);
        // The name is turned into a key type and back; a name that doesn't survive the round trip
        // is unknown, and only its step is dropped.
        if (getKeyName(keyType) != step.keyName) {
            qCWarning(lcKB2) << "Macro" << info.macroName << "step skipped, unknown key" << step.keyName;
            continue;
        }
        // A known key that has no value in the model still gives a step, with the no-key value, so
        // its delay stays in the macro.
        const uint16_t stepValue = m_keyCodeMap.value(keyType, KB2Macro::kNoKeyValue);
        actions.append(KB2Macro::actionWord(stepValue, step.delay, step.keyDown));
    }
    if (actions.isEmpty()) {
        qCWarning(lcKB2) << "Macro" << info.macroName << "has no step to send";
        return records;
    }
    if (actions.size() > kMaxMacroActions) {
        qCWarning(lcKB2) << "Macro" << info.macroName << "has" << actions.size()
                         << "steps, more than the keyboard holds; not sent";
        return records;
    }
    // The key keeps its own macro number; a new macro takes the lowest
    // free one, so it never overwrites another key's macro.
    const int number = macroNumberFor(cellOfKey(keyValue));
    if (number < 0) {
        qCWarning(lcKB2) << "Macro" << info.macroName << "not sent: all" << kMacroSlots
                         << "macro numbers are in use";
        return records;
    }
    // With macro 2 the base is 512, and 255 actions at most end at 766, so a macro never reaches
    // the range of the next number at 768.
    const int base = number * 256;

    // The offsets continue from record to record, since each adds the index of its first action to
    // the base. Only the last record can be partly filled.
    for (int first = 0; first < actions.size(); first += STU_BoardFromMACRO::kMaxActions) {
        STU_BoardFromMACRO record;
        record.fillUnused();
        const int count = std::min(int(STU_BoardFromMACRO::kMaxActions), int(actions.size()) - first);
        for (int i = 0; i < count; ++i)
            record.action[size_t(i)] = actions.at(first + i);
        record.count = uint8_t(count);
        record.offset = uint16_t(base + first);
        records.append(QVariant::fromValue(record));
    }

    const uint8_t index = kb2_code_to_index(keyValue);
    const auto steps = uint16_t(actions.size());
    KeyRecordBatch batch(keyRecords);
    batch.add(index, KB2ParamKeyMode, kMacroKeyMode);
    batch.add(index, KB2ParamMacroBase, uint16_t(base));
    batch.add(index, KB2ParamMacroSteps, steps);
    batch.finish();
    // Mirrored before the keyboard has answered, so that a macro built in the meantime sees this
    // number as taken.
    mirrorKeyParam(info.key, KB2ParamKeyMode, kMacroKeyMode);
    mirrorKeyParam(info.key, KB2ParamMacroBase, uint16_t(base));
    mirrorKeyParam(info.key, KB2ParamMacroSteps, steps);
    return records;
}

// --- Sensitivity ---------------------------------------------------------------------

template<typename Change>
void KB2ActionData::commitSensitivityEdit(Change change)
{
    // The whole record is sent even for one field, so it must have been read first, or the other
    // fields would overwrite the keyboard's values. `change` works on the live record, and false
    // from it means nothing to send.
    editRecord(KB2ReqSensitivity, [this, change](bool) -> QList<QVariant> {
        if (!change(m_boardDB))
            return {};
        return {QVariant::fromValue(m_boardDB)};
    });
}

void KB2ActionData::commitSensitivity(uint16_t STU_BoardFromDB::*field, quint16 value, bool onlyOnChange)
{
    commitSensitivityEdit([field, value, onlyOnChange](STU_BoardFromDB &r) {
        // Compared when the edit runs, hence after a read it had to wait for, and so with the
        // keyboard's value and not a default.
        if (onlyOnChange && r.*field == value)
            return false;
        r.*field = value;
        return true;
    });
}

void KB2ActionData::setGlobalKeyTouch(quint16 travel)
{
    // travelLimits() takes the lock itself, so it is called before the edit and not inside it.
    commitSensitivity(&STU_BoardFromDB::gdBi, travelLimits().clamp(travel), true);
}

void KB2ActionData::setDeadSpacePress(quint16 deadZone)
{
    commitSensitivity(&STU_BoardFromDB::dt_dB, deadZone, true);
}

void KB2ActionData::setDeadSpaceRelease(quint16 deadZone)
{
    commitSensitivity(&STU_BoardFromDB::dt_RdB, deadZone, true);
}

void KB2ActionData::setBoardSensitivity(quint16 travel, quint16 pressDeadZone, quint16 releaseDeadZone,
                                        bool superResponse)
{
    const uint16_t clamped = travelLimits().clamp(travel);
    // Unlike the single-value setters this sends the record even when nothing changed.
    commitSensitivityEdit([this, clamped, pressDeadZone, releaseDeadZone, superResponse](STU_BoardFromDB &r) {
        r.gdBi = clamped;
        r.dt_dB = pressDeadZone;
        r.dt_RdB = releaseDeadZone;
        // Kept in the lighting record; that record is not sent here.
        setBit(m_boardPRGB.bitmap, STU_BoardFromPRGB::SuperResponse, superResponse);
        return true;
    });
}

// --- Lighting ----------------------------------------------------------------------------

template<typename Change>
void KB2ActionData::commitLighting(Change change)
{
    editRecord(KB2ReqLighting, [this, change](bool) -> QList<QVariant> {
        if (!change(m_boardPRGB))
            return {};
        // The bitmap goes out whole, including a SuperResponse bit that setBoardSensitivity
        // changed without sending it.
        return {QVariant::fromValue(m_boardPRGB)};
    });
}

void KB2ActionData::commitLightingByteIfChanged(uint8_t STU_BoardFromPRGB::*field, int value)
{
    const uint8_t byte = toByte(value);
    commitLighting([field, byte](STU_BoardFromPRGB &r) {
        // The clamped value is what counts: asking for 300 when 255 is stored sends nothing.
        if (r.*field == byte)
            return false;
        r.*field = byte;
        return true;
    });
}

void KB2ActionData::commitLightingBit(uint8_t bit, bool on)
{
    commitLighting([bit, on](STU_BoardFromPRGB &r) {
        setBit(r.bitmap, bit, on);
        return true;
    });
}

void KB2ActionData::setBoardLighting(int mode, int brightness, int speed, bool direction, int sleepMinutes)
{
    commitLighting([=](STU_BoardFromPRGB &r) {
        setBit(r.bitmap, STU_BoardFromPRGB::LightingOn, mode != 0);
        // Mode 3 is stored as effect 2. Mode 0 only clears the LightingOn bit and keeps the last
        // effect number in the record.
        if (mode != 0)
            r.rgb_mode = toByte(mode - 1);
        r.grayscale = toByte(brightness);
        r.rgb_speed = toByte(speed);
        setBit(r.bitmap, STU_BoardFromPRGB::Direction, direction);
        r.rgb_sleep = toByte(sleepMinutes);
        return true;
    });
}

void KB2ActionData::setRgbMode(int effect)
{
    commitLighting([effect](STU_BoardFromPRGB &r) {
        setBit(r.bitmap, STU_BoardFromPRGB::LightingOn, true);
        // Takes the effect number itself, so 2 here equals mode 3 in setBoardLighting.
        r.rgb_mode = toByte(effect);
        return true;
    });
}

void KB2ActionData::setRgbColor(int colorIndex)
{
    commitLighting([colorIndex](STU_BoardFromPRGB &r) {
        setBit(r.bitmap, STU_BoardFromPRGB::LightingOn, true);
        // Choosing a static colour also selects effect 0 and turns the lighting on.
        r.rgb_mode = 0;
        r.rgb_color = toByte(colorIndex);
        return true;
    });
}

void KB2ActionData::setRgbEnable(bool on) { commitLightingBit(STU_BoardFromPRGB::LightingOn, on); }

void KB2ActionData::setRgbDirection(bool forward)
{
    commitLightingBit(STU_BoardFromPRGB::Direction, forward);
}

void KB2ActionData::setSuperVelocity(bool on) { commitLightingBit(STU_BoardFromPRGB::SuperResponse, on); }

void KB2ActionData::setRgbLuminance(int brightness)
{
    commitLightingByteIfChanged(&STU_BoardFromPRGB::grayscale, brightness);
}

void KB2ActionData::setRgbSpeed(int speed)
{
    commitLightingByteIfChanged(&STU_BoardFromPRGB::rgb_speed, speed);
}

void KB2ActionData::setRgbSleep(int minutes)
{
    commitLightingByteIfChanged(&STU_BoardFromPRGB::rgb_sleep, minutes);
}

void KB2ActionData::setRgbColors(const QList<QList<int>> &colors)
{
    commitLighting([colors](STU_BoardFromPRGB &r) {
        // Static colour i is colour word i + 1; word 0 is not a static colour.
        for (int i = 0; i < std::min(kStaticColours, int(colors.size())); ++i) {
            const QList<int> &rgb = colors.at(i);
            // A short entry keeps the colour already in the record, as do entries missing at the
            // end of the list.
            if (rgb.size() < 3) {
                qCWarning(lcKB2) << "Static colour" << i << "needs red, green and blue; kept";
                continue;
            }
            // The top byte is set to 0xFF and red, green and blue follow: [255, 128, 0] becomes
            // 0xFFFF8000.
            r.colors[size_t(i + 1)] = 0xFF000000u | uint32_t(toByte(rgb.at(0))) << 16
                                      | uint32_t(toByte(rgb.at(1))) << 8 | toByte(rgb.at(2));
        }
        return true;
    });
}

// --- Per-key colours ------------------------------------------------------------------------

void KB2ActionData::setKeyRgb(int keyId, int red, int green, int blue)
{
    STU_BoardFromKRGB record;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        // Resets what an earlier call left, so that only entry 0 names a key.
        m_boardKRGB.fillUnused();
        m_boardKRGB.key[0] = colourKeyIndex(lenientIndex(keyId));
        m_boardKRGB.red[0] = toByte(red);
        m_boardKRGB.green[0] = toByte(green);
        m_boardKRGB.blue[0] = toByte(blue);
        // Copied under the lock, so the commit below needs no lock and can't see a later call's
        // changes.
        record = m_boardKRGB;
    }
    commitBoardData(QVariant::fromValue(record));
}

void KB2ActionData::setKeyRgbs(const Slots &keyIds, const Slots &red, const Slots &green, const Slots &blue)
{
    STU_BoardFromKRGB record;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        for (size_t i = 0; i < size_t(kSlots); ++i) {
            // The closing value bypasses the key lookup, which would treat 254 as a key id and
            // could turn it into another index.
            record.key[i] = keyIds[i] == kColourUploadEnd ? uint8_t(kColourUploadEnd)
                                                          : colourKeyIndex(lenientIndex(keyIds[i]));
            record.red[i] = toByte(red[i]);
            record.green[i] = toByte(green[i]);
            record.blue[i] = toByte(blue[i]);
        }
    }
    commitBoardData(QVariant::fromValue(record));
}
