// The device worker's connection and request queue against the simulated
// keyboard: connect, the first-write delay, a closed handle, reply time-outs,
// reply decoding and faults of queued requests.

#include "KeyboardActionTestKit.h"

#include "FirmwareTransferGuard.h"
#include "ResetEachCase.h"
#include "SoftwareConfig.h"
#include "TestWaits.h"

#include <QtTest>

#include <iterator>

// Some cases start from a fresh connection, while rows that can go on from each other reconnect
// just when the device is closed. The log capture gives what signals do not: a line for each
// exchange, ending in its read result.
class TestKeyboardActionQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectKeepsFirstAnsweringInterface_data();
    void connectKeepsFirstAnsweringInterface();
    void connectFailsWhenKeptPathCannotBeOpened();
    void verifyKeepsOnlyAnAnsweringPath();
    void firstPassWaitsOneSecondOnce();
    void closedHandleDropsQueuedRequests();
    void replyTimeoutPerCommand_data();
    void replyTimeoutPerCommand();
    void lateReplyIsDecodedByNextExchange();
    void exchangeEndsAtItsReply();
    void systemRepliesDecode();
    void badSystemRepliesAreDropped_data();
    void badSystemRepliesAreDropped();
    void recordRepliesDecodeIntoModel();
    void bindingRepliesAreReadEntryByEntry_data();
    void bindingRepliesAreReadEntryByEntry();
    void recordKindsPickTheirCommand_data();
    void recordKindsPickTheirCommand();
    void faultyRepliesAreNotRetried_data();
    void faultyRepliesAreNotRetried();
    void firmwareTransferHoldsRequestsBack();

private:
    // The "Hidusb Data Writes" line of the next exchange.
    QString nextExchangeLine();

    KeyboardAction *m_worker = nullptr;
    SignalRecorder *m_recorder = nullptr;
    LogCapture *m_log = nullptr;
};

void TestKeyboardActionQueue::initTestCase()
{
    QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard on LD_LIBRARY_PATH");
    m_worker = KeyboardAction::instance();
    m_recorder = new SignalRecorder(m_worker);
    m_log = new LogCapture;
}

void TestKeyboardActionQueue::cleanupTestCase()
{
    // The worker stops first: its thread writes log lines, and the capture that takes them is
    // deleted next.
    if (m_worker)
        QVERIFY(m_worker->stopWorker());
    delete m_log;
}

QString TestKeyboardActionQueue::nextExchangeLine()
{
    // A time-out is not reported here. The list is then empty, value(0) gives an empty string, and
    // the caller's check of the ending fails. Clear the log before the request, or the line of an
    // earlier exchange comes back.
    kit::waitUntil([this] { return !m_log->lines("Hidusb Data Writes").isEmpty(); }, kWaitMs);
    return m_log->lines("Hidusb Data Writes").value(0);
}

void TestKeyboardActionQueue::connectKeepsFirstAnsweringInterface_data()
{
    QTest::addColumn<int>("interfaces");
    QTest::addColumn<int>("kb2Interface");
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<int>("probeFault");
    QTest::addColumn<int>("result");
    // The end of the path names the interface kept, counted from 0; it is empty where no
    // connection is expected.
    QTest::addColumn<QString>("pathSuffix");

    QTest::newRow("silent interface first") << 2 << 1 << true << 0 << 0 << "/1";
    QTest::newRow("kb2 first of three") << 3 << 0 << true << 0 << 0 << "/0";
    QTest::newRow("kb2 last of three") << 3 << 2 << true << 0 << 0 << "/2";
    QTest::newRow("no keyboard") << 2 << 1 << false << 0 << -1 << "";
    QTest::newRow("probe refused") << 2 << 1 << true << int(SimKbdControl::Status) << -1 << "";
    QTest::newRow("probe answered by another command")
        << 2 << 1 << true << int(SimKbdControl::WrongCommand) << -1 << "";
}

