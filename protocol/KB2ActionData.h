#pragma once

#include "KB2Change.h"
#include "KB2ModelSink.h"
#include "KB2Records.h"
#include "KB2ResultMailbox.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <mutex>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

// Tandry's mirror of the keyboard's state: the records read back, the maps
// from key id (KeyType) to key value and to the keyboard's per-key settings,
// and the setters that turn screen values into device records.
//
// What it builds and publishes goes to its sink (KB2ModelSink): the device
// worker queues the records and signals the maps. A model without a sink
// sends nothing. Every member is guarded by one mutex, which is never held
// while a record is committed or a map is published: the worker decodes
// replies into the model, and its commit path takes the worker's own locks
// (lock order: worker locks, then model mutex). A std::mutex, so thread
// checkers see what it orders.
class KB2ActionData
{
public:
    // Fixed-size slot arrays of the batch setters of layers and colours.
    static constexpr int kSlots = 14;
    using Slots = std::array<int, kSlots>;
    // Macro numbers the keyboard holds (0..kMacroSlots - 1).
    static constexpr int kMacroSlots = 4;

    explicit KB2ActionData(KB2ModelSink *sink = nullptr);
    ~KB2ActionData();

    KB2ActionData(const KB2ActionData &) = delete;
    KB2ActionData &operator=(const KB2ActionData &) = delete;

    // Hands one device record (in a QVariant) to the sink, on its way to the
    // keyboard, as part of the change the calling thread has open.
    void commitBoardData(const QVariant &record);

    // --- Changes and what was read (any thread) ----------------------------
    using ChangeDone = std::function<void(KB2ChangeResult)>;
    // Runs `edits` (setter calls) as one change. `done` is called on the
    // GUI thread once the keyboard answered every record the edits
    // sent (and every record they had to read first), with the worst
    // outcome; not at all when `context` is gone by then. A change made
    // inside the edits of another one is part of it as well.
    void runChange(QObject *context, const std::function<void()> &edits, ChangeDone done);
    // Whether the record that this KB2RequestType reads (board information,
    // key parameters of the full sweep, sensitivity, lighting, Win/Mac, name,
    // precision, layout rows, polling rate) came from the connected keyboard.
    bool isRecordRead(int requestType) const;
    // A reply of the keyboard filled the record (worker thread).
    void markRecordRead(int requestType);
    // A new keyboard: nothing of it has been read yet.
    void forgetReadRecords();
    // Calls `done` on the GUI thread once the record that this
    // KB2RequestType reads is known: at once when it was read, else after
    // one read of it (Unread when that fails). For an edit that needs the
    // record on the screen side, such as travel steps from the precision.
    void readFirst(int requestType, QObject *context, ChangeDone done);
    // A key's mode as the keyboard reported it, by a per-key read or the
    // echo of a write (worker thread).
    void storeKeyMode(uint16_t keyValue, uint16_t keyMode);
    // Another per-key parameter (travel, distances, macro number, ...) as
    // the keyboard reported it (worker thread).
    void storeKeyParam(uint16_t keyValue, int param, uint16_t value);
    // One request of the sink went out and ended so (worker thread): edits
    // that waited for a read are sent or given up, a failed write of a
    // record puts back the keyboard's own value (and after silence reads it
    // again), and a change ends once nothing of it is outstanding. A per-key
    // write names its record (STU_BoardFromKey), so that exactly its entries
    // are put back or read again.
    void settleRequest(int requestType, bool write, KB2ChangeId change, KB2ChangeResult::Outcome outcome,
                       const QVariant &record = {});
    // A key's travel mode and values, and its assignment on a layer (-1:
    // none), as the keyboard last reported or took them (any thread): what a
    // view shows again after a failed write.
    KeyTouchEntry keyTouch(int keyId) const;
    int assignedKey(int layer, int keyId) const;
    // The binding part of the key's mode (keyModeOf(BindKeyType), 0: none).
    int keyBinding(int keyId) const;
    // False while a write of the key went unanswered and the keyboard has
    // not said since what the key holds, and for a key not in its matrix.
    bool isKeyKnown(int keyId) const;

