/*
 * Keeps a mirror of a keyboard's settings in memory, decodes reported records into it, and decides
 * when an edit may go out as a write. An edit runs at once if the data it depends on has been
 * read; otherwise it is queued, a read is asked for through the sink, and settleRequest runs it
 * when the answer comes. Writes made behind a waiting edit are held back so that order is kept.
 * Beside the working copy stands a confirmed copy, to which the model falls back when a write is
 * not acknowledged. The mirror is guarded by one mutex, while sink calls and wake-ups gathered
 * under it are made after it is let go.
 */
#include "KB2ActionData.h"

#include "AdvancedKeyTypes.h"

#include "KB2KeyTables.h"
#include "KB2Log.h"
#include "KB2Request.h"
#include "KB2Snapshot.h"
#include "KeyType.h"
#include "SessionState.h"
#include "SoftwareConfig.h"
#include "TravelUnits.h"

#include <QDebug>
#include <QCoreApplication>
#include <mutex>

#include <algorithm>

namespace {

// addOriginalKeyRow turns this key byte straight into KeyFn1 instead of looking it up in the key
// code map.
constexpr uint8_t kFnLayerByte = 1;
// Layers run from 0 to 3; addBoardKeyBase drops an entry for a layer outside that range.
constexpr int kLayers = 4;
// Fixed middle travel points of a DKS binding read back from the keyboard.
constexpr double kDksMiddleTravelMm = 3.6;

// An empty map is left out, so rebuildAdvancedKeyMaps makes no publish call for a kind of binding
// that no key has.
template<typename Map>
void appendIfFilled(QList<QVariant> &out, const Map &map)
{
    if (!map.isEmpty())
        out.append(QVariant::fromValue(KB2Snapshot::ownedCopy(map)));
}

// The KB2RequestType of a sensitivity or lighting record; KB2ReqNone for
// any other.
int wholeRecordType(const QVariant &record)
{
    // The kind is told from the registered meta type. The result doubles as the index into
    // m_openWrites, which is why callers test for KB2ReqNone first.
    if (record.userType() == qMetaTypeId<STU_BoardFromDB>())
        return KB2ReqSensitivity;
    if (record.userType() == qMetaTypeId<STU_BoardFromPRGB>())
        return KB2ReqLighting;
    return KB2ReqNone;
}

} // namespace

// The confirmed copies are initialised from m_boardDB and m_boardPRGB. Members are initialised in
// the order they are declared, whatever this list says, so those two must be declared before their
// confirmed copies.
KB2ActionData::KB2ActionData(KB2ModelSink *sink)
    : m_boardDB(STU_BoardFromDB::defaults())
    , m_boardPRGB(STU_BoardFromPRGB::defaults())
    , m_confirmedDB(m_boardDB)
    , m_confirmedPRGB(m_boardPRGB)
    , m_sink(sink)
{
    kb2RegisterMetaTypes();
    initKeyCodeMap();
}

KB2ActionData::~KB2ActionData() = default;

void KB2ActionData::initKeyCodeMap()
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_keyCodeMap = kb2DefaultKeyValueMap();
}

// Drops open changes without calling their done callbacks, and pending edits without running them.
// The counters for change ids and write order run on, so an id handed out before the reset is not
// given to a new change.
void KB2ActionData::resetModelForTests()
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_originalKeyMap.clear();
    m_keyCodeMap = kb2DefaultKeyValueMap();
    m_keyTouchMap.clear();
    m_layerKeyMap.clear();
    clearAdvancedKeyMapsLocked();
    m_boardInfo = STU_BoardInfo2();
    m_boardDB = STU_BoardFromDB::defaults();
    m_boardPRGB = STU_BoardFromPRGB::defaults();
    m_boardKRGB = STU_BoardFromKRGB();
    m_boardLayout = STU_BoardFromLayout();
    m_travelLimits = KB2TravelLimits();
    m_macroNameCounter = 0;
    m_readRecords.reset();
    m_readsAsked.reset();
    m_keyModeKnown.reset();
    m_keyModeReads = 0;
    // m_boardLayout was reset above, so this takes the empty layout. The confirmed copies below
    // rely on the same order; taken earlier they would keep the old contents.
    m_confirmedLayout = m_boardLayout;
    m_confirmedWorkMode.fill(0);
    m_keyStale.reset();
    m_confirmedDB = m_boardDB;
    m_confirmedPRGB = m_boardPRGB;
    m_pendingEdits.clear();
    m_changes.clear();
    m_macroGates.clear();
    m_heldWrites.clear();
    m_waitingPlaces.clear();
    m_openWrites.fill(0);
    m_buildingChange = 0;
}

// Books the write on the change being built by this thread. The lock ends before the overload is
// called, because the overload locks the same non-recursive mutex.
void KB2ActionData::commitBoardData(const QVariant &record)
{
    KB2ChangeId change = 0;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        change = currentChangeLocked();
    }
    commitBoardData(record, change);
}

// Gives the write the next place in the order, so it queues behind edits that still wait for a
// read. Without a sink the change is marked NotSent and nothing is queued.
void KB2ActionData::commitBoardData(const QVariant &record, KB2ChangeId change)
{
    Writes ready;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        if (!m_sink) {
            markNotSentLocked(change);
            return;
        }
        placeWritesLocked({++m_lastWriteOrder, 0}, {record}, change, ready);
    }
    sendWrites(ready);
}

void KB2ActionData::markNotSentLocked(KB2ChangeId change)
{
    // Nothing reaches a keyboard; the change, still held by whoever made
    // it, ends so.
    const auto it = m_changes.find(change);
    if (it != m_changes.end())
        it->second.result.outcome = KB2ChangeResult::worse(it->second.result.outcome, KB2ChangeResult::NotSent);
}

// Calls the edit with the mutex held, so an edit must not call a method that locks m_dataMutex, or
// it would deadlock. The argument false tells it that it runs at once; settleRequest passes true
// to one that had to wait.
void KB2ActionData::runEditLocked(const RecordEdit &edit, KB2ChangeId change, Writes &ready)
{
    // Set before the edit runs, so that code called by the edit can tell which place its records
    // will take.
    m_editOrder = ++m_lastWriteOrder;
    const QList<QVariant> records = edit(false);
    if (!m_sink) {
        // An edit that returned no records had nothing to send, so the lack of a sink does not
        // count against its change.
        if (!records.isEmpty())
            markNotSentLocked(change);
        return;
    }
    placeWritesLocked({m_editOrder, 0}, records, change, ready);
}