void TestKeyboardActionQueue::connectKeepsFirstAnsweringInterface()
{
    QFETCH(int, interfaces);
    QFETCH(int, kb2Interface);
    QFETCH(bool, plugged);
    QFETCH(int, probeFault);
    QFETCH(int, result);
    QFETCH(QString, pathSuffix);

    m_worker->resetForTests();
    // The queued read waits the real first-write delay, so the probe's record
    // is still there to check when connectDevice returns, however loaded the
    // machine.
    KB2Timings timings = kit::fastTimings();
    timings.firstWriteDelayMs = KB2Timings().firstWriteDelayMs;
    m_worker->setTimings(timings);
    SimKbdControl::reset();
    QCOMPARE(SimKbdControl::setInterfaces(interfaces, kb2Interface), 0);
    if (!plugged)
        SimKbdControl::unplug();
    // Both fault rows pass 0xAC: it is the status of the refused probe in one, and the command of
    // the wrong reply in the other.
    if (probeFault)
        QCOMPARE(SimKbdControl::addFault(0x01, SimKbdControl::Fault(probeFault), 0xAC, 0), 0);
    m_recorder->clear();

    QCOMPARE(m_worker->connectDevice(), result);
    if (result != 0) {
        QVERIFY(!m_worker->isDeviceOpen());
        // A running worker drops a request queued now after whatever the
        // connect left it; a worker not started yet has nothing to say.
        if (m_worker->isRunning()) {
            m_worker->queryWinMode();
            QVERIFY(m_recorder->waitFor("RequestFailed"));
        }
        QCOMPARE(m_recorder->count("DeviceInfo"), 0);
        return;
    }
    QVERIFY(m_worker->isDeviceOpen());
    QVERIFY2(m_worker->devicePath().endsWith(pathSuffix), qPrintable(m_worker->devicePath()));
    // The probe stored the board information; the queued read replaces it.
    QCOMPARE(m_worker->model()->boardInfo().reserved, uint16_t(56));
    // The field reserved tells the two sources apart: 56 from the probe, 0 from the queued read,
    // which ends in DeviceInfo.
    QVERIFY(m_recorder->waitFor("DeviceInfo"));
    QCOMPARE(m_worker->model()->boardInfo().reserved, uint16_t(0));
    const auto info = m_recorder->last("DeviceInfo").value(0).value<STU_BoardInfo2>();
    QCOMPARE(info.boardId, uint32_t(SimKbdControl::value("board_id")));
    QCOMPARE(QByteArray(info.serial), QByteArray("SIM0KB2000000001"));
}

void TestKeyboardActionQueue::connectFailsWhenKeptPathCannotBeOpened()
{
    m_worker->resetForTests();
    SimKbdControl::reset();
    QCOMPARE(SimKbdControl::setInterfaces(1, 0), 0);
    // The keyboard goes right after it answered the probe (for longer than
    // the test): the answering path is gone by the time it is opened for good.
    QCOMPARE(SimKbdControl::addFault(0x01, SimKbdControl::Replug, 600000, 1), 0);
    // -2 differs from the -1 of the cases above: an interface did answer, but opening it for good
    // failed.
    QCOMPARE(m_worker->connectDevice(), -2);
    QVERIFY(!m_worker->isDeviceOpen());
}

void TestKeyboardActionQueue::verifyKeepsOnlyAnAnsweringPath()
{
    QVERIFY(kit::connectFresh(*m_recorder));
    const QString kept = m_worker->devicePath();
    QVERIFY(kept.endsWith("/1"));
    // Same path with its last character changed from 1 to 0, which names the interface that does
    // not answer.
    QString silent = kept;
    silent.replace(silent.size() - 1, 1, "0");

    // A failed check leaves the device closed but keeps the stored path, so the worker still knows
    // where its keyboard was.
    QVERIFY(!m_worker->verifyDevice(silent));
    QVERIFY(!m_worker->isDeviceOpen());
    QCOMPARE(m_worker->devicePath(), kept);

    // Success leaves the device closed too: verifyDevice() answers whether the path works, and
    // reconnectDevice() has to open it.
    QVERIFY(m_worker->verifyDevice(kept));
    QVERIFY(!m_worker->isDeviceOpen());
    QCOMPARE(m_worker->reconnectDevice(), 0);
    QVERIFY(m_recorder->waitFor("DeviceInfo"));
}