    // --- Stores and reply-entry decoders (worker thread) -----------------
    void addBoardKeyBase(uint16_t keyValue, int layer, uint16_t assignedValue);
    // The third value of a read-back entry is not used.
    void addBoardKeyTouch(uint16_t keyValue, int workMode, int unused = 0);
    void storeLayout(const QVariant &layout);
    void storeBoardRecord(const QVariant &record);
    // The sensitivity or lighting record as the keyboard reported it: stored
    // and marked read, unless a write of that record made since is not
    // answered yet (the report would undo an edit the keyboard has still to
    // get). `echo`: the report answers such a write itself. Returns whether
    // it was taken. One step under the model's lock, so that no edit comes
    // between the look and the store.
    bool takeReportedRecord(const QVariant &record, bool echo);
    void clearOriginalKeyRows();
    void addOriginalKeyRow(int row, const QList<int> &keyBytes);
    // Bound keys are device key indices as the reply carries them.
    void addBoardDKS(uint16_t keyValue, const std::array<uint8_t, 4> &bindKeys,
                     const std::array<uint8_t, 4> &actions, uint16_t travel);
    void addBoardMPT(uint16_t keyValue, const std::array<uint8_t, 3> &bindKeys,
                     const std::array<uint16_t, 3> &travels);
    void addBoardMT(uint16_t keyValue, uint8_t holdKey, uint8_t tapKey, uint8_t time);
    void addBoardTGL(uint16_t keyValue, uint8_t toggleKey, uint8_t time);
    void addBoardEND(uint16_t keyValue, uint8_t pairKey);
    void addBoardMacro(uint16_t keyValue);

    // Publishes the per-key maps and planes, then rebuilds and publishes the
    // advanced-key maps. Called when a full or key-layer sweep ends.
    void publishBoardLayout();

    // --- Travel limits ------------------------------------------------------
    // The keyboard's precision report (worker thread). From then on every
    // travel and rapid-trigger distance a setter sends is kept within its
    // minimum and maximum; before, only within its wire field. A report
    // without a step, or with a maximum not above the minimum, is refused.
    bool setTravelLimits(const KB2TravelLimits &limits);
    KB2TravelLimits travelLimits() const;

    // --- Getters (any thread) --------------------------------------------
    uint32_t boardId() const;
    STU_BoardInfo2 boardInfo() const;
    QVariant layoutVariant() const;
    // 1: board information, 11: sensitivity, 12: lighting; else invalid.
    QVariant boardRecord(int type) const;
    int macroCount() const;
    // Smallest key id with this key value, -1 when none.
    int keyIdOfCode(uint16_t keyValue) const;
    QMap<int, QList<int>> originalKeyValueMap() const;
    // Cell (row * 21 + column) of a key value in the matrix the keyboard
    // reported (SoftwareConfig); -1 when it has none.
    static int cellOfKey(uint16_t keyValue);

    // --- Per-key parameters and layers (command 0x23) --------------------
    // A key mode carries the key's binding: while the per-key read-out is
    // missing, the modes of the keys written are read first (their bindings
    // kept), and nothing is sent when that read fails.
    void setBoardKeyParams(const QList<KeyParamCmd> &params);
    void setBoardQuickTouch(const MapKB2DockerDB &selection);
    void setLayerKey(int layer, int keyId, int assignedKeyId);
    void setLayerKeys(const Slots &layers, const Slots &keyIds, const Slots &assignedKeyIds);
    // Map from key id as decimal text to assigned key id.
    void setBoardLayerKeys(int layer, const QVariantMap &keys);
    void clearAdvancedKey(int keyId, int bindType);