// Passes records on to ready, or holds them until no earlier place is still waiting. A place is an
// order number and a step: {5, 0} is the edit itself, {5, 1} the key records of its macro, and
// both sort before {6, 0}.
void KB2ActionData::placeWritesLocked(WritePlace place, const QList<QVariant> &records, KB2ChangeId change,
                                      Writes &ready)
{
    for (const QVariant &record : records) {
        // One hold for each record: the change stays open until settleRequest has released it once
        // for each of these writes.
        holdChangeLocked(change);
        const int type = wholeRecordType(record);
        if (type != KB2ReqNone)
            ++m_openWrites[size_t(type)];
    }
    // With nothing held and nothing waited for, the order cannot be upset and the records may
    // leave at once.
    if (m_heldWrites.empty() && m_waitingPlaces.empty()) {
        for (const QVariant &record : records)
            ready.emplace_back(record, change);
        return;
    }
    // Creates the entry even when there are no records. The loop below then still runs, which is
    // how an edit that failed or sent nothing lets the writes behind it go.
    Writes &held = m_heldWrites[place];
    for (const QVariant &record : records)
        held.emplace_back(record, change);
    // Lets go of held places from the lowest up, stopping at the first one still waited for. With
    // {5, 0} and {8, 0} waiting, writes at 6 and 7 stay; once 5 is settled they leave, while one
    // at 9 stays behind 8.
    while (!m_heldWrites.empty()
           && (m_waitingPlaces.empty() || m_heldWrites.begin()->first < *m_waitingPlaces.begin())) {
        for (auto &write : m_heldWrites.begin()->second)
            ready.push_back(std::move(write));
        m_heldWrites.erase(m_heldWrites.begin());
    }
}

// To be called with the mutex released: a sink that settled a request from within this call would
// lock it again.
void KB2ActionData::sendWrites(const Writes &writes)
{
    for (const auto &[record, change] : writes)
        m_sink->commitBoardData(record, change);
}

// --- Changes and what was read -------------------------------------------------

void KB2ActionData::runChange(QObject *context, const std::function<void()> &edits, ChangeDone done)
{
    // Runs the edits as one change and reports a single result through done. The change counts its
    // holds: one for the edits themselves, one for each write, queued edit or inner change. If the
    // edits cause none of these, it ends before this method returns.
    KB2ChangeId change = 0;
    KB2ChangeId outer = 0;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        change = ++m_lastChange;
        OpenChange &open = m_changes[change];
        open.outstanding = 1; // held until the edits have run
        open.context = context;
        open.done = std::move(done);
        outer = currentChangeLocked();
        open.parent = outer;
        // A change started inside another one holds it, so the outer one cannot end before the
        // inner one has. releaseChangeLocked gives this hold back through the parent id.
        holdChangeLocked(outer);
        m_buildingChange = change;
        // Remembered so that work done meanwhile on another thread is not booked on this change.
        m_buildingThread = std::this_thread::get_id();
    }
    // Runs without the lock, because the editing methods it calls take the lock themselves.
    edits();
    std::vector<std::function<void()>> fired;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        // Puts the outer change back, so edits that follow in an enclosing runChange are booked
        // there again.
        m_buildingChange = outer;
        releaseChangeLocked(change, {}, fired);
    }
    fireAll(fired);
}

// Gives 0, meaning no change, on a thread other than the one building the change, or when none is
// being built.
KB2ChangeId KB2ActionData::currentChangeLocked() const
{
    return m_buildingThread == std::this_thread::get_id() ? m_buildingChange : 0;
}

// An id with no open change is ignored, so callers may pass 0 without a test.
void KB2ActionData::holdChangeLocked(KB2ChangeId change)
{
    const auto it = m_changes.find(change);
    if (it != m_changes.end())
        ++it->second.outstanding;
}

// Gives back one hold and merges its result. On the last hold the change is removed, its parent is
// released with the final result, and the callback is posted. The wake-ups go into fired, for the
// caller to run once the lock is off.
void KB2ActionData::releaseChangeLocked(KB2ChangeId change, KB2ChangeResult result,
                                        std::vector<std::function<void()>> &fired)
{
    const auto it = m_changes.find(change);
    if (it == m_changes.end())
        return;
    OpenChange &open = it->second;
    // The heaviest outcome is kept together with its request type, and on equal weight the earlier
    // one stays. One refused write among several acknowledged ones therefore marks the whole
    // change.
    if (KB2ChangeResult::weight(result.outcome) > KB2ChangeResult::weight(open.result.outcome))
        open.result = result;
    if (--open.outstanding > 0)
        return;
    // Copied out first, because open refers into the map and is gone after the erase below.
    QPointer<QObject> context = open.context;
    ChangeDone done = std::move(open.done);
    const KB2ChangeResult outcome = open.result;
    const KB2ChangeId parent = open.parent;
    m_changes.erase(it);
    // The parent goes first, so if this was its last hold, its result is posted ahead of this
    // change's own.
    if (parent != 0)
        releaseChangeLocked(parent, outcome, fired);
    // Nobody is left to tell if there is no callback, the context object has been destroyed or the
    // application object is gone. The parent has been released by then in any case.
    if (!done || !context || !QCoreApplication::instance())
        return;
    // Posted here, under the model's lock, so that results reach the GUI in
    // the order they were released; the context is checked again there.
    m_results.post(context, std::move(done), outcome);
    fired.push_back([this] { m_results.wake(); });
}

void KB2ActionData::fireAll(const std::vector<std::function<void()>> &fired)
{
    for (const auto &fire : fired)
        fire();
}

bool KB2ActionData::isRecordRead(int requestType) const
{
    if (requestType < 0 || requestType >= int(m_readRecords.size()))
        return false;
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_readRecords.test(size_t(requestType));
}

// To be called after the record has been stored: for sensitivity and lighting it copies the
// working record into the confirmed one, which a later failed write falls back to. A full read of
// the key parameters also ends the doubt about single keys.
void KB2ActionData::markRecordRead(int requestType)
{
    if (requestType < 0 || requestType >= int(m_readRecords.size()))
        return;
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_readRecords.set(size_t(requestType));
    if (requestType == KB2ReqKeyParams)
        m_keyStale.reset();
    if (requestType == KB2ReqSensitivity)
        m_confirmedDB = m_boardDB;
    else if (requestType == KB2ReqLighting)
        m_confirmedPRGB = m_boardPRGB;
}

// Makes later edits read again before they write. The mirrored values stay, as do queued edits and
// the note of which reads were asked for, so answers still on their way find their edits.
void KB2ActionData::forgetReadRecords()
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_readRecords.reset();
    m_keyModeKnown.reset();
    m_keyStale.reset();
}

void KB2ActionData::readFirst(int requestType, QObject *context, ChangeDone done)
{
    // An edit without records borrows the waiting of editRecord: the change ends once the record
    // is read, or straight away if it already was, and nothing is written.
    runChange(context, [this, requestType] { editRecord(requestType, [](bool) { return QList<QVariant>(); }); },
              std::move(done));
}