void TestKeyboardActionQueue::firstPassWaitsOneSecondOnce()
{
    SimKbdControl::reset();
    // The default timings hold the real delay of one second; the fast ones of the kit would hide
    // it.
    m_worker->setTimings(KB2Timings());
    m_recorder->clear();
    QCOMPARE(m_worker->connectDevice(), 0);
    QElapsedTimer sinceConnect;
    sinceConnect.start();
    QVERIFY(m_recorder->waitFor("DeviceInfo"));
    // 10 ms of slack, since the timer starts after connectDevice() has returned and the delay may
    // be running by then.
    QVERIFY2(sinceConnect.elapsed() >= 990, qPrintable(QString::number(sinceConnect.elapsed())));

    // Once: with a first-write delay far beyond the test's patience, a
    // later pass that waited it again would never answer in time.
    KB2Timings longDelay;
    longDelay.firstWriteDelayMs = 4 * kWaitMs;
    m_worker->setTimings(longDelay);
    m_worker->queryKeyboardName();
    QVERIFY(m_recorder->waitFor("KeyboardName", 1, kWaitMs));
    // Takes the long delay away again, or a later connect could sit through it.
    m_worker->setTimings(KB2Timings());
}

void TestKeyboardActionQueue::closedHandleDropsQueuedRequests()
{
    QVERIFY(kit::connectFresh(*m_recorder));
    // Closes the handle while the worker goes on running, so the two requests below meet a closed
    // device.
    m_worker->closeDevice();
    m_worker->saveToBoard();
    m_worker->switchMacMode();
    // Both are dropped, and the window hears of each, before the keyboard
    // is open again.
    QVERIFY(m_recorder->waitFor("RequestFailed", 2));

    QCOMPARE(m_worker->reconnectDevice(), 0);
    QVERIFY(m_recorder->waitFor("DeviceInfo"));
    // Neither request was kept for the new connection: the keyboard saw no store and no switch,
    // and its mode is still 0.
    QCOMPARE(kit::systemRequests(KB2ItemStore), 0);
    QCOMPARE(kit::systemRequests(KB2ItemSwitchMac), 0);
    QCOMPARE(SimKbdControl::value("mac_mode"), 0LL);

    // The same call now gets through, so the drop above was due to the closed handle.
    m_worker->saveToBoard();
    QVERIFY(kit::waitUntil([] { return SimKbdControl::value("saves") == 1; }));
}

namespace {

// Each command's reply deadline, and a request that sends it.
struct ReplyDeadline {
    const char *name;
    int type;
    int command;
    int KB2Timings::*field;
};
// Each of these deadlines appears once. A deadline added to KB2Timings needs a row here, or the
// test neither varies it nor sees another command waiting by it.
const ReplyDeadline kReplyDeadlines[] = {
    {"per-key parameters", KB2ReqKeyParams, 0x23, &KB2Timings::keyParamReplyMs},
    {"key colours", KB2ReqKeyColours, 0x2A, &KB2Timings::keyColourReplyMs},
    {"basic information", KB2ReqBoardInfo, 0x01, &KB2Timings::boardInfoReplyMs},
    {"system item", KB2ReqQueryWin, 0x00, &KB2Timings::systemReplyMs},
    {"lighting", KB2ReqLighting, 0x18, &KB2Timings::lightingReplyMs},
    {"sensitivity (any other)", KB2ReqSensitivity, 0x29, &KB2Timings::queueReplyMs},
};

} // namespace

void TestKeyboardActionQueue::replyTimeoutPerCommand_data()
{
    QTest::addColumn<int>("deadline");
    QTest::addColumn<bool>("ownIsLong");
    // Six deadlines, long and short, make twelve rows. The index is passed instead of the entry,
    // so the test can still reach the other deadlines.
    for (int i = 0; i < int(std::size(kReplyDeadlines)); ++i) {
        QTest::addRow("%s, its deadline long", kReplyDeadlines[i].name) << i << true;
        QTest::addRow("%s, its deadline short", kReplyDeadlines[i].name) << i << false;
    }
}