    // --- Advanced keys ----------------------------------------------------
    void setBoardDKS(const DKSInfo &info);
    void setBoardMPT(const MPTInfo &info);
    void setBoardMT(const MTInfo &info);
    void setBoardTGL(const TGLInfo &info);
    void setBoardEND(const ENDInfo &info);
    void setBoardSOCD(const SOCDInfo &info);
    void setBoardRS(const RSInfo &info);
    // Not sent (Unread) while the per-key read-out is missing: a new macro's
    // number must be one no key uses. The key is put in macro mode only once
    // the keyboard took every step record, so it never plays steps the
    // keyboard refused; else the change fails and the key keeps its mode.
    void setBoardMacro(const MACROInfo &info);

    // --- Sensitivity (command 0x29), micrometres -------------------------
    void setGlobalKeyTouch(quint16 travel);
    void setDeadSpacePress(quint16 deadZone);
    void setDeadSpaceRelease(quint16 deadZone);
    void setBoardSensitivity(quint16 travel, quint16 pressDeadZone, quint16 releaseDeadZone,
                             bool superResponse);

    // --- Lighting (command 0x18) -----------------------------------------
    // mode 0: lighting off; else effect number + 1.
    void setBoardLighting(int mode, int brightness, int speed, bool direction, int sleepMinutes);
    void setRgbMode(int effect);
    void setRgbColor(int colorIndex);
    void setRgbEnable(bool on);
    void setRgbDirection(bool forward);
    void setSuperVelocity(bool on);
    void setRgbLuminance(int brightness);
    void setRgbSpeed(int speed);
    void setRgbSleep(int minutes);
    // Seven [red, green, blue] entries: static colours 0-6, colour words 1-7.
    void setRgbColors(const QList<QList<int>> &colors);

    // --- Per-key colours (command 0x2A) ----------------------------------
    void setKeyRgb(int keyId, int red, int green, int blue);
    // Key id 254 goes out as device key 254, which closes a colour upload.
    void setKeyRgbs(const Slots &keyIds, const Slots &red, const Slots &green, const Slots &blue);

    // --- Test seam ----------------------------------------------------------
    // Every map and record back to its state after construction.
    void resetModelForTests();

protected:
    // Lets a subclass check that the model's lock is free where it must be.
    std::mutex &dataMutex() const { return m_dataMutex; }

private:
    void initKeyCodeMap();
    void rebuildAdvancedKeyMaps();
    void clearAdvancedKeyMapsLocked();
    void commitAll(const QList<QVariant> &records);
    void commitBoardData(const QVariant &record, KB2ChangeId change);

    // An edit run under the model's lock on the records as the keyboard
    // holds them: the records to send (none when there is nothing to send).
    // `afterRead` tells an edit that had to wait for a read.
    using RecordEdit = std::function<QList<QVariant>(bool afterRead)>;
    using WritePlace = std::pair<uint64_t, int>;
    using Writes = std::vector<std::pair<QVariant, KB2ChangeId>>;
    // Sends the edit now when the record was read, else reads it first.
    void editRecord(int requestType, RecordEdit edit);
    // The same for per-key writes that carry the key modes of `keyIds`:
    // the modes not known (with the other `params` of those keys) are read
    // first, one exchange per 14 entries.
    void editKeyModes(const QList<int> &keyIds, RecordEdit edit,
                      const QVector<uint8_t> &params = {KB2ParamKeyMode});
    bool keyModeKnownLocked(int keyId) const;
    // A per-key write ended: its entries become the keyboard's, or go back
    // to the keyboard's last word; after silence the read of them to send
    // (invalid when none).
    QVariant settleKeyWriteLocked(const STU_BoardFromKey &written, KB2ChangeResult::Outcome outcome);
    // The same for a binding record: its keys take the binding's mode.
    QVariant settleBindingWriteLocked(const QVariant &record, KB2ChangeResult::Outcome outcome);
    void confirmKeyParamLocked(int cell, int param, uint16_t value);
    void queuePendingLocked(int requestType, KB2ChangeId change, std::function<bool()> ready, RecordEdit edit);
    // Runs an edit that can be sent now at the next place, and collects in
    // `ready` what may go to the sink (nothing while an earlier edit waits).
    void runEditLocked(const RecordEdit &edit, KB2ChangeId change, Writes &ready);
    // Puts records at their place (holding their change) and moves to
    // `ready` every held write with nothing waiting before it.
    void placeWritesLocked(WritePlace place, const QList<QVariant> &records, KB2ChangeId change, Writes &ready);
    void sendWrites(const Writes &writes);
    void markNotSentLocked(KB2ChangeId change);
    // The caller holds m_dataMutex.
    KB2ChangeId currentChangeLocked() const;
    void holdChangeLocked(KB2ChangeId change);
    // Posts the change's result when nothing of it is left, and collects in
    // `fired` what is to be done once m_dataMutex is free.
    void releaseChangeLocked(KB2ChangeId change, KB2ChangeResult result,
                             std::vector<std::function<void()>> &fired);
    void restoreConfirmedLocked(int requestType);
    void fireAll(const std::vector<std::function<void()>> &fired);