// Stores the mode reported for one key. This also marks the mode as known, which lets editKeyModes
// run without a full read of the key parameters.
void KB2ActionData::storeKeyMode(uint16_t keyValue, uint16_t keyMode)
{
    const int cell = cellOfKey(keyValue);
    if (cell < 0)
        return;
    std::lock_guard<std::mutex> lock(m_dataMutex);
    const uint16_t binding = keyMode & kKB2KeyModeBindMask;
    m_boardLayout.setValue(KB2ParamKeyMode, cell, binding);
    // Gets the unmasked mode, because the work mode is derived from it and the binding bits alone
    // would have lost it.
    confirmKeyParamLocked(cell, KB2ParamKeyMode, keyMode);
    m_keyModeKnown.set(size_t(cell));
    m_keyStale.reset(size_t(cell));
}

void KB2ActionData::storeKeyParam(uint16_t keyValue, int param, uint16_t value)
{
    const int cell = cellOfKey(keyValue);
    std::lock_guard<std::mutex> lock(m_dataMutex);
    if (!m_boardLayout.setValue(param, cell, value))
        return;
    confirmKeyParamLocked(cell, param, value);
    m_keyStale.reset(size_t(cell));
}

// Splits a key mode in two: the work mode goes to its own array and the layout plane keeps the
// binding bits. Other parameters are stored as they come.
void KB2ActionData::confirmKeyParamLocked(int cell, int param, uint16_t value)
{
    if (param == KB2ParamKeyMode) {
        m_confirmedWorkMode[size_t(cell)] = uint8_t(kb2_work_mode_of_key_mode(value));
        value &= kKB2KeyModeBindMask;
    }
    m_confirmedLayout.setValue(param, cell, value);
}

// Gives -1 for a key without an entry on the layer, and also for one whose assigned value matched
// no key id.
int KB2ActionData::assignedKey(int layer, int keyId) const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_layerKeyMap.value(layer).value(keyId, -1);
}

int KB2ActionData::keyBinding(int keyId) const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return bindingNibble(keyId);
}

// Tells whether the key has a cell and no unanswered write has left its values in doubt. Unlike
// keyModeKnownLocked, it does not ask whether anything was read yet.
bool KB2ActionData::isKeyKnown(int keyId) const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    const int cell = cellOfKey(lenientKeyValue(keyId));
    return cell >= 0 && !m_keyStale.test(size_t(cell));
}

// The stored entry supplies the work mode but carries the global distances, so the three distances
// are replaced by the key's own from the layout. A key without a cell keeps the stored ones.
KeyTouchEntry KB2ActionData::keyTouch(int keyId) const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    KeyTouchEntry entry = m_keyTouchMap.value(keyId);
    const int cell = cellOfKey(lenientKeyValue(keyId));
    if (cell >= 0) {
        entry.travel = m_boardLayout.travel[size_t(cell)];
        entry.pressDistance = m_boardLayout.rtPress[size_t(cell)];
        entry.releaseDistance = m_boardLayout.rtRelease[size_t(cell)];
    }
    return entry;
}

void KB2ActionData::restoreConfirmedLocked(int requestType)
{
    if (requestType == KB2ReqSensitivity) {
        // The per-key planes come from the sweep, not from this record.
        const auto planes = m_boardDB.planes;
        m_boardDB = m_confirmedDB;
        m_boardDB.planes = planes;
    } else if (requestType == KB2ReqLighting) {
        m_boardPRGB = m_confirmedPRGB;
    }
}

// Takes the edit's place in the order now, not when it runs, so writes made later stay behind it.
// The hold on the change is given back by settleRequest. Both callbacks are called under the
// mutex.
void KB2ActionData::queuePendingLocked(int requestType, KB2ChangeId change, std::function<bool()> ready,
                                       RecordEdit edit)
{
    const uint64_t order = ++m_lastWriteOrder;
    m_pendingEdits.push_back({requestType, change, order, std::move(ready), std::move(edit)});
    m_waitingPlaces.insert({order, 0});
    holdChangeLocked(change);
}

// Runs the edit now if the record was read, otherwise queues it behind a read. With neither the
// record nor a sink, the edit is dropped and its change is told Unread.
void KB2ActionData::editRecord(int requestType, RecordEdit edit)
{
    Writes ready;
    KB2ChangeId change = 0;
    bool askRead = false;
    std::vector<std::function<void()>> fired;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        change = currentChangeLocked();
        if (m_readRecords.test(size_t(requestType))) {
            runEditLocked(edit, change, ready);
        } else if (!m_sink) {
            // Holding and releasing again leaves the count as it was. The pair serves to merge the
            // Unread result into the change.
            holdChangeLocked(change);
            releaseChangeLocked(change, {KB2ChangeResult::Unread, requestType}, fired);
        } else {
            // Fields the user did not touch must be the keyboard's own: the
            // edit waits for the record.
            qCDebug(lcKB2) << "record" << requestType << "not read yet: read before the write";
            queuePendingLocked(
                requestType, change, [this, requestType] { return m_readRecords.test(size_t(requestType)); },
                std::move(edit));
            // One read serves the edits that wait for this record, so a second edit queues without
            // asking again. The flag is cleared when the answer is settled.
            askRead = !m_readsAsked.test(size_t(requestType));
            m_readsAsked.set(size_t(requestType));
        }
    }
    fireAll(fired);
    if (askRead)
        m_sink->readBoardRecord(requestType, 0);
    sendWrites(ready);
}

// A stale key counts as unknown whatever was read before. Otherwise a full read of the key
// parameters or a read of this one key will do; a key without a cell can become known through the
// full read alone.
bool KB2ActionData::keyModeKnownLocked(int keyId) const
{
    const int cell = cellOfKey(lenientKeyValue(keyId));
    if (cell >= 0 && m_keyStale.test(size_t(cell)))
        return false;
    return m_readRecords.test(KB2ReqKeyParams) || (cell >= 0 && m_keyModeKnown.test(size_t(cell)));
}