// Each command waits for its reply by its own deadline: long, a reply that
// comes late still ends the exchange although every other deadline is
// short; short, the exchange gives up although every other one is long.
// The margins are far beyond any load.
void TestKeyboardActionQueue::replyTimeoutPerCommand()
{
    QFETCH(int, deadline);
    QFETCH(bool, ownIsLong);
    constexpr int kLongMs = 4 * kWaitMs;
    constexpr int kShortMs = 1;
    // The reply comes after 100 ms, far past the short deadline of 1 ms and well within the long
    // one.
    constexpr int kReplyDelayMs = 100;
    const ReplyDeadline &own = kReplyDeadlines[deadline];

    if (!m_worker->isDeviceOpen())
        QVERIFY(kit::connectFresh(*m_recorder));
    KB2Timings timings = kit::fastTimings();
    for (const ReplyDeadline &other : kReplyDeadlines)
        timings.*other.field = ownIsLong ? kShortMs : kLongMs;
    // Has to follow the loop, which sets this field along with the others.
    timings.*own.field = ownIsLong ? kLongMs : kShortMs;
    m_worker->setTimings(timings);
    SimKbdControl::clearFaults();
    QCOMPARE(SimKbdControl::addFault(own.command, SimKbdControl::Delay, kReplyDelayMs, 1), 0);
    m_log->clear();

    STU_BoardRequest request = initBoardRequest();
    request.type = own.type;
    request.writeFlag = 0;
    m_worker->pushRequest(request);
    const QString line = nextExchangeLine();
    // Reads:0 means the reply was taken, Reads:-8 that the deadline passed first.
    QVERIFY2(line.endsWith(ownIsLong ? QStringLiteral("Reads:0") : QStringLiteral("Reads:-8")), qPrintable(line));

    // Let a late reply arrive and be taken by an exchange of its own.
    m_worker->setTimings(kit::fastTimings());
    // Waits until the simulator has no report left to deliver; the mode query then takes it along,
    // and the next row starts with nothing in the way.
    QVERIFY(kit::waitUntil([] { return SimKbdControl::value("reports_due") == 0; }));
    m_recorder->clear();
    m_worker->queryMacMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo"));
}

void TestKeyboardActionQueue::lateReplyIsDecodedByNextExchange()
{
    QVERIFY(kit::connectFresh(*m_recorder));
    // The precision query keeps its short deadline; the next exchange can
    // only end by a reply.
    KB2Timings t;
    // Sets the deadline of the layout rows; precision goes out as command 0x00 and waits by
    // systemReplyMs.
    t.queueReplyMs = 4 * kWaitMs;
    m_worker->setTimings(t);
    SimKbdControl::setPrecision(25, 100, 4000);
    // Hold keeps the reply back until releaseReplies(), so the order of events does not depend on
    // timing.
    QCOMPARE(SimKbdControl::addFault(0x00, SimKbdControl::Hold, 0, 1), 0);
    m_log->clear();
    m_worker->queryPrecision();
    // Queued before the first exchange ends, so it is the next to read and finds the late reply
    // first.
    m_worker->queryLayoutRows(0, 1);

    // The precision reply comes only after its exchange has given up, and
    // so in front of the layout rows' reply.
    const QString first = nextExchangeLine();
    QVERIFY2(first.endsWith("Reads:-8"), qPrintable(first));
    QCOMPARE(m_recorder->count("PrecisionData"), 0);
    SimKbdControl::releaseReplies();

    QVERIFY(m_recorder->waitFor("PrecisionData"));
    QCOMPARE(m_recorder->last("PrecisionData").value(0).toDouble(), 0.025);
    // The log line is waited for separately, since the precision signal can come before the second
    // exchange has ended.
    QVERIFY(kit::waitUntil([this] { return m_log->lines("Hidusb Data Writes").size() == 2; }));
    const QString second = m_log->lines("Hidusb Data Writes").at(1);
    QVERIFY2(second.endsWith("Reads:0"), qPrintable(second));
    // The current reply is not hidden by the late one.
    QVERIFY(SimKbdControl::matrixKey(0, 0) != 0);
    // The key of row 0, column 0 sits at position 0. That the layout rows were decoded shows the
    // exchange read on past the precision reply.
    QCOMPARE(SoftwareConfig::instance()->getKeyPosition(uint16_t(SimKbdControl::matrixKey(0, 0))), quint8(0));
}

void TestKeyboardActionQueue::exchangeEndsAtItsReply()
{
    QVERIFY(kit::connectFresh(*m_recorder));
    // Deadlines far beyond the test's patience: only replies that end their
    // read can let the queries through.
    KB2Timings t = kit::fastTimings();
    t.systemReplyMs = 4 * kWaitMs;
    t.queueReplyMs = 4 * kWaitMs;
    m_worker->setTimings(t);
    m_worker->queryKeyboardName();
    m_worker->queryLayoutRows(0, 1);
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo", 1, kWaitMs));
    // The layout rows 0 and 1 are answered too but send no signal, so two names are all there is.
    QCOMPARE(m_recorder->names(), (QStringList{"KeyboardName", "SYSModeInfo"}));

    // Reports already waiting behind a reply (here three copies of it) are
    // taken with it, not left in front of the next exchange's reply.
    m_log->clear();
    m_recorder->clear();
    QCOMPARE(SimKbdControl::addFault(0x00, SimKbdControl::ExtraReports, 3, 1), 0);
    m_worker->queryMacMode();
    m_worker->queryWinMode();
    // Five signals: the Mac reply, its three copies and the Win reply.
    QVERIFY(m_recorder->waitFor("SYSModeInfo", 5, kWaitMs));
    // Copies left behind would be decoded by the next exchange, before its
    // own reply.
    QVERIFY(kit::settled(*m_recorder));
    QCOMPARE(m_recorder->count("SYSModeInfo"), 5);
    QCOMPARE(m_recorder->last("SYSModeInfo").value(0).toInt(), 0); // Win mode, the second query
    const QStringList lines = m_log->lines("Hidusb Data Writes");
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[1].endsWith("Reads:0"), qPrintable(lines[1]));
}

