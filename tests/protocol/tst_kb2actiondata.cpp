/*
 * Checks how KB2ActionData turns setter calls into keyboard records, and stored read-outs into the
 * maps it publishes. RecordingModel stands where the keyboard link would be: it keeps the records
 * committed, the reads asked for and the maps published, and a case plays the keyboard's answers
 * with answerCommits() and settleRequest(). The answers matter, as some writes are held back until
 * a read or an earlier record is settled. init() fills the key matrix and then builds a new model
 * for each case, and cleanup() checks that nothing left the model while its lock was held.
 */
#include "KB2ActionData.h"
#include "KB2KeyTables.h"
#include "KeyType.h"
#include "RecordingModel.h"
#include "ResetEachCase.h"
#include "SoftwareConfig.h"
#include "TestKeyIds.h"
#include "TestWaits.h"

#include <QtTest>

#include <memory>
#include <optional>
#include <thread>
#include <tuple>

namespace {

// A key goes by several numbers here: its id (kA), its 16-bit key value, its device index in a
// record and its cell in the read-out planes. An id that the default map does not hold, such as
// kFn, gives the value 0.
uint16_t valueOf(int keyId) { return kb2DefaultKeyValueMap().value(keyId); }

// The number that records carry for a key. 0xFF stands in its place where a record names no key.
int indexOf(int keyId) { return kb2_code_to_index(valueOf(keyId)); }

int cellOf(int keyId) { return KB2ActionData::cellOfKey(valueOf(keyId)); }

// A macro step names its key by text, so initKeyNameMap() has to run before this is used.
MACRO_Key step(int keyId, bool down, int delay) { return MACRO_Key{down, getKeyName(keyId), delay}; }

// Per-key planes as a full read-out leaves them, built key by key.
struct LayoutBuilder {
    // Holds modes, bound keys, hold times, travels and macro bases by cell. The DKS and MPT
    // travels are not here but in the planes of db, so a case that needs them sets both members.
    STU_BoardFromLayout layout;
    STU_BoardFromDB db = STU_BoardFromDB::defaults();

    // The nibble is the low half of the key mode and tells the kind of binding: 1 DKS, 2 MPT, 3
    // MT, 4 TGL, 5 END, 6 macro, 8 SOCD, 9 RS. The high half is free for the travel mode, so 0x23
    // is an MT key in rapid trigger. In bound, -1 leaves that place without a key (0xFF).
    LayoutBuilder &bind(int keyId, int nibble, QList<int> bound = {})
    {
        const auto c = size_t(cellOf(keyId));
        layout.keyMode[c] = uint8_t(nibble);
        for (int j = 0; j < bound.size(); ++j)
            layout.bindKey[size_t(j)][c] = uint8_t(bound[j] < 0 ? 0xFF : indexOf(bound[j]));
        return *this;
    }
    LayoutBuilder &macro(int keyId, int number)
    {
        bind(keyId, 6);
        // Each macro has 256 step places, so the base is its number times 256: macro 2 starts at
        // 512.
        layout.macroBase[size_t(cellOf(keyId))] = uint16_t(number * 256);
        return *this;
    }
    void storeInto(KB2ActionData &model) const
    {
        model.storeLayout(QVariant::fromValue(layout));
        model.storeBoardRecord(QVariant::fromValue(db));
    }
};

} // namespace

class TestKB2ActionData : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RecordingModel> m;