// The counterpart of editRecord for single keys: it asks for the given parameters of those keys
// whose mode is unknown and leaves the edit waiting until their modes are known.
void KB2ActionData::editKeyModes(const QList<int> &keyIds, RecordEdit edit, const QVector<uint8_t> &params)
{
    Writes ready;
    QList<QVariant> reads;
    KB2ChangeId change = 0;
    std::vector<std::function<void()>> fired;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        change = currentChangeLocked();
        QList<int> unknown;
        for (int keyId : keyIds) {
            if (!keyModeKnownLocked(keyId) && !unknown.contains(keyId))
                unknown.append(keyId);
        }
        if (unknown.isEmpty()) {
            runEditLocked(edit, change, ready);
        } else if (!m_sink) {
            holdChangeLocked(change);
            releaseChangeLocked(change, {KB2ChangeResult::Unread, KB2ReqKeyParams}, fired);
        } else {
            // A key mode carries the key's binding: the keyboard's own is
            // read before a write that keeps it.
            qCDebug(lcKB2) << unknown.size() << "key modes not read yet: read before the write";
            queuePendingLocked(
                KB2ReqKeyParams, change,
                [this, unknown] {
                    return std::all_of(unknown.begin(), unknown.end(),
                                       [this](int keyId) { return keyModeKnownLocked(keyId); });
                },
                std::move(edit));
            // Lays out the pairs of key and parameter in one run and cuts it into records of
            // kEntries. With 3 keys and 2 parameters there are 6 entries; entry 3 is key 3 / 2 = 1
            // with parameter 3 % 2 = 1, both counted from 0.
            const int entries = int(unknown.size() * params.size());
            for (int first = 0; first < entries; first += STU_BoardFromKey::kEntries) {
                STU_BoardFromKey read;
                // The last record may be only partly filled; its other slots keep what fillUnused
                // put there.
                read.fillUnused();
                const int count = std::min(int(STU_BoardFromKey::kEntries), entries - first);
                for (int i = 0; i < count; ++i) {
                    const int entry = first + i;
                    read.key[size_t(i)] = lenientIndex(unknown.at(entry / params.size()));
                    read.param[size_t(i)] = params.at(entry % params.size());
                    read.value[size_t(i)] = 0xFFFF;
                }
                reads.append(QVariant::fromValue(read));
            }
            // Counted under the lock before the reads are sent, so a quick answer cannot be taken
            // for the last one.
            m_keyModeReads += int(reads.size());
        }
    }
    fireAll(fired);
    for (const QVariant &read : reads)
        m_sink->readBoardRecord(KB2ReqKeyParams, 0, read);
    sendWrites(ready);
}

// Ends one request. An answered read runs the edits that waited for it; a write that was not
// acknowledged puts the model back to the confirmed values. Either way the request's hold on its
// change is released. Follow-up writes and reads are gathered under the lock and sent after it.
void KB2ActionData::settleRequest(int requestType, bool write, KB2ChangeId change,
                                  KB2ChangeResult::Outcome outcome, const QVariant &record)
{
    const bool wholeRecord = requestType == KB2ReqSensitivity || requestType == KB2ReqLighting;
    std::vector<std::pair<QVariant, KB2ChangeId>> commits;
    std::vector<std::function<void()>> fired;
    bool reread = false;
    QVariant keyReread;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        if (write && record.isValid()) {
            keyReread = record.userType() == qMetaTypeId<STU_BoardFromKey>()
                            ? settleKeyWriteLocked(record.value<STU_BoardFromKey>(), outcome)
                            : settleBindingWriteLocked(record, outcome);
            // The extra hold must come before the release further down, or the change could end
            // before the read that follows. That read is sent with the same change id and gives
            // the hold back when it is settled.
            if (keyReread.isValid()) {
                // The change ends once the keyboard said what it holds.
                holdChangeLocked(change);
                ++m_keyModeReads;
            }
        }
        // Per-key reads answer together: the edits wait for the last one.
        const bool keyModeRead = !write && requestType == KB2ReqKeyParams;
        // Counts down the reads still out: with 3 of them, the edits run at the third answer. The
        // test for more than 0 keeps the count from going negative on a key read that was not
        // counted.
        const bool lastKeyModeRead = keyModeRead && m_keyModeReads > 0 && --m_keyModeReads == 0;
        if (!write && (keyModeRead ? lastKeyModeRead : requestType > 0 && requestType < int(m_readsAsked.size()))) {
            // Cleared on failure too, so that a later edit can ask for the record again.
            if (!keyModeRead)
                m_readsAsked.reset(size_t(requestType));
            std::vector<PendingEdit> waiting;
            for (auto it = m_pendingEdits.begin(); it != m_pendingEdits.end();) {
                if (it->requestType == requestType) {
                    waiting.push_back(std::move(*it));
                    it = m_pendingEdits.erase(it);
                } else {
                    ++it;
                }
            }
            for (PendingEdit &pending : waiting) {
                KB2ChangeResult result;
                // For key modes the outcome of the last read does not decide, since several reads
                // took part; what counts is whether the keys are known by now. A whole record must
                // have been acknowledged as well.
                const bool read = (keyModeRead || outcome == KB2ChangeResult::Acknowledged) && pending.ready();
                // Must happen before placeWritesLocked below. While this place is still listed as
                // waiting, neither its own records nor those behind it would be let go.
                m_waitingPlaces.erase({pending.order, 0});
                QList<QVariant> records;
                if (read) {
                    // Gives the edit the place it took when it was queued, not a new one at the
                    // end.
                    m_editOrder = pending.order;
                    records = pending.edit(true);
                } else {
                    qCWarning(lcKB2) << "record" << requestType << "could not be read; the edit was not sent";
                    result = {KB2ChangeResult::Unread, requestType};
                }
                // Also lets go of the writes made after it.
                placeWritesLocked({pending.order, 0}, records, pending.change, commits);
                releaseChangeLocked(pending.change, result, fired);
            }
        }
        if (write && requestType == KB2ReqMacro)
            settleMacroStepsLocked(record, outcome, commits, fired);
        // Counts the write as done whatever its outcome, so takeReportedRecord can accept reported
        // records again.
        if (wholeRecord && write && m_openWrites[size_t(requestType)] > 0)
            --m_openWrites[size_t(requestType)];
        if (wholeRecord && write && outcome != KB2ChangeResult::Acknowledged) {
            // The keyboard did not take it: the model holds what the keyboard
            // holds, and after silence that is not known any more.
            restoreConfirmedLocked(requestType);
            if (outcome == KB2ChangeResult::NoReply) {
                // It may have taken it: read again what it holds.
                m_readRecords.reset(size_t(requestType));
                // A read that is already on its way will do; asking twice is avoided.
                reread = !m_readsAsked.test(size_t(requestType));
                m_readsAsked.set(size_t(requestType));
            }
        }
        // Comes after the waiting edits and the reread took their holds, so a change they share
        // cannot end too early.
        if (change != 0)
            releaseChangeLocked(change, {outcome, 0}, fired);
    }
    fireAll(fired);
    sendWrites(commits);
    if (reread)
        m_sink->readBoardRecord(requestType, 0);
    if (keyReread.isValid())
        m_sink->readBoardRecord(KB2ReqKeyParams, change, keyReread);
}