void TestKeyboardActionQueue::systemRepliesDecode()
{
    QVERIFY(kit::connectFresh(*m_recorder));
    SimKbdControl::setText("name", "ABC");
    SimKbdControl::setPrecision(10, 100, 4000);
    // Both globals start away from the values expected below, 2 decimals and rate 5, so a reply
    // that is not taken over fails the test.
    setTouchDisDecimals(3);
    setRateOfReturnIndex(0);

    m_worker->queryKeyboardName();
    m_worker->queryPrecision();
    m_worker->queryWinMode();
    m_worker->queryMacMode();
    m_worker->setRateOfReturn(5);
    // The rows come in pairs; the signal waited for below follows the last pair, and by then the
    // queries queued earlier are answered.
    m_worker->queryLayoutRows(0, 1);
    m_worker->queryLayoutRows(2, 3);
    m_worker->queryLayoutRows(4, 5);
    QVERIFY(m_recorder->waitFor("OriginalKeyValueMap"));

    QCOMPARE(m_recorder->last("KeyboardName").value(0).toString(), QStringLiteral("ABC"));
    QCOMPARE(m_recorder->last("PrecisionData"), (QVariantList{0.01, 100, 4000}));
    QCOMPARE(getTouchDisDecimals(), 2);
    QCOMPARE(m_recorder->names().filter("SYSModeInfo").size(), 2);
    // The first mode signal belongs to the Win query and is 0; the last belongs to the Mac query
    // and is 3.
    QCOMPARE(m_recorder->records()[m_recorder->names().indexOf("SYSModeInfo")].args.value(0).toInt(), 0);
    QCOMPARE(m_recorder->last("SYSModeInfo").value(0).toInt(), 3);
    QCOMPARE(int(getRateOfReturnIndex()), 5);
    QCOMPARE(SimKbdControl::value("polling_index"), 5LL);

    // Only the pair ending with row 5 announces the rows.
    QCOMPARE(m_recorder->count("OriginalKeyValueMap"), 1);
    const auto rows = m_recorder->last("OriginalKeyValueMap").value(0).value<QMap<int, QList<int>>>();
    QCOMPARE(rows.keys(), (QList<int>{0, 1, 2, 3, 4, 5}));
    QCOMPARE(rows[0].value(0), 0); // Esc
    int keys = 0;
    for (const QList<int> &row : rows)
        keys += row.size();
    QCOMPARE(keys, 104);
    // Goes back from column 20 to the last one that holds a key; 0 from matrixKey() means an empty
    // place.
    int lastColumn = 20;
    while (lastColumn > 0 && SimKbdControl::matrixKey(5, lastColumn) == 0)
        --lastColumn;
    const uint16_t lastKey = uint16_t(SimKbdControl::matrixKey(5, lastColumn));
    // The position packs the row above five bits of column: row 5 starts at 160, and a last key in
    // column 20 would sit at 180.
    QCOMPARE(SoftwareConfig::instance()->getKeyPosition(lastKey), quint8((5 << 5) | lastColumn));
}

void TestKeyboardActionQueue::badSystemRepliesAreDropped_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("minUm");
    QTest::addColumn<int>("maxUm");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<int>("decimals");

    QTest::newRow("step of 10 um") << 10 << 100 << 4000 << true << 2;
    QTest::newRow("step of 25 um") << 25 << 100 << 4000 << true << 3;
    QTest::newRow("step 0") << 0 << 100 << 4000 << false << 1;
    QTest::newRow("max below min") << 10 << 4000 << 100 << false << 1;
    QTest::newRow("max equals min") << 10 << 500 << 500 << false << 1;
}