private slots:
    // Runs once, ahead of init(). The records travel in QVariants and are told apart by their meta
    // type ids, and step() needs the key names.
    void initTestCase()
    {
        kb2RegisterMetaTypes();
        initKeyNameMap();
    }

    void init()
    {
        // The keyboard reports the default 104-key matrix.
        const KB2Plane16 &block = kb2_layout_block(0);
        // Cells are counted row by row, so the quotient is the row and the remainder the column:
        // cell kKB2Columns + 1 is row 1, column 1.
        for (int cell = 0; cell < kKB2Cells; ++cell)
            SoftwareConfig::instance()->setMatrixKey(cell / kKB2Columns, cell % kKB2Columns,
                                                     block[size_t(cell)]);
        // LayoutBuilder casts a cell to size_t, so a key missing from the matrix, with a negative
        // cell, would write far outside the planes. When init() fails, Qt Test skips the case.
        QVERIFY(cellOf(kA) >= 0);
        m = std::make_unique<RecordingModel>();
    }

    // Runs after each case and data row, so the lock rule is checked on all the paths the cases
    // take. A case that breaks it on purpose has to set lockedCalls back to 0.
    void cleanup()
    {
        QVERIFY2(m->lockedCalls == 0, "a record was committed or a map published under the model's lock");
    }

    // Commits once with the lock held on purpose, to show that the counter behind cleanup() does
    // count. With a counter stuck at 0, cleanup() would accept any model.
    void lockCheckSeesAHeldLock()
    {
        m->lock().lock();
        m->commitBoardData(QVariant::fromValue(STU_BoardFromKey()), 0);
        m->lock().unlock();
        QCOMPARE(m->lockedCalls, 1);
        // Without this, cleanup() would fail the case for the call made on purpose above.
        m->lockedCalls = 0;
    }

    void keyParamsGoOutFourteenToARecord_data()
    {
        QTest::addColumn<int>("items");
        // A record has room for 14 entries: 30 items make 14, 14 and 2. No items make no record at
        // all, not an empty one.
        QTest::addColumn<QList<int>>("recordSizes");
        QTest::newRow("30") << 30 << QList<int>{14, 14, 2};
        QTest::newRow("14") << 14 << QList<int>{14};
        QTest::newRow("1") << 1 << QList<int>{1};
        QTest::newRow("none") << 0 << QList<int>{};
    }

    void keyParamsGoOutFourteenToARecord()
    {
        QFETCH(int, items);
        QFETCH(QList<int>, recordSizes);
        const QList<int> keys{kEsc, kQ, kW, kE, kR, kA, kS, kD};
        QList<KeyParamCmd> params;
        QList<Entry> expected;
        for (int i = 0; i < items; ++i) {
            const int key = keys[i % keys.size()];
            // The keys repeat after eight, but the travels 100, 101, 102 and so on do not, so a
            // lost, doubled or misplaced entry shows.
            params.append({key, KB2ParamTravel, 100 + i});
            expected.append({indexOf(key), KB2ParamTravel, 100 + i});
        }
        m->setBoardKeyParams(params);

        QCOMPARE(m->commits.size(), recordSizes.size());
        for (int r = 0; r < recordSizes.size(); ++r)
            QCOMPARE(keyEntries(m->commits[r]), filled(expected.mid(r * 14, recordSizes[r])));
    }

    // A key without a key value is still sent here, under device index 0, unlike in the binding
    // setters, which send nothing for it. Values are cut to 16 bits at both ends: 70000 becomes
    // 0xFFFF and -5 becomes 0. No travel limits were reported, so they play no part.
    void keyParamsLookUpLenientlyAndClampValues()
    {
        m->setBoardKeyParams(
            {{kFn, KB2ParamKeyMode, 0x10}, {kA, KB2ParamTravel, 70000}, {kS, KB2ParamTravel, -5}});
        QCOMPARE(m->commits.size(), 1);
        QCOMPARE(keyEntries(m->commits[0]),
                 filled({{0x00, 8, 0x10}, {indexOf(kA), 4, 0xFFFF}, {indexOf(kS), 4, 0}}));
    }

    void keyModesReadBeforeAWriteThatKeepsThem_data()
    {
        QTest::addColumn<bool>("rapid");
        QTest::addColumn<bool>("readAnswered");
        QTest::addColumn<int>("sentMode"); // -1: nothing sent
        // The mode sent joins the new travel mode with the binding read from the keyboard: 0x20
        // for rapid trigger and 3 for MT give 0x23, and 0x10 for own travel and 4 for TGL give
        // 0x14.
        QTest::newRow("rapid trigger on an MT key") << true << true << 0x23;
        QTest::newRow("own travel on a TGL key") << false << true << 0x14;
        QTest::newRow("rapid trigger, read lost") << true << false << -1;
        QTest::newRow("own travel, read lost") << false << false << -1;
    }

    // After a failed per-key read, a write of a key's mode reads that key's
    // mode first and keeps its binding; when that read fails nothing is sent
    // and the change says which record could not be read.
    void keyModesReadBeforeAWriteThatKeepsThem()
    {
        QFETCH(bool, rapid);
        QFETCH(bool, readAnswered);
        QFETCH(int, sentMode);
        // Puts the model where a failed read-out leaves it: it does not know the key modes and may
        // not write one blindly.
        m->forgetReadRecords();
        QObject context;
        std::optional<KB2ChangeResult> result;
        // runChange ties the records sent inside the first function to one result. The second
        // function gets it later through the event loop, hence the QTRY checks below.
        m->runChange(
            &context,
            [&] {
                if (rapid) {
                    KeyTouchEntry entry;
                    entry.workMode = KeyTouchEntry::RapidTrigger;
                    m->setBoardQuickTouch({{kA, entry}});
                } else {
                    // The screen knows no binding: the mode it sends has none.
                    m->setBoardKeyParams({{kA, KB2ParamKeyMode, 0x10}, {kA, KB2ParamTravel, 1230}});
                }
            },
            [&](KB2ChangeResult r) { result = r; });
        // The write is held back whole: its travel entry needs no read but does not go out ahead
        // of the mode. Only the mode is asked for, and a read entry has 0xFFFF in the place of the
        // value.
        QVERIFY(m->commits.isEmpty());
        QCOMPARE(m->reads, QList<int>{KB2ReqKeyParams});
        QCOMPARE(keyEntries(m->readKeys.first()), filled({{indexOf(kA), KB2ParamKeyMode, 0xFFFF}}));

        // The mode is stored before the request is settled. Settling releases the waiting write,
        // which takes the binding from the model at that moment.
        if (readAnswered)
            m->storeKeyMode(valueOf(kA), rapid ? 0x03 : 0x04);
        m->settleRequest(KB2ReqKeyParams, false, 0,
                         readAnswered ? KB2ChangeResult::Acknowledged : KB2ChangeResult::NoReply);
        if (sentMode < 0) {
            QVERIFY(m->commits.isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), kWaitMs);
            QCOMPARE(result->outcome, KB2ChangeResult::Unread);
            QCOMPARE(result->unreadRecord, int(KB2ReqKeyParams));
            return;
        }
        QCOMPARE(m->commits.size(), 1);
        QCOMPARE(keyEntries(m->commits[0]).first(), (Entry{indexOf(kA), KB2ParamKeyMode, sentMode}));
        // The read is done but the write is still unanswered, so the change has no result yet.
        QVERIFY(!result.has_value());
        m->answerCommits();
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), kWaitMs);
        QVERIFY(result->ok());
    }

    // A write made while an earlier one waits for a read goes out after it:
    // sent first, it would be overwritten (here the MT binding by the key
    // mode read before it was bound).
    void writesKeepTheirOrderBehindARead()
    {
        m->forgetReadRecords();
        // This write needs the key mode and starts the read. The MT write after it needs none, yet
        // it has to queue behind it.
        m->setBoardKeyParams({{kA, KB2ParamKeyMode, 0x10}, {kA, KB2ParamTravel, 1230}});
        m->setBoardMT(MTInfo{kA, kQ, kW, 300});
        QVERIFY(m->commits.isEmpty());
        QCOMPARE(m->reads, QList<int>{KB2ReqKeyParams});

        // The keyboard reports a key with no binding, so the first write goes out as plain own
        // travel, 0x10, and the MT record follows.
        m->storeKeyMode(valueOf(kA), 0x00);
        m->settleRequest(KB2ReqKeyParams, false, 0, KB2ChangeResult::Acknowledged);
        QCOMPARE(m->commits.size(), 2);
        QCOMPARE(keyEntries(m->commits[0]).first(), (Entry{indexOf(kA), KB2ParamKeyMode, 0x10}));
        QCOMPARE(m->commits[1].userType(), qMetaTypeId<STU_BoardFromMT>());
    }

    void failedKeyWriteLeavesTheKeyboardsWord_data()
    {
        QTest::addColumn<bool>("macro");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("tookIt"); // after silence: what the keyboard says when asked again
        QTest::addColumn<int>("next");    // A's mode left, or F's macro number; -1: nothing sent
        const int refused = KB2ChangeResult::Refused;
        const int silent = KB2ChangeResult::NoReply;
        // A starts as an MT key, mode 0x03, and the write asks for 0x23. Refused, the key is still
        // not in rapid trigger, so switching rapid trigger off later sends nothing. If the
        // keyboard did take it, switching off sends 0x03, which keeps the MT binding.
        QTest::newRow("rapid trigger refused") << false << refused << false << -1;
        QTest::newRow("rapid trigger unanswered, taken") << false << silent << true << 0x03;
        QTest::newRow("rapid trigger unanswered, read lost") << false << silent << false << -1;
        // S plays macro 0, so D is offered number 1. When D's key record is refused, 1 stays free
        // and F gets it; when the keyboard took it, F gets 2. While it is unknown whether D has
        // it, F gets no number, as it might overwrite D's steps.
        QTest::newRow("macro refused") << true << refused << false << 1;
        QTest::newRow("macro unanswered, taken") << true << silent << true << 2;
        // The next macro asks the unknown key again before it takes a number.
        QTest::newRow("macro unanswered, read lost, asked again") << true << silent << false << 2;
        QTest::newRow("macro unanswered, read lost twice") << true << silent << false << -1;
    }

    // A per-key write the keyboard refused leaves the model with the
    // keyboard's key modes and macro numbers, not the ones written; after
    // silence the keys written are read again, and until they are, the next
    // write reads them first and no macro takes a number.
    void failedKeyWriteLeavesTheKeyboardsWord()
    {
        QFETCH(bool, macro);
        QFETCH(int, outcome);
        QFETCH(bool, tookIt);
        QFETCH(int, next);
        // A is an MT key, S plays macro 0.
        LayoutBuilder().bind(kA, 3, {kQ, kW}).macro(kS, 0).storeInto(*m);
        const QList<MACRO_Key> steps{step(kQ, true, 5)};
        KeyTouchEntry rapid;
        rapid.workMode = KeyTouchEntry::RapidTrigger;
        if (macro) {
            // The keyboard takes the steps; the outcome is the key record's.
            m->setBoardMacro(MACROInfo{kD, "d", 0, steps});
            m->answerCommits(KB2ChangeResult::Acknowledged, 1);
        } else {
            m->setBoardQuickTouch({{kA, rapid}});
        }
        // Something has to be left to answer, or the outcome under test would reach no record. In
        // the macro case this is the key record, sent once the steps were taken.
        QVERIFY(m->settled < m->commits.size());
        m->answerCommits(KB2ChangeResult::Outcome(outcome));

        // Silence leaves open whether the keyboard took the write, so the model asks. After a
        // refusal the old values are known to hold, and no read is needed.
        if (outcome == KB2ChangeResult::NoReply) {
            // The entries written are asked again.
            QCOMPARE(m->reads, QList<int>{KB2ReqKeyParams});
            QCOMPARE(std::get<0>(keyEntries(m->readKeys.first()).first()), indexOf(macro ? kD : kA));
            if (tookIt && macro) {
                m->storeKeyMode(valueOf(kD), 0x06);
                m->storeKeyParam(valueOf(kD), KB2ParamMacroBase, 256);
            } else if (tookIt) {
                // As the worker takes a key-mode reply.
                m->storeKeyMode(valueOf(kA), 0x23);
                m->addBoardKeyTouch(valueOf(kA), KeyTouchEntry::RapidTrigger);
            }
            m->settleRequest(KB2ReqKeyParams, false, 0,
                             tookIt ? KB2ChangeResult::Acknowledged : KB2ChangeResult::NoReply);
            m->reads.clear();
        }
        // Drops the records of the first write, so that the checks below see only what the next
        // write sends.
        m->forgetCommits();
        if (macro) {
            m->setBoardMacro(MACROInfo{kF, "f", 0, steps});
            if (outcome == KB2ChangeResult::NoReply && !tookIt) {
                // F's macro waits until D's mode and macro base have been read: together they tell
                // whether D plays a macro and which number it has.
                QVERIFY(m->commits.isEmpty());
                QCOMPARE(m->reads, QList<int>{KB2ReqKeyParams});
                QCOMPARE(keyEntries(m->readKeys.last()),
                         filled({{indexOf(kD), KB2ParamKeyMode, 0xFFFF}, {indexOf(kD), KB2ParamMacroBase, 0xFFFF}}));
                if (next >= 0) {
                    // As read this time, D does play macro 1 (256 / 256), so the waiting macro of
                    // F goes on with number 2.
                    m->storeKeyMode(valueOf(kD), 0x06);
                    m->storeKeyParam(valueOf(kD), KB2ParamMacroBase, 256);
                }
                m->settleRequest(KB2ReqKeyParams, false, 0,
                                 next >= 0 ? KB2ChangeResult::Acknowledged : KB2ChangeResult::NoReply);
            }
            const auto macros = m->committed<STU_BoardFromMACRO>();
            // The offset in steps divided by 256 gives the macro number; with no record sent the
            // result is -1.
            QCOMPARE(macros.isEmpty() ? -1 : int(macros.first().offset) / 256, next);
            return;
        }
        // Rapid trigger off everywhere: only a key the keyboard holds in
        // rapid trigger leaves it, keeping its MT binding.
        m->setBoardQuickTouch({});
        // The key's state is still unknown here, so even switching rapid trigger off starts with a
        // read and sends nothing yet.
        if (next < 0 && !tookIt && outcome == KB2ChangeResult::NoReply) {
            QCOMPARE(m->reads, QList<int>{KB2ReqKeyParams});
            QVERIFY(m->commits.isEmpty());
            return;
        }
        QCOMPARE(m->commits.isEmpty() ? -1 : std::get<2>(keyEntries(m->commits.first()).first()), next);
    }

    // A binding the keyboard took gives the key its mode in the model: a
    // rapid-trigger write later in the session keeps it.
    void acknowledgedBindingKeepsItsKeyMode()
    {
        // No read-out is stored for A: the model can know its MT mode only from the acknowledged
        // record, and the 3 in 0x23 below comes from there.
        m->setBoardMT(MTInfo{kA, kS, kD, 200});
        m->answerCommits();
        m->commits.clear();
        // settled counts the answered records in commits, so it has to go back to 0 together with
        // the list.
        m->settled = 0;
        KeyTouchEntry rapid;
        rapid.workMode = KeyTouchEntry::RapidTrigger;
        m->setBoardQuickTouch({{kA, rapid}});
        QCOMPARE(keyEntries(m->commits.value(0)).first(), (Entry{indexOf(kA), KB2ParamKeyMode, 0x23}));
    }

    // Results reach the GUI thread in the order the keyboard answered,
    // whichever thread took the answers, and only while their context lives.
    void changeResultsReachTheGuiThreadInOrder()
    {
        QObject first, third;
        auto second = std::make_unique<QObject>();
        const QList<QObject *> contexts{&first, second.get(), &third};
        QList<int> order;
        bool offThread = false;
        for (int i = 0; i < contexts.size(); ++i) {
            // Each travel differs from the one before (1000, 1010, 1020), because a value the
            // model already holds would send no record and leave nothing to answer.
            m->runChange(
                contexts[i], [&, i] { m->setGlobalKeyTouch(quint16(1000 + 10 * i)); },
                [&, i](KB2ChangeResult r) {
                    if (r.ok())
                        order << i;
                    offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
                });
        }
        QCOMPARE(m->commits.size(), contexts.size());
        // The context of change 1 goes away while its answer is outstanding, so its callback may
        // not run any more: of the answers 2, 1, 0 only 2 and 0 arrive.
        second.reset();
        // The keyboard answers on another thread, the last change first;
        // the thread outlives the delivery, so only the hand-over orders it.
        std::thread worker([&] {
            // commitChanges holds the change that each record belongs to, so settling by it
            // answers one change although all three wait for the same kind of record.
            for (int i = int(contexts.size()) - 1; i >= 0; --i)
                m->settleRequest(KB2ReqSensitivity, true, m->commitChanges.at(i), KB2ChangeResult::Acknowledged);
        });
        // A failing QTRY_COMPARE returns from the function. The guard joins the thread on that way
        // out too, as destroying a joinable thread would end the program.
        const auto joined = qScopeGuard([&] { worker.join(); });
        QTRY_COMPARE_WITH_TIMEOUT(order, (QList<int>{2, 0}), kWaitMs);
        QVERIFY(!offThread);
    }

    // A change that sent records and then could not read one for a later
    // edit is told by what happened to what it sent: "nothing was sent"
    // would be untrue. Both orders, as the answers may come either way.
    void unreadWeighsLeastOfTheFailures()
    {
        using R = KB2ChangeResult;
        // Taken together the rows give one order, worst first: NotSent, NoReply, Refused, Unread,
        // Acknowledged. An unread record weighs more than success and less than each of the other
        // failures.
        const struct {
            R::Outcome a, b, told;
        } cases[] = {
            {R::NoReply, R::Unread, R::NoReply},   {R::Refused, R::Unread, R::Refused},
            {R::NotSent, R::Unread, R::NotSent},   {R::Acknowledged, R::Unread, R::Unread},
            {R::NoReply, R::Refused, R::NoReply},  {R::NotSent, R::NoReply, R::NotSent},
            {R::Acknowledged, R::Refused, R::Refused},
        };
        for (const auto &c : cases) {
            QCOMPARE(R::worse(c.a, c.b), c.told);
            QCOMPARE(R::worse(c.b, c.a), c.told);
        }
    }

    void holdTimesRoundUpAndClamp_data()
    {
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<int>("ms");
        // Hold times are sent in units of 10 ms, rounded up: 195 ms gives 20 units and 201 ms
        // gives 21. The unit count is then kept within one byte, so 2600 ms, which would be 260
        // units, becomes 255, and a negative time becomes 0.
        QTest::addColumn<int>("units");
        QTest::newRow("MT 195") << false << 195 << 20;
        QTest::newRow("MT 200") << false << 200 << 20;
        QTest::newRow("MT 201") << false << 201 << 21;
        QTest::newRow("MT 2600 clamped") << false << 2600 << 255;
        QTest::newRow("MT negative") << false << -30 << 0;
        QTest::newRow("TGL 201") << true << 201 << 21;
        QTest::newRow("TGL 9000 clamped") << true << 9000 << 255;
    }

    void holdTimesRoundUpAndClamp()
    {
        QFETCH(bool, toggle);
        QFETCH(int, ms);
        QFETCH(int, units);
        if (toggle) {
            m->setBoardTGL(TGLInfo{kA, kS, ms});
            const auto records = m->committed<STU_BoardFromTGL>();
            QCOMPARE(records.size(), 1);
            const auto &r = records[0];
            QCOMPARE(std::make_tuple(int(r.key[0]), int(r.toggleKey[0]), int(r.time[0])),
                     std::make_tuple(indexOf(kA), indexOf(kS), units));
            QCOMPARE(int(r.key[18]), 0xFF);
        } else {
            m->setBoardMT(MTInfo{kA, kS, kD, ms});
            const auto records = m->committed<STU_BoardFromMT>();
            QCOMPARE(records.size(), 1);
            const auto &r = records[0];
            QCOMPARE(std::make_tuple(int(r.key[0]), int(r.holdKey[0]), int(r.tapKey[0]), int(r.time[0])),
                     std::make_tuple(indexOf(kA), indexOf(kS), indexOf(kD), units));
            // One binding fills only entry 0. The other entries hold 0xFF in all their fields,
            // which marks them as unused.
            for (size_t i = 1; i < size_t(STU_BoardFromMT::kEntries); ++i)
                QCOMPARE(std::make_tuple(int(r.key[i]), int(r.holdKey[i]), int(r.tapKey[i]), int(r.time[i])),
                         std::make_tuple(0xFF, 0xFF, 0xFF, 0xFF));
        }
        QCOMPARE(m->commits.size(), 1);
    }

    void pairBindings_data()
    {
        QTest::addColumn<QString>("kind");
        // SOCD and RS bind both keys, so the record has a second entry with the roles swapped: A
        // with D, then D with A. END belongs to its first key alone and gets one entry.
        QTest::addColumn<bool>("bothWays");
        QTest::newRow("SOCD") << "SOCD" << true;
        QTest::newRow("RS") << "RS" << true;
        QTest::newRow("END") << "END" << false;
    }

    void pairBindings()
    {
        QFETCH(QString, kind);
        QFETCH(bool, bothWays);
        // The three records share this layout, so one comparison serves all of them. value(0)
        // gives a default record when nothing was sent, and the count check then reports it.
        KB2KeyPairs r;
        if (kind == "SOCD") {
            m->setBoardSOCD(SOCDInfo{kA, kD});
            r = m->committed<STU_BoardFromSOCD>().value(0);
        } else if (kind == "RS") {
            m->setBoardRS(RSInfo{kA, kD});
            r = m->committed<STU_BoardFromRS>().value(0);
        } else {
            m->setBoardEND(ENDInfo{kA, kD});
            r = m->committed<STU_BoardFromEND>().value(0);
        }
        QCOMPARE(m->commits.size(), 1);
        QList<QPair<int, int>> entries;
        for (size_t i = 0; i < size_t(KB2KeyPairs::kEntries); ++i)
            entries.append({r.key[i], r.pairKey[i]});
        QList<QPair<int, int>> expected{{indexOf(kA), indexOf(kD)}};
        if (bothWays)
            expected.append({indexOf(kD), indexOf(kA)});
        while (expected.size() < KB2KeyPairs::kEntries)
            expected.append({0xFF, 0xFF});
        QCOMPARE(entries, expected);
    }

    void bindingsOfKeysWithoutKeyValueSendNothing()
    {
        // Neither kFn nor the id 999 has a key value. Sent under index 0, the binding would name a
        // wrong key, so the setters, and the clearing of a binding too, send nothing.
        m->setBoardMT(MTInfo{kFn, kS, kD, 200});
        m->setBoardRS(RSInfo{999, kA});
        m->setBoardDKS(DKSInfo{kFn, {1.0}, {kA}, {"1000000"}});
        m->setBoardMacro(MACROInfo{kFn, "m", 0, {step(kA, true, 10)}});
        m->clearAdvancedKey(kFn, BindMT);
        QVERIFY(m->commits.isEmpty());

        // An unknown partner goes out as no key.
        m->setBoardSOCD(SOCDInfo{kA, kFn});
        // Both entries are still written: A with no partner, and the swapped entry with 0xFF as
        // its key and A as the partner.
        const auto r = m->committed<STU_BoardFromSOCD>().value(0);
        QCOMPARE(std::make_tuple(int(r.key[0]), int(r.pairKey[0]), int(r.key[1]), int(r.pairKey[1])),
                 std::make_tuple(indexOf(kA), 0xFF, 0xFF, indexOf(kA)));
    }

    void dksAndMptTakeTheirFirstKeysAndValues()
    {
        // The record binds four keys, so the fifth, kQ, is dropped. The travels are in
        // millimetres, while MPT below takes micrometres.
        m->setBoardDKS(
            DKSInfo{kW, {2.01, 3.6, 3.6, 2.01}, {kA, kS, kD, kEsc, kQ}, {"1000000", "0001000", "0000001"}});
        const auto dks = m->committed<STU_BoardFromTDKS>().value(0);
        QCOMPARE(int(dks.key[0]), indexOf(kW));
        QCOMPARE((QList<int>{dks.bindKey[0][0], dks.bindKey[1][0], dks.bindKey[2][0], dks.bindKey[3][0]}),
                 (QList<int>{indexOf(kA), indexOf(kS), indexOf(kD), indexOf(kEsc)}));
        // Seven characters become eight bits: character 0 is bit 0 (0x01), character 3 sets bits 3
        // and 4 together (0x18), and character 6 is bit 7 (0x80). The fourth key has no string and
        // gets 0xFF.
        QCOMPARE((QList<int>{dks.action[0][0], dks.action[1][0], dks.action[2][0], dks.action[3][0]}),
                 (QList<int>{0x01, 0x18, 0x80, 0xFF}));
        // 2.01 has no exact binary form, so cutting off the fraction of 2.01 * 1000 could give
        // 2009; the value has to be rounded.
        QCOMPARE(int(dks.travel[0]), 2010); // nearest micrometre
        QCOMPARE(int(dks.key[1]), 0xFF);
        QCOMPARE(int(dks.travel[4]), 0xFF);

        m->setBoardMPT(MPTInfo{kW, {kA, kS, kD, kEsc}, {500, 1200}});
        const auto mpt = m->committed<STU_BoardFromDDKS>().value(0);
        QCOMPARE((QList<int>{mpt.key[0], mpt.bindKey[0][0], mpt.bindKey[1][0], mpt.bindKey[2][0]}),
                 (QList<int>{indexOf(kW), indexOf(kA), indexOf(kS), indexOf(kD)}));
        // Only two travels were given, and the missing third goes out as 255.
        QCOMPARE((QList<int>{mpt.travel[0][0], mpt.travel[1][0], mpt.travel[2][0]}),
                 (QList<int>{500, 1200, 255}));

        // Without a trigger travel there is nothing sound to send.
        m->setBoardDKS(DKSInfo{kW, {}, {kA}, {"1000000"}});
        QCOMPARE(m->commits.size(), 2);
    }

    void macroOfThirtyStepsAsMacroOne()
    {
        // Q already plays macro 0, so A gets number 1 and its steps start at 256.
        LayoutBuilder().macro(kQ, 0).storeInto(*m);
        QList<MACRO_Key> steps;
        QList<uint32_t> words;
        const QList<int> keys{kA, kS, kD};
        for (int i = 0; i < 30; ++i) {
            const int key = keys[i % keys.size()];
            steps.append(step(key, i % 2 == 0, 10 * i));
            words.append(KB2Macro::actionWord(valueOf(key), 10 * i, i % 2 == 0));
        }
        m->setBoardMacro(MACROInfo{kA, "Macro1", 0, steps});

        // Only the three step records so far; the record that binds the key follows after the
        // keyboard has answered them.
        QCOMPARE(m->commits.size(), 3);
        m->answerCommits();
        QCOMPARE(m->commits.size(), 4);
        const auto macros = m->committed<STU_BoardFromMACRO>();
        QCOMPARE(macros.size(), 3);
        // Each record's offset goes on where the last one ended: 256, then 256 + 14 = 270, then
        // 270 + 14 = 284, with the 2 steps left over.
        const QList<QPair<int, int>> countAndOffset{{14, 256}, {14, 270}, {2, 284}};
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(qMakePair(int(macros[r].count), int(macros[r].offset)), countAndOffset[r]);
            for (int i = 0; i < STU_BoardFromMACRO::kMaxActions; ++i) {
                const int stepIndex = r * 14 + i;
                QCOMPARE(macros[r].action[size_t(i)], stepIndex < 30 ? words[stepIndex] : 0xFFFFFFFFu);
            }
        }
        // The binding comes last, once the keyboard took every step.
        QCOMPARE(m->commits.last().userType(), qMetaTypeId<STU_BoardFromKey>());
        // Parameter 8 is the key mode, here 6 for macro, 17 the offset of the first step and 18
        // the number of steps.
        QCOMPARE(keyEntries(m->commits.last()),
                 filled({{indexOf(kA), 8, 6}, {indexOf(kA), 17, 256}, {indexOf(kA), 18, 30}}));
    }

    void macroKeyWaitsForItsSteps_data()
    {
        using R = KB2ChangeResult;
        // Twenty steps make two records, 14 and 6. One failure among them is enough to hold the
        // key record back, also when the last record is taken.
        QTest::addColumn<QList<int>>("stepOutcomes"); // one per step record
        QTest::addColumn<int>("result");
        QTest::newRow("steps taken") << QList<int>{R::Acknowledged, R::Acknowledged} << int(R::Acknowledged);
        QTest::newRow("first record refused") << QList<int>{R::Refused, R::Acknowledged} << int(R::Refused);
        QTest::newRow("last record unanswered") << QList<int>{R::Acknowledged, R::NoReply} << int(R::NoReply);
        QTest::newRow("not sent") << QList<int>{R::NotSent, R::NotSent} << int(R::NotSent);
    }

    // The key is put in macro mode only once the keyboard took every step:
    // else it would play steps the keyboard does not hold, while the page
    // shows no macro. The key keeps its mode, here and in the model.
    void macroKeyWaitsForItsSteps()
    {
        QFETCH(QList<int>, stepOutcomes);
        QFETCH(int, result);
        // D starts as an MT key, so a mode left alone reads as 3 and a changed one as 6.
        LayoutBuilder().bind(kD, 3, {kQ, kW}).storeInto(*m);
        QList<MACRO_Key> steps;
        for (int i = 0; i < 20; ++i)
            steps.append(step(kS, i % 2 == 0, 10));
        QObject context;
        std::optional<KB2ChangeResult> done;
        m->runChange(
            &context, [&] { m->setBoardMacro(MACROInfo{kD, "d", 0, steps}); },
            [&](KB2ChangeResult r) { done = r; });
        QCOMPARE(m->committed<STU_BoardFromMACRO>().size(), 2);
        QCOMPARE(m->commits.size(), 2);
        // Answered one record at a time, so that each can have its own outcome and the key record,
        // once it is sent, stays unanswered.
        for (int outcome : stepOutcomes)
            m->answerCommits(KB2ChangeResult::Outcome(outcome), 1);

        const bool taken = result == KB2ChangeResult::Acknowledged;
        QCOMPARE(m->commits.size(), taken ? 3 : 2);
        if (taken) {
            QCOMPARE(keyEntries(m->commits.last()).first(), (Entry{indexOf(kD), KB2ParamKeyMode, 6}));
            // The change is not done when the steps are: its result waits for the key record as
            // well.
            QVERIFY(!done.has_value());
            m->answerCommits();
        }
        QCOMPARE(m->keyBinding(kD), taken ? 6 : 3);
        // After a failure in the steps the key's mode is still known, because the key record was
        // not sent and needs no reading again.
        QVERIFY(m->isKeyKnown(kD));
        QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), kWaitMs);
        QCOMPARE(int(done->outcome), result);
    }

    void macroNumbers_data()
    {
        QTest::addColumn<QList<int>>("othersNumbers"); // macros of Q, W, E, R
        QTest::addColumn<int>("ownNumber");            // -1: the key has none
        QTest::addColumn<int>("expected");             // -1: nothing sent
        QTest::newRow("first macro") << QList<int>{} << -1 << 0;
        // A key that already plays a macro keeps its number, here 3, although 2 is free. Only a
        // key without one takes the lowest free number.
        QTest::newRow("own number kept") << QList<int>{0, 1} << 3 << 3;
        QTest::newRow("lowest free after a deletion") << QList<int>{0, 2} << -1 << 1;
        // The numbers run from 0 to 3. With all four taken by other keys, neither steps nor a key
        // record go out.
        QTest::newRow("all in use") << QList<int>{0, 1, 2, 3} << -1 << -1;
    }

    void macroNumbers()
    {
        QFETCH(QList<int>, othersNumbers);
        QFETCH(int, ownNumber);
        QFETCH(int, expected);
        LayoutBuilder layout;
        const QList<int> others{kQ, kW, kE, kR};
        for (int i = 0; i < othersNumbers.size(); ++i)
            layout.macro(others[i], othersNumbers[i]);
        if (ownNumber >= 0)
            layout.macro(kA, ownNumber);
        layout.storeInto(*m);

        m->setBoardMacro(MACROInfo{kA, "m", 0, {step(kS, true, 5), step(kS, false, 5)}});
        m->answerCommits();
        const auto macros = m->committed<STU_BoardFromMACRO>();
        if (expected < 0) {
            QVERIFY(m->commits.isEmpty());
            return;
        }
        QCOMPARE(macros.size(), 1);
        QCOMPARE(int(macros[0].offset), expected * 256);
        // Entry 1 of the key record holds the macro base, which has to agree with the offset the
        // steps were sent to, or the key would play another macro.
        QCOMPARE(std::get<2>(keyEntries(m->commits.last())[1]), expected * 256);
    }

    void macrosBoundInARowGetTheirOwnNumbers()
    {
        const QList<MACRO_Key> steps{step(kS, true, 5)};
        const auto lastOffset = [this] { return int(m->committed<STU_BoardFromMACRO>().last().offset); };
        // Each goes out once the keyboard took the one before.
        m->setBoardMacro(MACROInfo{kA, "a", 0, steps});
        m->answerCommits();
        QCOMPARE(lastOffset(), 0);
        m->setBoardMacro(MACROInfo{kS, "s", 0, steps});
        m->answerCommits();
        QCOMPARE(lastOffset(), 256);
        // A already plays macro 0, so binding it again overwrites its own steps and does not use
        // up a third number.
        m->setBoardMacro(MACROInfo{kA, "a again", 0, steps});
        m->answerCommits();
        QCOMPARE(lastOffset(), 0);

        m->forgetCommits();
        m->clearAdvancedKey(kA, BindMACRO);
        // Clearing only sets the key's mode to 0; no record erases the steps.
        QCOMPARE(keyEntries(m->commits.value(0)), filled({{indexOf(kA), 8, 0}}));
        // A's number is free again as soon as the clearing has been sent: D gets 0 with no answer
        // in between.
        m->setBoardMacro(MACROInfo{kD, "d", 0, steps});
        QCOMPARE(lastOffset(), 0);
    }

    void macroStepsAreCheckedAndClamped()
    {
        // The middle step names an unknown key and is left out, so the count is 2 here and in the
        // key record. The steps are not refused as a whole.
        m->setBoardMacro(MACROInfo{
            kA, "m", 0, {step(kS, true, 5000), MACRO_Key{false, "NoSuchKey", 10}, step(kS, false, 20)}});
        m->answerCommits();
        const auto macros = m->committed<STU_BoardFromMACRO>();
        QCOMPARE(macros.size(), 1);
        QCOMPARE(int(macros[0].count), 2);
        // A step is one word: the key value in the low 16 bits, the delay in the next 12, and the
        // press or release mark in the top four. The delay can be at most 4095, so 5000 is cut;
        // unchecked, it would run into the mark.
        QCOMPARE(macros[0].action[0], 0x10000000u | (4095u << 16) | valueOf(kS));
        QCOMPARE(macros[0].action[1], 0x80000000u | (20u << 16) | valueOf(kS));
        QCOMPARE(std::get<2>(keyEntries(m->commits.last())[2]), 2);

        m->forgetCommits();
        // With no usable step left, nothing is sent, not even the key mode; the key would
        // otherwise be set to play an empty macro.
        m->setBoardMacro(MACROInfo{kA, "m", 0, {MACRO_Key{true, "NoSuchKey", 10}}});
        m->setBoardMacro(MACROInfo{kA, "m", 0, {}});
        QVERIFY(m->commits.isEmpty());
    }

    void sensitivityGoesOutOnlyOnChange_data()
    {
        QTest::addColumn<int>("field"); // 0 travel, 1 press dead zone, 2 release dead zone
        // The value a new model holds for this field before any read-out. Setting it again has to
        // send nothing.
        QTest::addColumn<int>("held");
        QTest::newRow("global travel") << 0 << 5;
        QTest::newRow("press dead zone") << 1 << 10;
        QTest::newRow("release dead zone") << 2 << 3;
    }

    void sensitivityGoesOutOnlyOnChange()
    {
        QFETCH(int, field);
        QFETCH(int, held);
        const auto set = [&](quint16 v) {
            if (field == 0)
                m->setGlobalKeyTouch(v);
            else if (field == 1)
                m->setDeadSpacePress(v);
            else
                m->setDeadSpaceRelease(v);
        };
        set(quint16(held));
        QVERIFY(m->commits.isEmpty());

        set(1200);
        set(1200);
        const auto records = m->committed<STU_BoardFromDB>();
        QCOMPARE(records.size(), 1);
        // The record carries all three values, so the two that were not set have to go out as the
        // model holds them. A change of the press dead zone gives 5, 1200, 3.
        QList<int> expected{5, 10, 3};
        expected[field] = 1200;
        QCOMPARE((QList<int>{records[0].gdBi, records[0].dt_dB, records[0].dt_RdB}), expected);
        QCOMPARE(int(records[0].db1), 10);
    }

    void boardSensitivityAlwaysGoesOutAndKeepsSuperResponse()
    {
        // These are the values a new model already holds, yet the record goes out. The super
        // response flag belongs to the lighting record, where it is only kept: no lighting record
        // is sent for it now, and the next lighting write carries it.
        m->setBoardSensitivity(5, 10, 3, true);
        QCOMPARE(m->committed<STU_BoardFromDB>().size(), 1);
        QCOMPARE(m->commits.size(), 1);
        QVERIFY(m->boardRecord(12).value<STU_BoardFromPRGB>().bitmap & STU_BoardFromPRGB::SuperResponse);

        m->setRgbEnable(true);
        const auto lighting = m->committed<STU_BoardFromPRGB>();
        QCOMPARE(lighting.size(), 1);
        QCOMPARE(int(lighting[0].bitmap), 0x05 | 0x10);
    }

    // Every travel the model sends stays within the keyboard's reported
    // limits; a rapid-trigger distance is no travel and only stays between
    // 1 um and the maximum travel; other values (layers, key modes, dead
    // zones) go out as they are.
    void travelsStayWithinTheReportedLimits_data()
    {
        QTest::addColumn<bool>("reported");
        QTest::newRow("limits reported") << true;
        QTest::newRow("no report yet") << false;
    }

    void travelsStayWithinTheReportedLimits()
    {
        QFETCH(bool, reported);
        // The limits are step, minimum and maximum in micrometres.
        if (reported)
            QVERIFY(m->setTravelLimits({10, 100, 4000}));
        // With limits, 50 becomes 100 and 4500 becomes 4000. Without a report nothing is known to
        // clamp to, and both go out as given.
        const auto within = [reported](int um) { return reported ? std::clamp(um, 100, 4000) : um; };
        // The lower bound is 1 and not the reported minimum: a distance of 5 stays 5 although the
        // least travel is 100, while 0 becomes 1. Without a report only the 16-bit range limits it
        // from above.
        const auto distance = [reported](int um) { return std::clamp(um, 1, reported ? 4000 : 0xFFFF); };

        m->setBoardKeyParams({{kA, KB2ParamTravel, 50},
                              {kS, KB2ParamTravel, 4500},
                              {kD, KB2ParamTravel2, 20},
                              {kQ, KB2ParamRtPress, 5},
                              {kW, KB2ParamRtRelease, 9000},
                              {kF, KB2ParamRtRelease, 0},
                              {kE, 1, valueOf(kR)},
                              {kR, KB2ParamKeyMode, 0x20}});
        QCOMPARE(keyEntries(m->commits.value(0)), filled({{indexOf(kA), KB2ParamTravel, within(50)},
                                                          {indexOf(kS), KB2ParamTravel, within(4500)},
                                                          {indexOf(kD), KB2ParamTravel2, within(20)},
                                                          {indexOf(kQ), KB2ParamRtPress, 5},
                                                          {indexOf(kW), KB2ParamRtRelease, distance(9000)},
                                                          {indexOf(kF), KB2ParamRtRelease, 1},
                                                          {indexOf(kE), 1, valueOf(kR)},
                                                          {indexOf(kR), KB2ParamKeyMode, 0x20}}));

        // 0.05 mm is converted first and then held within the limits: 50 um, sent as 100 when
        // limits are known.
        m->setBoardDKS(DKSInfo{kW, {0.05, 3.6, 3.6, 0.05}, {kA}, {"1000000"}});
        QCOMPARE(int(m->committed<STU_BoardFromTDKS>().value(0).travel[0]), within(50));
        m->setBoardMPT(MPTInfo{kW, {kA, kS, kD}, {90, 2000, 4100}});
        const auto mpt = m->committed<STU_BoardFromDDKS>().value(0);
        QCOMPARE((QList<int>{mpt.travel[0][0], mpt.travel[1][0], mpt.travel[2][0]}),
                 (QList<int>{within(90), 2000, within(4100)}));

        m->setGlobalKeyTouch(4096);
        m->setBoardSensitivity(60, 0, 0, false);
        const auto db = m->committed<STU_BoardFromDB>();
        QCOMPARE(db.size(), 2);
        QCOMPARE(int(db[0].gdBi), within(4096));
        // The travel of 60 is raised to 100, but the two dead zones stay 0, as the limits do not
        // apply to them.
        QCOMPARE((QList<int>{db[1].gdBi, db[1].dt_dB, db[1].dt_RdB}), (QList<int>{within(60), 0, 0}));
        // What the model keeps is what it sent.
        QCOMPARE(int(m->boardRecord(11).value<STU_BoardFromDB>().gdBi), within(60));
    }

    void travelLimitsRefuseAnUnusableReport()
    {
        QVERIFY(m->setTravelLimits({10, 200, 3500}));
        // A step of 0 or a range with no width is refused, and the limits accepted before stay in
        // force.
        QVERIFY(!m->setTravelLimits({0, 100, 4000}));
        QVERIFY(!m->setTravelLimits({10, 4000, 4000}));
        const KB2TravelLimits kept = m->travelLimits();
        QCOMPARE((QList<int>{kept.stepUm, kept.minUm, kept.maxUm}), (QList<int>{10, 200, 3500}));
        m->resetModelForTests();
        QVERIFY(!m->travelLimits().isValid());
    }

    void staticColoursFillWordsOneToSeven()
    {
        QList<QList<int>> colours;
        for (int i = 0; i < 7; ++i)
            colours.append({i, 16 * i, 255 - i});
        m->setRgbColors(colours);
        const auto records = m->committed<STU_BoardFromPRGB>();
        QCOMPARE(records.size(), 1);
        // Word 0 is not among the seven static colours and keeps its default; colour i goes to
        // word i + 1.
        QCOMPARE(records[0].colors[0], STU_BoardFromPRGB::defaults().colors[0]);
        // Each word is 0xFF on top, then red, green and blue: colour 2 is {2, 32, 253} and gives
        // 0xFF0220FD.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(records[0].colors[size_t(i + 1)],
                     0xFF000000u | uint32_t(i) << 16 | uint32_t(16 * i) << 8 | uint32_t(255 - i));
    }

    void lightingRecord()
    {
        // The first argument is 0 for lighting off and otherwise the mode counted from one, so 6
        // is stored as mode 5. Of the two low bits in the bitmap, bit 0 says the lighting is on
        // and bit 1 follows the fourth argument: (0, true) gives 0x02 and (6, false) gives 0x01.
        m->setBoardLighting(0, 4, 1, true, 30);
        auto r = m->committed<STU_BoardFromPRGB>().last();
        QCOMPARE(int(r.bitmap & 0x03), 0x02);
        QCOMPARE(int(r.rgb_mode), 3); // kept while off
        QCOMPARE(std::make_tuple(int(r.grayscale), int(r.rgb_speed), int(r.rgb_sleep)),
                 std::make_tuple(4, 1, 30));

        m->setBoardLighting(6, 4, 1, false, 30);
        r = m->committed<STU_BoardFromPRGB>().last();
        QCOMPARE(int(r.bitmap & 0x03), 0x01);
        QCOMPARE(int(r.rgb_mode), 5);

        // Choosing a colour also puts the lighting into mode 0, so the mode 5 set above is
        // replaced.
        m->setRgbColor(7);
        r = m->committed<STU_BoardFromPRGB>().last();
        QCOMPARE(std::make_tuple(int(r.rgb_mode), int(r.rgb_color)), std::make_tuple(0, 7));

        // Brightness, speed and sleep go out only when they change.
        const int before = m->commits.size();
        m->setRgbLuminance(4);
        m->setRgbSpeed(1);
        m->setRgbSleep(30);
        QCOMPARE(m->commits.size(), before);
        m->setRgbSleep(60);
        QCOMPARE(int(m->committed<STU_BoardFromPRGB>().last().rgb_sleep), 60);
        QCOMPARE(m->commits.size(), before + 1);
    }

    void keyColours()
    {
        // A colour part above 255 is cut to 255 and does not wrap around to 44. The slots not used
        // hold 0xFF in both key and colour.
        m->setKeyRgb(kFnKey, 1, 2, 300);
        auto r = m->committed<STU_BoardFromKRGB>().last();
        QCOMPARE(std::make_tuple(int(r.key[0]), int(r.red[0]), int(r.green[0]), int(r.blue[0])),
                 std::make_tuple(1, 1, 2, 255));
        QCOMPARE(std::make_tuple(int(r.key[1]), int(r.red[13])), std::make_tuple(0xFF, 0xFF));

        KB2ActionData::Slots keys{}, red{}, green{}, blue{};
        keys.fill(kA);
        // 254 is no key id and goes into the record unchanged, while the other slots are turned
        // into device indexes: kFnKey into 1 and kA into its own.
        keys[0] = 254;
        keys[1] = kFnKey;
        keys[2] = kFn; // no key value: device index 0
        red.fill(9);
        m->setKeyRgbs(keys, red, green, blue);
        r = m->committed<STU_BoardFromKRGB>().last();
        QCOMPARE((QList<int>{r.key[0], r.key[1], r.key[2], r.key[13]}), (QList<int>{254, 1, 0, indexOf(kA)}));
        QCOMPARE(int(r.red[13]), 9);
    }

    void layerRemaps()
    {
        // Puts A and S on layer 1, as a read-out would. setLayerKey sends a remap only for a key
        // it finds on the layer.
        m->addBoardKeyBase(valueOf(kA), 1, valueOf(kA));
        m->addBoardKeyBase(valueOf(kS), 1, valueOf(kS));

        m->setLayerKey(1, kA, kW);
        m->setLayerKey(2, kA, kW); // layer never read
        m->setLayerKey(1, kD, kW); // key not on the layer
        m->setLayerKey(-1, kA, kW);
        QCOMPARE(m->commits.size(), 1);
        QCOMPARE(keyEntries(m->commits[0]), filled({{indexOf(kA), 1, valueOf(kW)}}));

        m->commits.clear();
        // The three lists belong together slot by slot, and 255 ends them: slots 0 and 1 are sent,
        // slot 2 is the end, and slot 3 is ignored although it is filled.
        KB2ActionData::Slots layers, keys, targets;
        layers.fill(255);
        keys.fill(255);
        targets.fill(255);
        layers[0] = layers[1] = layers[3] = 1;
        keys[0] = kA;
        keys[1] = kS;
        keys[3] = kD; // after the end marker
        targets[0] = kW;
        // kFn has no key value, so S is remapped to 0; the entry is not dropped.
        targets[1] = kFn;
        targets[3] = kW;
        m->setLayerKeys(layers, keys, targets);
        QCOMPARE(m->commits.size(), 1);
        QCOMPARE(keyEntries(m->commits[0]), filled({{indexOf(kA), 1, valueOf(kW)}, {indexOf(kS), 1, 0}}));

        m->commits.clear();
        QVariantMap remaps;
        // Fifteen keys make a record of 14 and one of 1. The extra name that is no number is
        // skipped and takes no entry. Unlike setLayerKey, this also sends keys that were not
        // stored on layer 1, such as D, while layer 3, with no key stored, sends nothing.
        for (int key : {kEsc, kQ, kW, kE, kR, kA, kS, kD, 1, 2, 3, 4, 5, 6, 7})
            remaps.insert(QString::number(key), kQ);
        remaps.insert("not a key", kQ);
        m->setBoardLayerKeys(1, remaps);
        m->setBoardLayerKeys(3, remaps);
        QCOMPARE(m->commits.size(), 2);
        const QList<Entry> first = keyEntries(m->commits[0]);
        // Text order: "0", "1", "2", "3", "34", ...
        QCOMPARE(first[0], Entry(indexOf(kEsc), 1, valueOf(kQ)));
        QCOMPARE(first[1], Entry(indexOf(1), 1, valueOf(kQ)));
        QCOMPARE(first[4], Entry(indexOf(kQ), 1, valueOf(kQ)));
        QCOMPARE(keyEntries(m->commits[1]), filled({{indexOf(7), 1, valueOf(kQ)}}));
    }

    void quickTouchWritesEnteringStayingAndLeavingKeys()
    {
        LayoutBuilder().bind(kA, 1, {kS, kD, -1, -1}).storeInto(*m);
        m->addBoardKeyTouch(valueOf(kA), KeyTouchEntry::RapidTrigger);
        m->addBoardKeyTouch(valueOf(kS), KeyTouchEntry::RapidTrigger);
        m->addBoardKeyTouch(valueOf(kD), KeyTouchEntry::OwnTravel);

        // The selection is the whole set of rapid trigger keys, so A, which is in rapid trigger
        // but missing here, has to leave it. D is missing too, but it has its own travel and is
        // not touched.
        MapKB2DockerDB selection;
        selection[kS].workMode = KeyTouchEntry::RapidTrigger;
        selection[kW].workMode = KeyTouchEntry::RapidTrigger;
        selection[kE].workMode = KeyTouchEntry::OwnTravel;
        m->setBoardQuickTouch(selection);

        // A leaves and keeps its DKS binding; S stays; W enters; E is not in
        // rapid trigger.
        QCOMPARE(m->commits.size(), 1);
        QCOMPARE(keyEntries(m->commits[0]),
                 filled({{indexOf(kA), 8, 0x01}, {indexOf(kS), 8, 0x20}, {indexOf(kW), 8, 0x20}}));

        // No echo came back: the next selection still knows that W entered
        // and A left, and a travel edit that took S out of rapid trigger.
        m->commits.clear();
        // S has left rapid trigger through this write, and A through the last selection. So the
        // empty selection finds only W to take out, and it goes back to mode 0x00.
        m->setBoardKeyParams({{kS, KB2ParamKeyMode, kKB2KeyModeOwnTravel}});
        m->setBoardQuickTouch({});
        QCOMPARE(m->commits.size(), 2);
        QCOMPARE(keyEntries(m->commits[1]), filled({{indexOf(kW), 8, 0x00}}));
    }

    void publicationOrderAndEntries()
    {
        LayoutBuilder b;
        // The -1 is stored as 0xFF and has to come back as kDoNothing in the published binding.
        b.bind(kW, 1, {kA, kS, -1, kD});
        // A value of its own in every field, so a swapped plane shows.
        const uint8_t actions[4] = {0x18, 0x01, 0x80, 0x22};
        for (int j = 0; j < 4; ++j)
            b.layout.dksAction[size_t(j)][size_t(cellOf(kW))] = actions[j];
        // This plane holds the DKS travel in micrometres and is published in millimetres, so 1500
        // shows as 1.5 at both ends of touchDis.
        b.db.planes[2][size_t(cellOf(kW))] = 1500;
        b.bind(kQ, 2, {kA, kS, kD});
        b.db.planes[3][size_t(cellOf(kQ))] = 2000;
        b.bind(kE, 3, {kA, kD});
        // Hold times are stored in units of 10 ms and published in milliseconds: 25 gives 250.
        b.layout.holdTime[size_t(cellOf(kE))] = 25;
        b.bind(kR, 4, {kA});
        b.bind(kA, 5, {-1});
        b.bind(kS, 8, {kD});
        b.bind(kD, 9, {kS});
        b.macro(kEsc, 2);
        b.layout.travel[size_t(cellOf(kA))] = 1234;
        b.storeInto(*m);
        m->addBoardKeyBase(valueOf(kA), 0, valueOf(kA));

        m->publishBoardLayout();

        QList<int> kinds;
        // Advanced maps are listed by their type id and the others as -kind - 1. The second form
        // is below zero, so the two cannot be mixed up, and one list checks both kinds and order.
        for (const auto &p : m->publications)
            kinds.append(p.kind == RecordingModel::AdvancedKey ? p.data.userType() : -int(p.kind) - 1);
        // The three maps of the plain layout come first and the advanced maps after them. Their
        // order is fixed and does not follow the mode numbers: MPT is mode 2 but comes after TGL,
        // which is mode 4.
        QCOMPARE(kinds,
                 (QList<int>{-1, -2, -3, qMetaTypeId<MapKB2DockerTDKS>(), qMetaTypeId<MapKB2DockerMT>(),
                             qMetaTypeId<MapKB2DockerTGL>(), qMetaTypeId<MapKB2DockerMPT>(),
                             qMetaTypeId<MapKB2DockerEND>(), qMetaTypeId<MapKB2DockerSOCD>(),
                             qMetaTypeId<MapKB2DockerRS>(), qMetaTypeId<MapKB2DockerMACRO>()}));
        QCOMPARE(int(m->dis[0][size_t(cellOf(kA))]), 1234);
        QCOMPARE(m->publications[1].data.value<MapKB2DockerKey>().value(0).value(kA), kA);

        const DKSInfo dks = m->advancedMap<MapKB2DockerTDKS>().value(kW);
        QCOMPARE(dks.bindKey, (QList<int>{kA, kS, kDoNothing, kD}));
        // The action bytes read back into strings: 0x22 has bits 1 and 5 set, which are characters
        // 1 and 4.
        QCOMPARE(dks.triggerValue, (QStringList{"0001000", "1000000", "0000001", "0100100"}));
        QCOMPARE(dks.touchDis, (QList<double>{1.5, 3.6, 3.6, 1.5}));
        // Only the middle travel was set by this case; 10 and 30 are what the default board record
        // holds in the other two planes.
        QCOMPARE(m->advancedMap<MapKB2DockerMPT>().value(kQ).triggerValue, (QList<int>{10, 2000, 30}));
        const MTInfo mt = m->advancedMap<MapKB2DockerMT>().value(kE);
        QCOMPARE(std::make_tuple(mt.pressType, mt.clickType, mt.delay), std::make_tuple(kA, kD, 250));
        QCOMPARE(m->advancedMap<MapKB2DockerSOCD>().value(kS).switchType, kD);
        QCOMPARE(m->advancedMap<MapKB2DockerRS>().value(kD).switchType, kS);
        QCOMPARE(m->advancedMap<MapKB2DockerMACRO>().value(kEsc).extraValue, 512);
    }

    void rebuildKeepsFourMacrosInWalkOrder()
    {
        // F1-F5 in row 0, walked left to right.
        LayoutBuilder b;
        for (int key = 1; key <= 5; ++key)
            b.macro(key, key - 1);
        b.storeInto(*m);
        m->publishBoardLayout();
        const auto macros = m->advancedMap<MapKB2DockerMACRO>();
        // Five keys have a macro but only four are kept, in the order the cells are walked, so key
        // 5 drops out.
        QCOMPARE(macros.keys(), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(m->macroCount(), 4);
        QCOMPARE(macros.value(1).macroName, QString("Macro0"));
        QCOMPARE(macros.value(4).macroName, QString("Macro3"));

        m->publications.clear();
        m->publishBoardLayout();
        // The numbers in the names run on from one publication to the next: the first used Macro0
        // to Macro3, so key 1 is now Macro4. The name is therefore no lasting mark of a macro; its
        // key is.
        QCOMPARE(m->advancedMap<MapKB2DockerMACRO>().value(1).macroName, QString("Macro4"));
    }

    void emptyLayoutPublishesNoAdvancedKeys()
    {
        m->publishBoardLayout();
        // These are the three maps of the plain layout. A kind of binding that no key uses is not
        // published at all, rather than as an empty map.
        QCOMPARE(m->publications.size(), 3);
        QVERIFY(m->advancedMaps().isEmpty());
    }

    void clearedBindingStaysClearedUntilTheNextReadOut()
    {
        LayoutBuilder().bind(kS, 9, {kD}).bind(kD, 9, {kS}).storeInto(*m);
        m->clearAdvancedKey(kS, BindRS);
        QCOMPARE(keyEntries(m->commits.value(0)), filled({{indexOf(kS), 8, 0}}));
        m->publishBoardLayout();
        // Only S was cleared. D keeps its own entry pointing at S, as clearing one key of a pair
        // does not clear the other.
        QCOMPARE(m->advancedMap<MapKB2DockerRS>().keys(), QList<int>{kD});
    }

    // What the model hands out shares no data with what it keeps, nor with
    // what it hands out next: the worker goes on changing its own maps while
    // the GUI thread reads the copies.
    void handedOutMapsShareNothing()
    {
        m->addOriginalKeyRow(0, {0x04});
        m->addBoardKeyBase(valueOf(kA), 0, valueOf(kS));
        m->addBoardKeyTouch(valueOf(kA), KeyTouchEntry::OwnTravel);
        // Published twice with nothing changed in between, which is when two copies would most
        // easily share their data.
        m->publishBoardLayout();
        m->publishBoardLayout();
        QList<QVariant> touch;
        QList<QVariant> layers;
        for (const auto &p : m->publications) {
            if (p.kind == RecordingModel::LayoutDB)
                touch.append(p.data);
            if (p.kind == RecordingModel::LayoutKey)
                layers.append(p.data);
        }
        QCOMPARE(touch.size(), 2);
        QCOMPARE(layers.size(), 2);
        const auto t0 = touch[0].value<MapKB2DockerDB>();
        const auto t1 = touch[1].value<MapKB2DockerDB>();
        // Qt's maps share their data until one of them is changed, so an ordinary copy would still
        // be shared with the model's map. The check that it is not empty matters, as an empty map
        // would prove nothing.
        QVERIFY(!t0.isEmpty() && !t0.isSharedWith(t1));
        const auto l0 = layers[0].value<MapKB2DockerKey>();
        const auto l1 = layers[1].value<MapKB2DockerKey>();
        QCOMPARE(l0.value(0).value(kA), kS);
        QVERIFY(!l0.isSharedWith(l1));
        // Separating the outer map alone is not enough: its inner maps would still share their
        // data, so they are compared too. constFind reaches them without making a copy of its own.
        QVERIFY(!l0.constFind(0)->isSharedWith(*l1.constFind(0)));

        const QMap<int, QList<int>> o0 = m->originalKeyValueMap();
        const QMap<int, QList<int>> o1 = m->originalKeyValueMap();
        QCOMPARE(o0.value(0), QList<int>{kA});
        QVERIFY(!o0.isSharedWith(o1));
        QVERIFY(!o0.constFind(0)->isSharedWith(*o1.constFind(0)));
    }

    void storesAndLookups()
    {
        QCOMPARE(m->keyIdOfCode(0x0029), kEsc);
        QCOMPARE(m->keyIdOfCode(0x0000), kDoNothing);
        // A code that is not known gives -1, which is different from code 0, the key that does
        // nothing.
        QCOMPARE(m->keyIdOfCode(0xBEEF), -1);

        m->addOriginalKeyRow(0, {1, 0x04, 0x02});
        m->addOriginalKeyRow(6, {0x04}); // no such row
        // Only row 0 is kept. A code with no key id leaves -1 in its place, so the keys after it
        // do not move to another column.
        QCOMPARE(m->originalKeyValueMap(), (QMap<int, QList<int>>{{0, {137, kA, -1}}}));
        m->clearOriginalKeyRows();
        QVERIFY(m->originalKeyValueMap().isEmpty());

        // An unknown target is kept as -1 for a known key. An unknown key, as in the touch entry
        // below, is dropped instead, as there is no id to store it under.
        m->addBoardKeyBase(valueOf(kA), 2, 0xBEEF);
        m->addBoardKeyBase(valueOf(kA), 4, valueOf(kS)); // no such layer
        m->addBoardKeyTouch(valueOf(kA), KeyTouchEntry::OwnTravel);
        m->addBoardKeyTouch(0xBEEF, KeyTouchEntry::OwnTravel);
        m->publishBoardLayout();
        QCOMPARE(m->publications[1].data.value<MapKB2DockerKey>(), (MapKB2DockerKey{{2, {{kA, -1}}}}));
        const MapKB2DockerDB touch = m->publications[0].data.value<MapKB2DockerDB>();
        QCOMPARE(touch.keys(), QList<int>{kA});
        const KeyTouchEntry e = touch.value(kA);
        // Only the work mode was given, so the travel and the two distances are the defaults of a
        // touch entry.
        QCOMPARE(std::make_tuple(int(e.keyValue), e.workMode, int(e.travel), int(e.pressDistance),
                                 int(e.releaseDistance)),
                 std::make_tuple(int(valueOf(kA)), 1, 1500, 300, 300));

        // Macros are counted by key: the same key twice counts once, and key value 0 is not
        // counted.
        m->addBoardMacro(valueOf(kA));
        m->addBoardMacro(valueOf(kA));
        m->addBoardMacro(0); // an unused entry
        QCOMPARE(m->macroCount(), 1);
        m->clearAdvancedKey(kA, BindMACRO);
        QCOMPARE(m->macroCount(), 0);

        STU_BoardInfo2 info;
        info.boardId = 0x03000042;
        m->storeBoardRecord(QVariant::fromValue(info));
        // A value of a type the model does not know is ignored, so the board id stored just before
        // stays.
        m->storeBoardRecord(QVariant(42));
        QCOMPARE(m->boardId(), 0x03000042u);
        QVERIFY(!m->boardRecord(5).isValid());
    }
};

TANDRY_TEST_GUILESS_MAIN(TestKB2ActionData)
#include "tst_kb2actiondata.moc"