// A macro's key records wait at a gate until the keyboard has answered for the steps. This counts
// the step writes down and, at the last one, sends the key records or gives them up.
void KB2ActionData::settleMacroStepsLocked(const QVariant &record, KB2ChangeResult::Outcome outcome,
                                           std::vector<std::pair<QVariant, KB2ChangeId>> &commits,
                                           std::vector<std::function<void()>> &fired)
{
    if (record.userType() != qMetaTypeId<STU_BoardFromMACRO>())
        return;
    // Each macro covers 256 units of offset, so an offset of 512 to 767 belongs to macro 2.
    const int number = record.value<STU_BoardFromMACRO>().offset / 256;
    const auto gate = std::find_if(m_macroGates.begin(), m_macroGates.end(),
                                   [number](const MacroGate &g) { return g.number == number; });
    if (gate == m_macroGates.end())
        return;
    // The worst outcome is kept, so one step that was not acknowledged is enough to hold back the
    // key records.
    gate->outcome = KB2ChangeResult::worse(gate->outcome, outcome);
    if (--gate->stepsLeft > 0)
        return;
    // Copied because the erase that follows invalidates the iterator, while the rest still needs
    // the gate's data.
    const MacroGate done = *gate;
    m_macroGates.erase(gate);
    m_waitingPlaces.erase({done.order, 1});
    const bool taken = done.outcome == KB2ChangeResult::Acknowledged;
    if (!taken) {
        qCWarning(lcKB2) << "macro" << number << "steps not taken; its key was left as it was";
        // The key keeps its mode on the keyboard: so does the mirror.
        for (const QVariant &keyRecord : done.keyRecords)
            settleKeyWriteLocked(keyRecord.value<STU_BoardFromKey>(), KB2ChangeResult::Refused);
    }
    // Called with an empty list when the steps failed, since writes queued behind the gate must be
    // let go all the same.
    placeWritesLocked({done.order, 1}, taken ? done.keyRecords : QList<QVariant>(), done.change, commits);
    releaseChangeLocked(done.change, {}, fired);
}

namespace {

// The device indices a binding record binds, and the key mode it gives them.
template<typename Record>
bool boundIndices(const QVariant &record, BindKeyType type, std::vector<uint8_t> &indices, uint8_t &mode)
{
    // Returns false without touching indices or mode if the record is of another type. The caller
    // can therefore chain the calls with || and stop at the one that matches.
    if (record.userType() != qMetaTypeId<Record>())
        return false;
    const auto r = record.value<Record>();
    for (size_t i = 0; i < size_t(Record::kEntries); ++i) {
        if (r.key[i] != kKB2NoKey)
            indices.push_back(r.key[i]);
    }
    mode = uint8_t(keyModeOf(type));
    return true;
}

} // namespace

// A binding write changes the key mode of the keys it names, although it carries no key mode
// itself. This brings the mirror in line and returns a read to send if the keyboard did not
// answer, otherwise an invalid QVariant.
QVariant KB2ActionData::settleBindingWriteLocked(const QVariant &record, KB2ChangeResult::Outcome outcome)
{
    std::vector<uint8_t> indices;
    uint8_t mode = 0;
    const bool binding = boundIndices<STU_BoardFromTDKS>(record, BindDKS, indices, mode)
                         || boundIndices<STU_BoardFromDDKS>(record, BindMPT, indices, mode)
                         || boundIndices<STU_BoardFromMT>(record, BindMT, indices, mode)
                         || boundIndices<STU_BoardFromTGL>(record, BindTGL, indices, mode)
                         || boundIndices<STU_BoardFromEND>(record, BindEND, indices, mode)
                         || boundIndices<STU_BoardFromSOCD>(record, BindSOCD, indices, mode)
                         || boundIndices<STU_BoardFromRS>(record, BindRS, indices, mode);
    // A binding that was refused or never sent left the key modes alone, so there is nothing to
    // adjust.
    if (!binding || outcome == KB2ChangeResult::Refused || outcome == KB2ChangeResult::NotSent)
        return {};
    // The keyboard gives a bound key the binding's mode: so does the model,
    // or, after silence, it reads the mode again.
    STU_BoardFromKey written;
    written.fillUnused();
    for (size_t i = 0; i < indices.size() && i < size_t(STU_BoardFromKey::kEntries); ++i) {
        written.key[i] = indices[i];
        written.param[i] = KB2ParamKeyMode;
        written.value[i] = mode;
    }
    if (outcome == KB2ChangeResult::Acknowledged) {
        // Sets the working and the confirmed layout alike, so a later failed key write does not
        // bring back the mode from before the binding.
        for (size_t i = 0; i < indices.size(); ++i) {
            const int cell = cellOfKey(kb2KeyCodeTable[indices[i]]);
            if (cell >= 0) {
                m_boardLayout.setValue(KB2ParamKeyMode, cell, mode);
                m_confirmedLayout.setValue(KB2ParamKeyMode, cell, mode);
            }
        }
        return {};
    }
    // What remains here is an unanswered write. The record built above stands in for a key write,
    // so the modes fall back to the confirmed ones, the keys turn stale and a read is returned.
    return settleKeyWriteLocked(written, outcome);
}

// Settles a key write entry by entry: an acknowledged value becomes the confirmed one, any other
// outcome puts the confirmed value back. After silence it also returns a record that reads those
// entries again.
QVariant KB2ActionData::settleKeyWriteLocked(const STU_BoardFromKey &written, KB2ChangeResult::Outcome outcome)
{
    STU_BoardFromKey reread;
    reread.fillUnused();
    // Counts the slots of the reread on its own, because skipped entries would otherwise leave
    // gaps. If entries 0 and 3 are in doubt, they go to slots 0 and 1.
    size_t asked = 0;
    for (size_t i = 0; i < size_t(STU_BoardFromKey::kEntries); ++i) {
        const uint16_t keyValue = kb2KeyCodeTable[written.key[i]];
        const int cell = cellOfKey(keyValue);
        const int param = written.param[i];
        if (written.key[i] == kKB2NoKey || cell < 0 || !STU_BoardFromLayout::hasPlane(param))
            continue;
        if (outcome == KB2ChangeResult::Acknowledged) {
            confirmKeyParamLocked(cell, param, written.value[i]);
            continue;
        }
        // Not taken, or not known to be: the mirror holds the keyboard's
        // last word, so the next write and a new macro's number go by it.
        m_boardLayout.setValue(param, cell, m_confirmedLayout.value(param, cell));
        // The layout plane lacks the work mode, so the touch entry is rebuilt from the confirmed
        // work mode kept beside it.
        if (param == KB2ParamKeyMode)
            addBoardKeyTouchLocked(keyValue, m_confirmedWorkMode[size_t(cell)]);
        if (outcome != KB2ChangeResult::NoReply)
            continue;
        // It may have taken it: read again what it holds.
        m_keyStale.set(size_t(cell));
        reread.key[asked] = written.key[i];
        reread.param[asked] = uint8_t(param);
        reread.value[asked] = 0xFFFF;
        ++asked;
    }
    return asked > 0 ? QVariant::fromValue(reread) : QVariant();
}