void TestKeyboardActionQueue::badSystemRepliesAreDropped()
{
    QFETCH(int, step);
    QFETCH(int, minUm);
    QFETCH(int, maxUm);
    QFETCH(bool, emitted);
    QFETCH(int, decimals);

    if (!m_worker->isDeviceOpen())
        QVERIFY(kit::connectFresh(*m_recorder));
    SimKbdControl::setPrecision(step, minUm, maxUm);
    setTouchDisDecimals(1);
    m_recorder->clear();
    m_worker->queryPrecision();
    // A signal that does not come cannot be waited for. The mode query behind it gives the moment
    // by which PrecisionData would have been there.
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo"));
    QCOMPARE(m_recorder->count("PrecisionData"), emitted ? 1 : 0);
    QCOMPARE(getTouchDisDecimals(), decimals);

    // A layout row the matrix does not have is ignored and clears nothing.
    m_worker->queryLayoutRows(0, 1);
    // The matrix has rows 0 to 5. Rows 6 and 7 must not wipe the positions just read from rows 0
    // and 1, which the last line checks.
    m_worker->queryLayoutRows(6, 7);
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo", 2));
    QCOMPARE(m_recorder->count("OriginalKeyValueMap"), 0);
    QCOMPARE(SoftwareConfig::instance()->getKeyPosition(uint16_t(SimKbdControl::matrixKey(0, 0))), quint8(0));
}

void TestKeyboardActionQueue::recordRepliesDecodeIntoModel()
{
    QVERIFY(kit::connectFresh(*m_recorder));
    // Two ways in: this record is pushed as a request and stays a write by default, while the next
    // two go through the model's commitBoardData().
    STU_BoardRequest lighting = initBoardRequest();
    lighting.type = KB2ReqLighting;
    lighting.lighting = STU_BoardFromPRGB::defaults();
    lighting.lighting.bitmap = 0x15;
    lighting.lighting.rgb_mode = 9;
    m_worker->pushRequest(lighting);

    STU_BoardFromDB sensitivity = STU_BoardFromDB::defaults();
    sensitivity.gdBi = 1700;
    sensitivity.dt_RdB = 40;
    m_worker->model()->commitBoardData(QVariant::fromValue(sensitivity));

    // A key-mode 6 entry in a per-key reply binds a macro in the model.
    const int macrosBefore = m_worker->model()->macroCount();
    STU_BoardFromKey key;
    key.fillUnused();
    key.key[0] = 0x04;
    key.param[0] = KB2ParamKeyMode;
    key.value[0] = 6;
    m_worker->model()->commitBoardData(QVariant::fromValue(key));

    QVERIFY(m_recorder->waitFor("Sensitivity"));
    // No signal is awaited for the binding, so the macro count is polled. It is compared with the
    // count from before, as the model may hold macros already.
    QVERIFY(kit::waitUntil([&] { return m_worker->model()->macroCount() == macrosBefore + 1; }));

    // The replies are decoded in the order sent, and a lighting reply gives two signals. Later
    // names are left open by taking the first three.
    QCOMPARE(m_recorder->names().mid(0, 3), (QStringList{"ColorLights", "SuperVelocity", "Sensitivity"}));
    QCOMPARE(m_recorder->last("SuperVelocity").value(0).toBool(), true);
    const auto lights = m_worker->model()->boardRecord(KB2ReqLighting).value<STU_BoardFromPRGB>();
    QCOMPARE(int(lights.rgb_mode), 9);
    QCOMPARE(int(lights.bitmap), 0x15);
    const auto db = m_worker->model()->boardRecord(KB2ReqSensitivity).value<STU_BoardFromDB>();
    QCOMPARE(int(db.gdBi), 1700);
    QCOMPARE(int(db.dt_RdB), 40);
    QCOMPARE(SimKbdControl::keyParam(0x04, KB2ParamKeyMode), 6);
}