    // Lookups and entry builders; the caller holds m_dataMutex.
    int keyIdOfCodeLocked(uint16_t keyValue) const;
    bool strictKeyValue(int keyId, uint16_t &keyValue) const;
    uint16_t lenientKeyValue(int keyId) const;
    uint8_t lenientIndex(int keyId) const;
    uint8_t partnerIndex(int keyId) const;
    int keyIdOfIndex(uint8_t index) const;
    int partnerIdOfIndex(uint8_t index, int ownId) const;
    int ownKeyIdOfEntry(uint16_t keyValue) const;
    DKSInfo dksEntry(int keyId, const std::array<uint8_t, 4> &bindKeys, const std::array<uint8_t, 4> &actions,
                     uint16_t travel) const;
    MPTInfo mptEntry(int keyId, const std::array<uint8_t, 3> &bindKeys,
                     const std::array<uint16_t, 3> &travels) const;
    MTInfo mtEntry(int keyId, uint8_t holdKey, uint8_t tapKey, uint8_t time) const;
    TGLInfo tglEntry(int keyId, uint8_t toggleKey, uint8_t time) const;
    void addLayoutEntry(int keyId, int cell);
    void addBoardKeyTouchLocked(uint16_t keyValue, int workMode);
    int macroNumberFor(int cell) const;
    uint8_t bindingNibble(int keyId) const;
    void mirrorKeyParam(int keyId, int param, uint16_t value);
    // The step records of the macro; its key's records go to `keyRecords`.
    QList<QVariant> macroRecordsLocked(const MACROInfo &info, QList<QVariant> &keyRecords);
    // A step record of a macro went out and ended so: once the last of its
    // macro did, the key records go out or, if any step failed, are dropped.
    void settleMacroStepsLocked(const QVariant &record, KB2ChangeResult::Outcome outcome,
                                std::vector<std::pair<QVariant, KB2ChangeId>> &commits,
                                std::vector<std::function<void()>> &fired);

    template<typename Record, typename Fill>
    void commitBinding(int keyId, Fill fill);
    void commitSensitivity(uint16_t STU_BoardFromDB::*field, quint16 value, bool onlyOnChange);
    template<typename Change>
    void commitLighting(Change change);
    template<typename Change>
    void commitSensitivityEdit(Change change);
    void commitLightingByteIfChanged(uint8_t STU_BoardFromPRGB::*field, int value);
    void commitLightingBit(uint8_t bit, bool on);