// Each record takes its own place in the order and its own turn at the lock, so a write from
// another thread may fall between two of them.
void KB2ActionData::commitAll(const QList<QVariant> &records)
{
    for (const QVariant &record : records)
        commitBoardData(record);
}

// Returns the index of the key in the per-key planes, or -1 if it has no position or lies outside
// the matrix. Callers must test for -1 before using it as an index.
int KB2ActionData::cellOfKey(uint16_t keyValue)
{
    const quint8 position = SoftwareConfig::instance()->getKeyPosition(keyValue);
    if (position == SoftwareConfig::NoPosition)
        return -1;
    // The position byte packs the row into its upper 3 bits and the column into the lower 5: 0x45
    // is row 2, column 5. These bits can name more rows and columns than the matrix has, hence the
    // range test below.
    const int row = position >> 5;
    const int column = position & 0x1F;
    if (row >= kKB2Rows || column >= kKB2Columns)
        return -1;
    return row * kKB2Columns + column;
}

// --- Lookups ---------------------------------------------------------------

int KB2ActionData::keyIdOfCodeLocked(uint16_t keyValue) const
{
    // The map goes from key id to value, so the way back is a search. If several ids share a
    // value, the first one met is returned; -1 means no match.
    for (auto it = m_keyCodeMap.cbegin(); it != m_keyCodeMap.cend(); ++it) {
        if (it.value() == keyValue)
            return it.key();
    }
    return -1;
}

// Fails for a key that is missing or has no key value and then leaves keyValue untouched, while
// lenientKeyValue answers 0 for a missing one.
bool KB2ActionData::strictKeyValue(int keyId, uint16_t &keyValue) const
{
    const auto it = m_keyCodeMap.constFind(keyId);
    if (it == m_keyCodeMap.cend() || it.value() == KB2Macro::kNoKeyValue)
        return false;
    keyValue = it.value();
    return true;
}

uint16_t KB2ActionData::lenientKeyValue(int keyId) const { return m_keyCodeMap.value(keyId, 0); }

uint8_t KB2ActionData::lenientIndex(int keyId) const { return kb2_code_to_index(lenientKeyValue(keyId)); }

uint8_t KB2ActionData::partnerIndex(int keyId) const
{
    // 255 is no device key value, so an unknown partner goes out as 0xFF.
    constexpr uint16_t kUnknownPartner = 255;
    return kb2_code_to_index(m_keyCodeMap.value(keyId, kUnknownPartner));
}

int KB2ActionData::keyIdOfIndex(uint8_t index) const { return keyIdOfCodeLocked(kb2KeyCodeTable[index]); }

// A partner that matches no key id is shown as the key itself, so the view gets an id that exists
// instead of -1.
int KB2ActionData::partnerIdOfIndex(uint8_t index, int ownId) const
{
    const int id = keyIdOfIndex(index);
    return id < 0 ? ownId : id;
}

int KB2ActionData::ownKeyIdOfEntry(uint16_t keyValue) const
{
    // Key value 0 is what an unused entry (key byte 0xFF) carries.
    return keyValue == 0 ? -1 : keyIdOfCodeLocked(keyValue);
}

// --- Entry builders, shared by the rebuild and the reply decoders -----------

DKSInfo KB2ActionData::dksEntry(int keyId, const std::array<uint8_t, 4> &bindKeys,
                                const std::array<uint8_t, 4> &actions, uint16_t travel) const
{
    DKSInfo info;
    info.key = keyId;
    // A byte that matches no key leaves -1 in bindKey, so the list stays four long and each slot
    // keeps its trigger text.
    for (int j = 0; j < 4; ++j) {
        info.bindKey.append(keyIdOfIndex(bindKeys[size_t(j)]));
        info.triggerValue.append(kb2_dks_trigger_text(actions[size_t(j)]));
    }
    const double t = umToMm(travel);
    info.touchDis = {t, kDksMiddleTravelMm, kDksMiddleTravelMm, t};
    return info;
}

MPTInfo KB2ActionData::mptEntry(int keyId, const std::array<uint8_t, 3> &bindKeys,
                                const std::array<uint16_t, 3> &travels) const
{
    MPTInfo info;
    info.key = keyId;
    for (int j = 0; j < 3; ++j) {
        info.bindKey.append(keyIdOfIndex(bindKeys[size_t(j)]));
        info.triggerValue.append(travels[size_t(j)]);
    }
    return info;
}

MTInfo KB2ActionData::mtEntry(int keyId, uint8_t holdKey, uint8_t tapKey, uint8_t time) const
{
    MTInfo info;
    info.key = keyId;
    // The hold key falls back to the key itself when unknown, but the tap key below is left at -1.
    info.pressType = partnerIdOfIndex(holdKey, keyId);
    info.clickType = keyIdOfIndex(tapKey);
    // The byte counts in steps of ten: 20 becomes 200, and the largest delay that fits is 2550.
    info.delay = time * 10;
    return info;
}

TGLInfo KB2ActionData::tglEntry(int keyId, uint8_t toggleKey, uint8_t time) const
{
    TGLInfo info;
    info.key = keyId;
    info.switchType = partnerIdOfIndex(toggleKey, keyId);
    info.delay = time * 10;
    return info;
}

// --- Stores and reply-entry decoders ----------------------------------------

void KB2ActionData::addBoardKeyBase(uint16_t keyValue, int layer, uint16_t assignedValue)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    const int keyId = keyIdOfCodeLocked(keyValue);
    const int assignedId = keyIdOfCodeLocked(assignedValue);
    qCDebug(lcKB2Frames).nospace() << "addBoardKeyBase [keyCode] " << keyValue << " " << keyId << " [mode] "
                                   << layer << " [value] " << assignedValue << " " << assignedId;
    if (keyId < 0 || layer < 0 || layer >= kLayers)
        return;
    // An assigned value that matches no key is stored as -1 rather than left out, so it replaces
    // an older assignment.
    m_layerKeyMap[layer].insert(keyId, assignedId);
    const int cell = cellOfKey(keyValue);
    if (cell >= 0)
        m_keyStale.reset(size_t(cell));
}

void KB2ActionData::addBoardKeyTouch(uint16_t keyValue, int workMode, int)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    addBoardKeyTouchLocked(keyValue, workMode);
    const int cell = cellOfKey(keyValue);
    if (cell >= 0)
        m_confirmedWorkMode[size_t(cell)] = uint8_t(workMode);
}