void TestKeyboardActionQueue::bindingRepliesAreReadEntryByEntry_data()
{
    QTest::addColumn<QVariant>("binding");
    QTest::addColumn<int>("readType");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("entries");

    auto unused = [](auto rec) {
        rec.fillUnused();
        return rec;
    };
    auto mt = unused(STU_BoardFromMT());
    mt.key[0] = 0x04, mt.holdKey[0] = 0xE1, mt.tapKey[0] = 0x05, mt.time[0] = 20;
    auto tgl = unused(STU_BoardFromTGL());
    tgl.key[0] = 0x04, tgl.toggleKey[0] = 0x05, tgl.time[0] = 30;
    auto mpt = unused(STU_BoardFromDDKS());
    mpt.key[0] = 0x04;
    // Gives keys 05, 06, 07 at 500, 1000 and 1500, which the expected line shows in hex as 1F4,
    // 3E8 and 5DC.
    for (int j = 0; j < 3; ++j)
        mpt.bindKey[j][0] = uint8_t(0x05 + j), mpt.travel[j][0] = uint16_t(500 * (j + 1));
    auto end = unused(STU_BoardFromEND());
    end.key[0] = 0x04, end.pairKey[0] = 0x05;

    // The last column is the number of entries one reply holds, used or not. The cmd value is the
    // request's command with the top bit set: 0x24 for MT comes back as 0xA4.
    QTest::newRow("MT") << QVariant::fromValue(mt) << int(KB2ReqMT)
                        << "cmd:0xA4 key:0x04 DKS1:0xE1 DKS2:0x05 delay:20" << 14;
    QTest::newRow("TGL") << QVariant::fromValue(tgl) << int(KB2ReqTGL)
                         << "cmd:0xA5 key:0x04 DKS1:0x05 delay:30" << 19;
    QTest::newRow("MPT") << QVariant::fromValue(mpt) << int(KB2ReqMPT)
                         << "cmd:0xA7 key:0x04 DKS1:0x05 DKS2:0x06 DKS3:0x07 dB1:0x1F4 dB2:0x3E8 dB3:0x5DC"
                         << 5;
    QTest::newRow("END") << QVariant::fromValue(end) << int(KB2ReqEND) << "cmd:0xA8 key:0x04 DKS1:0x05" << 29;
}

void TestKeyboardActionQueue::bindingRepliesAreReadEntryByEntry()
{
    QFETCH(QVariant, binding);
    QFETCH(int, readType);
    QFETCH(QString, reply);
    QFETCH(int, entries);

    QVERIFY(kit::connectFresh(*m_recorder));
    m_worker->model()->commitBoardData(binding);
    // The binding has to be on the keyboard before the log is cleared, or lines from its own echo
    // would be counted with those of the read.
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo"));
    m_log->clear();

    // A read that names no key gets every key bound that way, then unused entries.
    STU_BoardRequest read = initBoardRequest();
    read.type = readType;
    read.writeFlag = 0;
    // The four are filled whatever the row reads, since readType picks which of them is sent.
    read.mt.fillUnused();
    read.tgl.fillUnused();
    read.mpt.fillUnused();
    read.end.fillUnused();
    m_worker->pushRequest(read);
    m_worker->queryMacMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo", 2));
    const QString command = reply.left(reply.indexOf(' '));
    const QStringList lines = m_log->lines(command);
    QCOMPARE(lines.size(), entries);
    QVERIFY2(lines[0].endsWith(reply), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains("key:0xFF"), qPrintable(lines[1]));
}

void TestKeyboardActionQueue::recordKindsPickTheirCommand_data()
{
    QTest::addColumn<QVariant>("record");
    QTest::addColumn<int>("command");

    // These records go out with every entry unused, so the command can be checked without naming a
    // key.
    auto filled = [](auto rec) {
        rec.fillUnused();
        return QVariant::fromValue(rec);
    };
    QTest::newRow("sensitivity") << QVariant::fromValue(STU_BoardFromDB::defaults()) << 0x29;
    QTest::newRow("key parameters") << filled(STU_BoardFromKey()) << 0x23;
    QTest::newRow("matrix") << QVariant::fromValue(STU_BoardFromKeyMATRIX{2}) << 0x12;
    QTest::newRow("key colours") << filled(STU_BoardFromKRGB()) << 0x2A;
    QTest::newRow("lighting") << QVariant::fromValue(STU_BoardFromPRGB::defaults()) << 0x18;
    QTest::newRow("DKS") << filled(STU_BoardFromTDKS()) << 0x26;
    QTest::newRow("MT") << filled(STU_BoardFromMT()) << 0x24;
    QTest::newRow("TGL") << filled(STU_BoardFromTGL()) << 0x25;
    QTest::newRow("MPT") << filled(STU_BoardFromDDKS()) << 0x27;
    QTest::newRow("END") << filled(STU_BoardFromEND()) << 0x28;
    QTest::newRow("SOCD") << filled(STU_BoardFromSOCD()) << 0x2C;
    QTest::newRow("RS") << filled(STU_BoardFromRS()) << 0x2D;
    QTest::newRow("macro") << filled(STU_BoardFromMACRO()) << 0x20;
    QTest::newRow("not a record") << QVariant(42) << -1;
    QTest::newRow("board information") << QVariant::fromValue(STU_BoardInfo2()) << -1;
}

