// The device worker's connection work on its own thread and the failures it
// announces, against the simulated keyboard: the asynchronous connect,
// reconnect, verify and close, the answers that never wait for an exchange,
// and sigKB2RequestFailed for what did not reach the keyboard.

#include "KeyboardActionTestKit.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QtTest>

namespace {

// The path of interface `index` of the keyboard as now enumerated.
QString interfacePath(const QStringList &paths, int index)
{
    for (const QString &path : paths) {
        if (path.endsWith(QStringLiteral("/%1").arg(index)))
            return path;
    }
    return {};
}

} // namespace

class TestKeyboardActionConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void connectRunsOnTheWorker_data();
    void connectRunsOnTheWorker();
    void verifyThenReconnect();
    void answersDoNotWaitForAnExchange();
    void closeDuringAnExchange();
    void enumerationListsEveryInterface();
    void failuresAreAnnounced_data();
    void failuresAreAnnounced();
    void requestsOnAClosedHandleAreAnnounced();

private:
    KeyboardAction *m_worker = nullptr;
    SignalRecorder *m_recorder = nullptr;
    LogCapture *m_log = nullptr;
};

void TestKeyboardActionConnection::initTestCase()
{
    QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard on LD_LIBRARY_PATH");
    m_worker = KeyboardAction::instance();
    m_recorder = new SignalRecorder(m_worker);
    m_log = new LogCapture;
}

void TestKeyboardActionConnection::cleanupTestCase()
{
    if (m_worker)
        QVERIFY(m_worker->stopWorker());
    delete m_log;
}

void TestKeyboardActionConnection::init()
{
    m_worker->resetForTests();
    m_worker->setTimings(kit::fastTimings());
    SimKbdControl::reset();
    m_recorder->clear();
    m_log->clear();
}

void TestKeyboardActionConnection::connectRunsOnTheWorker_data()
{
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<int>("result");

    QTest::newRow("keyboard present") << true << 0;
    QTest::newRow("no keyboard") << false << -1;
}

void TestKeyboardActionConnection::connectRunsOnTheWorker()
{
    QFETCH(bool, plugged);
    QFETCH(int, result);

    if (!plugged)
        SimKbdControl::unplug();
    // A probe the keyboard answers late: the call returns before it is sent.
    QCOMPARE(SimKbdControl::addFault(0x01, SimKbdControl::Delay, 20, 1), 0);
    m_worker->setTimings([] {
        KB2Timings t = kit::fastTimings();
        t.probeReplyMs = 200;
        return t;
    }());
    m_worker->connectDeviceAsync();
    QCOMPARE(int(kit::frames('>').size()), 0);

    QVERIFY(m_recorder->waitFor("DeviceConnected"));
    QCOMPARE(m_recorder->last("DeviceConnected").value(0).toInt(), result);
    if (result != 0) {
        QVERIFY(!m_worker->isDeviceOpen());
        // A request queued now is dropped after whatever the connect left.
        m_worker->queryWinMode();
        QVERIFY(m_recorder->waitFor("RequestFailed"));
        QCOMPARE(m_recorder->count("DeviceInfo"), 0);
        return;
    }
    // The same frames as the synchronous connect: the probe on the kb2
    // interface, then the queued basic-information request.
    QVERIFY(m_recorder->waitFor("DeviceInfo"));
    const QList<QByteArray> sent = kit::frames('>');
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0], QByteArray::fromHex("5c0201 93ffff"));
    QCOMPARE(int(uint8_t(sent[1][2])), 0x01);
    QCOMPARE(int(uint8_t(sent[1][1])), 6);
    QVERIFY(m_worker->isDeviceOpen());
    QVERIFY(m_worker->devicePath().endsWith("/1"));
    QCOMPARE(m_recorder->names().mid(0, 2), (QStringList{"DeviceConnected", "DeviceInfo"}));
}