// Replaces the key's whole touch entry and fills the distances with the global values. The caller
// looks after the confirmed work mode, since settleKeyWriteLocked uses this to go back to it.
void KB2ActionData::addBoardKeyTouchLocked(uint16_t keyValue, int workMode)
{
    const int keyId = keyIdOfCodeLocked(keyValue);
    if (keyId < 0)
        return;
    // The per-key travel values reach the view through publishLayoutDis.
    KeyTouchEntry entry;
    entry.keyValue = keyValue;
    entry.workMode = workMode;
    entry.travel = uint16_t(mmToUm(getGlobalTouchDis()));
    entry.pressDistance = uint16_t(mmToUm(getQuickTouchPressDis()));
    entry.releaseDistance = uint16_t(mmToUm(getQuickTouchUpDis()));
    m_keyTouchMap.insert(keyId, entry);
}

// Takes the layout as the keyboard's own, so the working and the confirmed copy are both replaced.
// A variant of another type is ignored.
void KB2ActionData::storeLayout(const QVariant &layout)
{
    if (layout.userType() != qMetaTypeId<STU_BoardFromLayout>())
        return;
    const auto record = layout.value<STU_BoardFromLayout>();
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_boardLayout = record;
    m_confirmedLayout = record;
}

// Updates the working copy alone. For sensitivity and lighting, markRecordRead has to follow, as
// it takes the confirmed copy and marks the record as read.
void KB2ActionData::storeBoardRecord(const QVariant &record)
{
    const int type = record.userType();
    std::lock_guard<std::mutex> lock(m_dataMutex);
    if (type == qMetaTypeId<STU_BoardInfo2>())
        m_boardInfo = record.value<STU_BoardInfo2>();
    else if (type == qMetaTypeId<STU_BoardFromDB>())
        m_boardDB = record.value<STU_BoardFromDB>();
    else if (type == qMetaTypeId<STU_BoardFromPRGB>())
        m_boardPRGB = record.value<STU_BoardFromPRGB>();
}

// Takes over a record the keyboard reported, unless a write still open would make it out of date.
// Returns true if the model was updated.
bool KB2ActionData::takeReportedRecord(const QVariant &record, bool echo)
{
    const int type = wholeRecordType(record);
    if (type == KB2ReqNone)
        return false;
    std::lock_guard<std::mutex> lock(m_dataMutex);
    // An echo belongs to one open write, so one is allowed for it. With two open, the echo of the
    // first is turned down, because it would undo the second in the model; a report that is no
    // echo is turned down even with one open.
    if (m_openWrites[size_t(type)] > (echo ? 1 : 0))
        return false;
    if (type == KB2ReqSensitivity) {
        m_boardDB = record.value<STU_BoardFromDB>();
        m_confirmedDB = m_boardDB;
    } else {
        m_boardPRGB = record.value<STU_BoardFromPRGB>();
        m_confirmedPRGB = m_boardPRGB;
    }
    m_readRecords.set(size_t(type));
    return true;
}

void KB2ActionData::clearOriginalKeyRows()
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_originalKeyMap.clear();
}

// Stores one row as key ids. A byte that matches no key becomes -1 instead of being dropped, so
// positions in the list still match the columns.
void KB2ActionData::addOriginalKeyRow(int row, const QList<int> &keyBytes)
{
    qCDebug(lcKB2Frames) << "行：" << row << keyBytes;
    if (row < 0 || row >= kKB2Rows) {
        qCWarning(lcKB2) << "addOriginalKeyRow: row out of range" << row;
        return;
    }
    std::lock_guard<std::mutex> lock(m_dataMutex);
    QList<int> ids;
    ids.reserve(keyBytes.size());
    for (int byte : keyBytes) {
        if (byte == kFnLayerByte)
            ids.append(KeyFn1);
        else if (byte >= 0 && byte <= 0xFF)
            ids.append(keyIdOfCodeLocked(uint16_t(byte)));
        else
            ids.append(-1);
    }
    m_originalKeyMap.insert(row, ids);
}

void KB2ActionData::addBoardDKS(uint16_t keyValue, const std::array<uint8_t, 4> &bindKeys,
                                const std::array<uint8_t, 4> &actions, uint16_t travel)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    // An unused entry or an unknown key gives -1 and is skipped. The other decoders below go by
    // the same rule.
    const int keyId = ownKeyIdOfEntry(keyValue);
    if (keyId >= 0)
        m_dksMap.insert(keyId, dksEntry(keyId, bindKeys, actions, travel));
}

void KB2ActionData::addBoardMPT(uint16_t keyValue, const std::array<uint8_t, 3> &bindKeys,
                                const std::array<uint16_t, 3> &travels)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    const int keyId = ownKeyIdOfEntry(keyValue);
    if (keyId >= 0)
        m_mptMap.insert(keyId, mptEntry(keyId, bindKeys, travels));
}

void KB2ActionData::addBoardMT(uint16_t keyValue, uint8_t holdKey, uint8_t tapKey, uint8_t time)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    const int keyId = ownKeyIdOfEntry(keyValue);
    if (keyId >= 0)
        m_mtMap.insert(keyId, mtEntry(keyId, holdKey, tapKey, time));
}

void KB2ActionData::addBoardTGL(uint16_t keyValue, uint8_t toggleKey, uint8_t time)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    const int keyId = ownKeyIdOfEntry(keyValue);
    if (keyId >= 0)
        m_tglMap.insert(keyId, tglEntry(keyId, toggleKey, time));
}

void KB2ActionData::addBoardEND(uint16_t keyValue, uint8_t pairKey)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    const int keyId = ownKeyIdOfEntry(keyValue);
    if (keyId < 0)
        return;
    ENDInfo info;
    info.key = keyId;
    info.switchType = partnerIdOfIndex(pairKey, keyId);
    m_endMap.insert(keyId, info);
}

void KB2ActionData::addBoardMacro(uint16_t keyValue)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    const int keyId = ownKeyIdOfEntry(keyValue);
    if (keyId < 0)
        return;
    MACROInfo info;
    info.key = keyId;
    // Numbered by the macros already stored, so the first one becomes Macro0 and the second
    // Macro1.
    info.macroName = QStringLiteral("Macro%1").arg(m_macroMap.size());
    m_macroMap.insert(keyId, info);
}

// --- Travel limits -------------------------------------------------------------

bool KB2ActionData::setTravelLimits(const KB2TravelLimits &limits)
{
    // Refused limits leave the previous ones in force.
    if (!limits.isValid()) {
        qCWarning(lcKB2) << "travel limits refused: step" << limits.stepUm << "min" << limits.minUm << "max"
                         << limits.maxUm;
        return false;
    }
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_travelLimits = limits;
    return true;
}