void TestKeyboardActionQueue::recordKindsPickTheirCommand()
{
    QFETCH(QVariant, record);
    QFETCH(int, command);

    if (!m_worker->isDeviceOpen())
        QVERIFY(kit::connectFresh(*m_recorder));
    SimKbdControl::clearLog();
    m_recorder->clear();
    m_worker->model()->commitBoardData(record);
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo"));
    const QList<QByteArray> sent = kit::frames('>');
    // The Win query is in the count, so one frame means the record sent nothing. The query also
    // bounds the wait for a frame that must not come.
    QCOMPARE(sent.size(), command < 0 ? 1 : 2);
    if (command >= 0) {
        // Index 2 is the command and index 4 the first payload byte, behind the checksum at 3.
        QCOMPARE(int(uint8_t(sent[0][2])), command);
        QCOMPARE(int(uint8_t(sent[0][4])), command == 0x12 ? 2 : 1); // matrix item, else rw
    }
}

void TestKeyboardActionQueue::faultyRepliesAreNotRetried_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("reads");

    QTest::newRow("no reply") << int(SimKbdControl::NoReply) << 0 << -8;
    // A damaged frame does not end the read, so this looks the same as no reply.
    QTest::newRow("bad checksum") << int(SimKbdControl::BadChecksum) << 0 << -8;
    QTest::newRow("non-zero status") << int(SimKbdControl::Status) << 2 << -1;
    // Ends the read with 0 although the worker does not know the reply's command; it is just not
    // decoded, so KeyboardName stays out.
    QTest::newRow("unknown reply command") << int(SimKbdControl::WrongCommand) << 0xAC << 0;
}

void TestKeyboardActionQueue::faultyRepliesAreNotRetried()
{
    QFETCH(int, fault);
    QFETCH(int, value);
    QFETCH(int, reads);

    if (!m_worker->isDeviceOpen())
        QVERIFY(kit::connectFresh(*m_recorder));
    SimKbdControl::clearLog();
    // The fault is used up by one reply. A second try would be answered and show up as a
    // KeyboardName signal or a second name request, both checked at the end.
    QCOMPARE(SimKbdControl::addFault(0x00, SimKbdControl::Fault(fault), value, 1), 0);
    m_recorder->clear();
    m_log->clear();

    m_worker->queryKeyboardName();
    QVERIFY2(nextExchangeLine().endsWith(QStringLiteral("Reads:%1").arg(reads)),
             qPrintable(nextExchangeLine()));
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo"));
    QCOMPARE(m_recorder->count("KeyboardName"), 0);
    QCOMPARE(kit::systemRequests(KB2ItemQueryName), 1);
}

void TestKeyboardActionQueue::firmwareTransferHoldsRequestsBack()
{
    QVERIFY(kit::connectFresh(*m_recorder));
    {
        // Marks a transfer as running until the block ends; the two requests stay queued, not
        // dropped, and go out afterwards.
        FirmwareTransferGuard transfer;
        QVERIFY(transfer.isOwner());
        m_worker->queryKeyboardName();
        m_worker->queryWinMode();
        // Shows the worker had its chance: without a full round, the empty list of frames could
        // just mean it had not woken yet.
        QVERIFY(kit::workerWentRound());
        QCOMPARE(kit::frames('>').size(), 0);
        // The arrival probe stays silent too.
        KB2Frame probe;
        kb2_build_board_probe(probe);
        // Called straight from the test and past the queue, so the guard has to hold it back here
        // as well.
        QCOMPARE(m_worker->sendAndReceive(probe), -1);
        QCOMPARE(kit::frames('>').size(), 0);
    }
    QVERIFY(m_recorder->waitFor("SYSModeInfo"));
    // The order is kept and each reply is reported once, so waiting lost and doubled nothing.
    QCOMPARE(m_recorder->names(), (QStringList{"KeyboardName", "SYSModeInfo"}));
    QCOMPARE(kit::systemRequests(KB2ItemQueryName), 1);
}

TANDRY_TEST_GUILESS_MAIN(TestKeyboardActionQueue)
#include "tst_keyboardaction_queue.moc"