void TestKeyboardActionConnection::verifyThenReconnect()
{
    // As the window does on an arrival: verify each new interface, then
    // reconnect to the one that answered.
    const QStringList paths = m_worker->enumerateDevices();
    const QString silent = interfacePath(paths, 0);
    const QString kb2 = interfacePath(paths, 1);
    QVERIFY(!silent.isEmpty() && !kb2.isEmpty());

    m_worker->verifyDeviceAsync(silent);
    m_worker->verifyDeviceAsync(kb2);
    QVERIFY(m_recorder->waitFor("DeviceVerified", 2));
    QCOMPARE(m_recorder->records()[0].args, (QVariantList{silent, false}));
    QCOMPARE(m_recorder->records()[1].args, (QVariantList{kb2, true}));
    QVERIFY(!m_worker->isDeviceOpen());
    QCOMPARE(m_worker->devicePath(), kb2);

    m_worker->reconnectDeviceAsync();
    QVERIFY(m_recorder->waitFor("DeviceInfo"));
    QCOMPARE(m_recorder->last("DeviceReconnected").value(0).toInt(), 0);
    QVERIFY(m_worker->isDeviceOpen());

    // A kept path that is gone: reconnect reports -1 and nothing is queued.
    m_worker->closeDevice();
    SimKbdControl::unplug();
    m_recorder->clear();
    m_worker->reconnectDeviceAsync();
    QVERIFY(m_recorder->waitFor("DeviceReconnected"));
    QCOMPARE(m_recorder->last("DeviceReconnected").value(0).toInt(), -1);
    QVERIFY(!m_worker->isDeviceOpen());
}

void TestKeyboardActionConnection::answersDoNotWaitForAnExchange()
{
    QVERIFY(kit::connectFresh(*m_recorder));
    const QString kept = m_worker->devicePath();
    const QString silent = interfacePath(m_worker->enumerateDevices(), 0);
    m_worker->setTimings([] {
        KB2Timings t = kit::fastTimings();
        t.probeReplyMs = 800;
        return t;
    }());
    // The probe of the silent interface holds the handle for its whole
    // time-out; meanwhile the answers come at once.
    m_worker->verifyDeviceAsync(silent);
    QVERIFY(kit::waitUntil([] { return SimKbdControl::value("waiting_readers") == 1; }));
    QVERIFY(m_worker->isDeviceOpen()); // the probe holds the silent interface
    QCOMPARE(m_worker->devicePath(), kept);
    QCOMPARE(m_worker->enumerateDevices().size(), 2);
    m_worker->queryWinMode();
    QCOMPARE(SimKbdControl::value("waiting_readers"), 1LL);
    QVERIFY(m_recorder->waitFor("DeviceVerified", 1, kWaitMs));
}

void TestKeyboardActionConnection::closeDuringAnExchange()
{
    QVERIFY(kit::connectFresh(*m_recorder));
    // A request the keyboard answers only after a long wait.
    m_worker->setTimings([] {
        KB2Timings t = kit::fastTimings();
        t.systemReplyMs = 800;
        return t;
    }());
    QCOMPARE(SimKbdControl::addFault(0x00, SimKbdControl::NoReply, 0, 1), 0);
    m_worker->queryKeyboardName();
    QVERIFY(kit::waitUntil([] { return SimKbdControl::value("waiting_readers") == 1; }));

    m_worker->closeDevice();
    QVERIFY(!m_worker->isDeviceOpen());
    QCOMPARE(SimKbdControl::value("waiting_readers"), 1LL);
    // The worker closes it once the exchange is over.
    QVERIFY(kit::waitUntil([] { return SimKbdControl::value("open_handles") == 0; }, kWaitMs));
    QVERIFY(!m_worker->isDeviceOpen());
}