KB2TravelLimits KB2ActionData::travelLimits() const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_travelLimits;
}

// --- Getters -----------------------------------------------------------------

uint32_t KB2ActionData::boardId() const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_boardInfo.boardId;
}

STU_BoardInfo2 KB2ActionData::boardInfo() const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_boardInfo;
}

QVariant KB2ActionData::layoutVariant() const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return QVariant::fromValue(m_boardLayout);
}

// A type other than these three gives an invalid QVariant.
QVariant KB2ActionData::boardRecord(int type) const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    switch (type) {
    case 1: return QVariant::fromValue(m_boardInfo);
    case 11: return QVariant::fromValue(m_boardDB);
    case 12: return QVariant::fromValue(m_boardPRGB);
    default: return {};
    }
}

int KB2ActionData::macroCount() const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_macroMap.size();
}

int KB2ActionData::keyIdOfCode(uint16_t keyValue) const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return keyIdOfCodeLocked(keyValue);
}

QMap<int, QList<int>> KB2ActionData::originalKeyValueMap() const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return KB2Snapshot::ownedCopy(m_originalKeyMap);
}

// --- Publication ---------------------------------------------------------------

void KB2ActionData::publishBoardLayout()
{
    // The values are copied under one lock, so the three publications describe the same moment,
    // and they are handed to the sink after it is released.
    QVariant touch;
    QVariant layers;
    KB2Plane16 travel;
    KB2Plane16 press;
    KB2Plane16 release;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        touch = QVariant::fromValue(KB2Snapshot::ownedCopy(m_keyTouchMap));
        layers = QVariant::fromValue(KB2Snapshot::ownedCopy(m_layerKeyMap));
        travel = m_boardLayout.travel;
        press = m_boardLayout.rtPress;
        release = m_boardLayout.rtRelease;
    }
    if (m_sink) {
        m_sink->publishLayoutDB(touch);
        m_sink->publishLayoutKey(layers);
        m_sink->publishLayoutDis(travel, press, release);
    }
    // Has to stay outside the locked block, since it takes the mutex itself. It runs without a
    // sink too, because the maps also serve the model.
    rebuildAdvancedKeyMaps();
}

void KB2ActionData::clearAdvancedKeyMapsLocked()
{
    m_dksMap.clear();
    m_mtMap.clear();
    m_tglMap.clear();
    m_mptMap.clear();
    m_endMap.clear();
    m_socdMap.clear();
    m_rsMap.clear();
    m_macroMap.clear();
}

// Derives the advanced key maps afresh from the layout and the sensitivity planes, so both should
// be stored before this runs. Entries added by the reply decoders are cleared first and come back
// only if the layout shows them.
void KB2ActionData::rebuildAdvancedKeyMaps()
{
    QList<QVariant> maps;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        clearAdvancedKeyMapsLocked();

        const uint8_t model = m_boardInfo.modelByte();
        // Starts before the first cell; kb2_next_layout_key moves it on with each call, so the
        // continue below cannot stall the loop.
        int position = -1;
        while (true) {
            const uint16_t keyValue = kb2_next_layout_key(position, model);
            // The end shows in the position, not in the key value, so it is tested before the
            // value is used.
            if (position >= kKB2Cells)
                break;
            const int keyId = keyIdOfCodeLocked(keyValue);
            if (keyId < 0)
                continue;
            // A key the keyboard did not report has no cell to read.
            const int cell = cellOfKey(keyValue);
            if (cell >= 0)
                addLayoutEntry(keyId, cell);
        }

        appendIfFilled(maps, m_dksMap);
        appendIfFilled(maps, m_mtMap);
        appendIfFilled(maps, m_tglMap);
        appendIfFilled(maps, m_mptMap);
        appendIfFilled(maps, m_endMap);
        appendIfFilled(maps, m_socdMap);
        appendIfFilled(maps, m_rsMap);
        appendIfFilled(maps, m_macroMap);
    }
    for (const QVariant &map : maps) {
        if (m_sink)
            m_sink->publishAdvancedKey(map);
    }
}

// Turns one cell into an entry in the map that its key mode selects. The caller holds the mutex
// and passes a valid cell, which is used as an index without a further test.
void KB2ActionData::addLayoutEntry(int keyId, int cell)
{
    const STU_BoardFromLayout &l = m_boardLayout;
    const auto c = size_t(cell);
    const auto bound = [&](int j) { return l.bindKey[size_t(j)][c]; };
    const auto partner = [&]() { return partnerIdOfIndex(bound(0), keyId); };

    // The work mode bits are masked off, since the binding type is looked up by the binding bits
    // alone. A mode without a type means the key has no advanced binding and gets no entry.
    const AdvancedKeyType *type = AdvancedKeyTypes::ofKeyMode(l.keyMode[c] & kKB2KeyModeBindMask);
    if (!type)
        return;
    switch (type->type) {
    case BindDKS:
        // The travel comes from plane 2 of the sensitivity record, not from the layout. MPT below
        // uses planes 2, 3 and 4 for its three bound keys.
        m_dksMap.insert(keyId,
                        dksEntry(keyId, {bound(0), bound(1), bound(2), bound(3)},
                                 {l.dksAction[0][c], l.dksAction[1][c], l.dksAction[2][c], l.dksAction[3][c]},
                                 m_boardDB.planes[2][c]));
        break;
    case BindMPT:
        m_mptMap.insert(keyId,
                        mptEntry(keyId, {bound(0), bound(1), bound(2)},
                                 {m_boardDB.planes[2][c], m_boardDB.planes[3][c], m_boardDB.planes[4][c]}));
        break;
    case BindMT: m_mtMap.insert(keyId, mtEntry(keyId, bound(0), bound(1), l.holdTime[c])); break;
    case BindTGL: m_tglMap.insert(keyId, tglEntry(keyId, bound(0), l.holdTime[c])); break;
    case BindEND: m_endMap.insert(keyId, ENDInfo{keyId, partner()}); break;
    case BindSOCD: m_socdMap.insert(keyId, SOCDInfo{keyId, partner()}); break;
    case BindRS: m_rsMap.insert(keyId, RSInfo{keyId, partner()}); break;
    // Keys arrive in layout order, so once the slots are full, macro keys further on get no entry.
    case BindMACRO:
        // The keyboard holds at most four macros.
        if (m_macroMap.size() < kMacroSlots) {
            MACROInfo info;
            info.key = keyId;
            info.macroName = QStringLiteral("Macro%1").arg(m_macroNameCounter++);
            info.extraValue = l.macroBase[c];
            m_macroMap.insert(keyId, info);
        }
        break;
    case BindNone: break;
    }
}