    QMap<int, QList<int>> m_originalKeyMap;
    QMap<int, uint16_t> m_keyCodeMap;
    MapKB2DockerDB m_keyTouchMap;
    MapKB2DockerKey m_layerKeyMap;
    MapKB2DockerTDKS m_dksMap;
    MapKB2DockerMT m_mtMap;
    MapKB2DockerTGL m_tglMap;
    MapKB2DockerMPT m_mptMap;
    MapKB2DockerEND m_endMap;
    MapKB2DockerSOCD m_socdMap;
    MapKB2DockerRS m_rsMap;
    MapKB2DockerMACRO m_macroMap;
    STU_BoardInfo2 m_boardInfo;
    STU_BoardFromDB m_boardDB;
    STU_BoardFromPRGB m_boardPRGB;
    STU_BoardFromKRGB m_boardKRGB;
    STU_BoardFromLayout m_boardLayout;
    KB2TravelLimits m_travelLimits;
    int m_macroNameCounter = 0; // names of macros found by the rebuild

    // What was read from the connected keyboard, by KB2RequestType, and
    // the keyboard's last known sensitivity and lighting (the records
    // above run ahead of them by the writes not yet answered).
    std::bitset<32> m_readRecords;
    STU_BoardFromDB m_confirmedDB;
    STU_BoardFromPRGB m_confirmedPRGB;
    // Writes of those two records made and not answered yet, by
    // KB2RequestType: held here, queued, or on the wire.
    std::array<int, 32> m_openWrites{};
    // Edits waiting for their record to be read, in the order made; each
    // goes out once `ready` holds after the read.
    struct PendingEdit {
        int requestType = 0;
        KB2ChangeId change = 0;
        uint64_t order = 0; // its place among the writes
        std::function<bool()> ready;
        RecordEdit edit;
    };
    std::vector<PendingEdit> m_pendingEdits;
    std::bitset<32> m_readsAsked;
    // Key modes known one by one (by cell), before or without a whole
    // sweep, and the per-key reads of them still out.
    std::bitset<kKB2Cells> m_keyModeKnown;
    int m_keyModeReads = 0;
    // The per-key planes and work modes as the keyboard last reported or
    // acknowledged them (the mirror runs ahead by the writes not answered),
    // and the keys (by cell) a write left unknown by its silence.
    STU_BoardFromLayout m_confirmedLayout;
    std::array<uint8_t, kKB2Cells> m_confirmedWorkMode{};
    std::bitset<kKB2Cells> m_keyStale;
    struct OpenChange {
        int outstanding = 0;
        KB2ChangeId parent = 0; // a change made while building another one
        KB2ChangeResult result;
        QPointer<QObject> context;
        ChangeDone done;
    };
    std::map<KB2ChangeId, OpenChange> m_changes;
    // A macro's key records waiting for its step records, in the order sent.
    struct MacroGate {
        int number = 0;
        KB2ChangeId change = 0;
        uint64_t order = 0; // its place among the writes, after its steps
        int stepsLeft = 0;
        KB2ChangeResult::Outcome outcome = KB2ChangeResult::Acknowledged;
        QList<QVariant> keyRecords;
    };
    std::vector<MacroGate> m_macroGates;
    // Writes reach the keyboard in the order they were made: while an edit
    // waits for a read (or a macro's key for its steps), the writes made
    // after it wait too, or they would reach the keyboard first and be
    // overwritten by it. Places are (edit, 0) for an edit's records and
    // (edit, 1) for a macro's key records.
    std::map<WritePlace, Writes> m_heldWrites;
    std::set<WritePlace> m_waitingPlaces;
    uint64_t m_lastWriteOrder = 0;
    uint64_t m_editOrder = 0; // the edit being run under the lock
    KB2ChangeId m_lastChange = 0;
    // The change being built by runChange, on the thread that runs it.
    KB2ChangeId m_buildingChange = 0;
    std::thread::id m_buildingThread;
    // Results of ended changes on their way to the GUI thread.
    KB2ResultMailbox m_results;
    KB2ModelSink *const m_sink;
    mutable std::mutex m_dataMutex;
};