void TestKeyboardActionConnection::enumerationListsEveryInterface()
{
    QCOMPARE(SimKbdControl::setInterfaces(3, 2), 0);
    const QStringList paths = m_worker->enumerateDevices();
    QCOMPARE(paths.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(paths[i].endsWith(QStringLiteral("/%1").arg(i)), qPrintable(paths[i]));
    QCOMPARE(int(kit::frames('>').size()), 0); // nothing probed
    SimKbdControl::unplug();
    QVERIFY(m_worker->enumerateDevices().isEmpty());
}

void TestKeyboardActionConnection::failuresAreAnnounced_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("failure");

    QTest::newRow("no reply") << int(SimKbdControl::NoReply) << 0 << int(KeyboardAction::NoReply);
    QTest::newRow("bad checksum") << int(SimKbdControl::BadChecksum) << 0 << int(KeyboardAction::NoReply);
    QTest::newRow("reply to another command")
        << int(SimKbdControl::WrongCommand) << 0xAC << int(KeyboardAction::NoReply);
    QTest::newRow("refused") << int(SimKbdControl::Status) << 2 << int(KeyboardAction::Refused);
    QTest::newRow("pulled out as it arrives")
        << int(SimKbdControl::Unplug) << 0 << int(KeyboardAction::NoReply);
}

void TestKeyboardActionConnection::failuresAreAnnounced()
{
    QFETCH(int, fault);
    QFETCH(int, value);
    QFETCH(int, failure);

    QVERIFY(kit::connectFresh(*m_recorder));
    QCOMPARE(SimKbdControl::addFault(0x29, SimKbdControl::Fault(fault), value, 1), 0);
    m_log->clear();
    m_worker->model()->setGlobalKeyTouch(1700);
    m_worker->saveToBoard();
    // The request after it goes out as usual, unless the keyboard is gone:
    // then the worker closes it and drops what follows.
    const bool gone = fault == SimKbdControl::Unplug;
    QVERIFY(m_recorder->waitFor("RequestFailed", gone ? 2 : 1));
    if (!gone)
        QVERIFY(kit::waitUntil([] { return SimKbdControl::value("saves") == 1; }));
    // A query queued now is answered, or dropped, after anything more these
    // two could bring.
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor(gone ? "RequestFailed" : "SYSModeInfo", gone ? 3 : 1));
    QList<QVariantList> failures;
    for (const SignalRecord &r : m_recorder->records()) {
        if (r.name == "RequestFailed")
            failures << r.args;
    }
    QCOMPARE(failures.size(), gone ? 3 : 1);
    QCOMPARE(failures[0], (QVariantList{int(KB2ReqSensitivity), 0x29, failure}));
    QCOMPARE(m_log->lines("request 11 (command 0x29)").size(), 1);
    if (gone) {
        QCOMPARE(failures[1], (QVariantList{int(KB2ReqStore), 0x00, int(KeyboardAction::RequestDropped)}));
        QCOMPARE(m_recorder->count("DeviceLost"), 1);
        QVERIFY(!m_worker->isDeviceOpen());
    }
}

void TestKeyboardActionConnection::requestsOnAClosedHandleAreAnnounced()
{
    QVERIFY(kit::connectFresh(*m_recorder));
    m_worker->closeDevice();
    m_worker->saveToBoard();
    m_worker->switchMacMode();
    QVERIFY(m_recorder->waitFor("RequestFailed", 2));
    QCOMPARE(m_recorder->records()[0].args,
             (QVariantList{int(KB2ReqStore), 0x00, int(KeyboardAction::RequestDropped)}));
    QCOMPARE(m_recorder->records()[1].args,
             (QVariantList{int(KB2ReqSwitchMac), 0x00, int(KeyboardAction::RequestDropped)}));
    QCOMPARE(m_log->lines("dropped, no keyboard open").size(), 2);
    QCOMPARE(int(kit::frames('>').size()), 0);

    // A stream on a closed handle says so once, not on every pass.
    m_recorder->clear();
    m_worker->startKeyTest();
    QVERIFY(m_recorder->waitFor("RequestFailed"));
    QVERIFY(kit::waitUntil([this] { return m_log->lines("stream pass").size() >= 3; }));
    m_worker->stopKeyTest();
    QCOMPARE(m_recorder->count("RequestFailed"), 1);
    QCOMPARE(m_recorder->last("RequestFailed"),
             (QVariantList{-int(KB2ModeKeyTest), 0x12, int(KeyboardAction::RequestDropped)}));
}

TANDRY_TEST_GUILESS_MAIN(TestKeyboardActionConnection)
#include "tst_keyboardaction_connection.moc"
