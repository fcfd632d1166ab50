// The device worker against keyboards that answer late, not at all, or only
// in part: the read-out completes the same at every usual latency, fails
// within its deadlines when nothing answers, fails when layout rows are
// missing, and the window hears of an unanswered basic-information request.
// Also: leaving rapid trigger after a travel edit reaches the keyboard.

#include "KeyboardActionTestKit.h"

#include "FirmwareTransferGuard.h"
#include "ResetEachCase.h"
#include "SoftwareConfig.h"
#include "TestWaits.h"

#include <QDebug>
#include <QtTest>

namespace {

constexpr int kKeyA = 51;

STU_BoardRequest lightingRead()
{
    STU_BoardRequest read = initBoardRequest();
    read.type = KB2ReqLighting;
    read.writeFlag = 0;
    read.lighting = STU_BoardFromPRGB();
    return read;
}

// One field of each lighting record the worker reported, in order.
QList<int> reported(const SignalRecorder &recorder, uint8_t STU_BoardFromPRGB::*field)
{
    QList<int> out;
    for (const SignalRecord &r : recorder.records()) {
        if (r.name == "ColorLights")
            out << r.args.value(0).value<STU_BoardFromPRGB>().*field;
    }
    return out;
}

// Another level than the keyboard's (levels 0..4).
int otherLevel(const char *name) { return SimKbdControl::value(name) == 1 ? 3 : 1; }

// What the read-out published, as text, so two read-outs compare whole.
QString published(const SignalRecorder &recorder)
{
    QString text;
    QDebug out(&text);
    for (const SignalRecord &r : recorder.records()) {
        out << r.name;
        if (r.name == "LayoutDB") {
            const auto map = r.args.value(0).value<MapKB2DockerDB>();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                out << it.key() << it->workMode << it->travel << it->pressDistance << it->releaseDistance;
        } else if (r.name == "LayoutKey") {
            out << r.args.value(0).value<MapKB2DockerKey>();
        } else if (r.name == "LayoutDis") {
            for (const QVariant &plane : r.args)
                out << plane.value<QList<QList<quint16>>>();
        } else if (r.name == "AdvancedKey" && r.args.value(0).canConvert<MapKB2DockerMT>()) {
            const auto map = r.args.value(0).value<MapKB2DockerMT>();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                out << it.key() << it->pressType << it->clickType << it->delay;
        } else if (r.name == "OriginalKeyValueMap") {
            out << r.args.value(0).value<QMap<int, QList<int>>>();
        } else if (r.name == "Sensitivity") {
            const auto s = r.args.value(0).value<STU_BoardFromDB>();
            out << s.ticks << s.gdBi << s.dt_dB << s.dt_RdB << s.db1 << s.db2 << s.db3;
        } else if (r.name == "ColorLights") {
            const auto l = r.args.value(0).value<STU_BoardFromPRGB>();
            out << l.bitmap << l.rgb_mode << l.rgb_speed << l.grayscale << l.rgb_sleep << l.rgb_color;
        } else {
            out << r.args;
        }
    }
    return text;
}

} // namespace

class TestKeyboardActionLatency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void readOutIsTheSameAtEveryLatency_data();
    void readOutIsTheSameAtEveryLatency();
    void readOutOfASilentKeyboardFails();
    void readOutWithoutEveryLayoutRowFails_data();
    void readOutWithoutEveryLayoutRowFails();
    void unansweredBasicInformationIsReported();
    void failedKeyLayerSweepIsReported();
    void rapidTriggerLeftAfterATravelEdit();
    void rapidTriggerLeftByTheNextSelection_data();
    void rapidTriggerLeftByTheNextSelection();
    void lateLightingEchoKeepsTheNewerChange();
    void lightingReportKeepsAnEditHeldBack();

private:
    KeyboardAction *m_worker = nullptr;
    SignalRecorder *m_recorder = nullptr;
    QString m_reference; // the read-out at no latency
};

void TestKeyboardActionLatency::initTestCase()
{
    QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard on LD_LIBRARY_PATH");
    m_worker = KeyboardAction::instance();
    m_recorder = new SignalRecorder(m_worker);
}

void TestKeyboardActionLatency::cleanupTestCase()
{
    if (m_worker)
        QVERIFY(m_worker->stopWorker());
}

void TestKeyboardActionLatency::init() { QVERIFY(kit::connectFresh(*m_recorder)); }

void TestKeyboardActionLatency::readOutIsTheSameAtEveryLatency_data()
{
    QTest::addColumn<int>("latencyMs");
    QTest::newRow("0 ms") << 0;
    QTest::newRow("3 ms") << 3;
    QTest::newRow("10 ms") << 10;
    QTest::newRow("20 ms") << 20;
}

void TestKeyboardActionLatency::readOutIsTheSameAtEveryLatency()
{
    QFETCH(int, latencyMs);

    // Settings of their own on a few keys, so there is something to find.
    STU_BoardFromMT mt;
    mt.fillUnused();
    mt.key[0] = 0x04, mt.holdKey[0] = 0xE1, mt.tapKey[0] = 0x05, mt.time[0] = 20;
    m_worker->model()->commitBoardData(QVariant::fromValue(mt));
    STU_BoardFromKey own;
    own.fillUnused();
    own.key[0] = 0x16, own.param[0] = KB2ParamKeyMode, own.value[0] = kKB2KeyModeOwnTravel;
    own.key[1] = 0x16, own.param[1] = KB2ParamTravel, own.value[1] = 1200;
    own.key[2] = 0x1A, own.param[2] = KB2ParamKeyMode, own.value[2] = kKB2KeyModeRapidTrigger;
    own.key[3] = 0x1A, own.param[3] = KB2ParamRtPress, own.value[3] = 150;
    m_worker->model()->commitBoardData(QVariant::fromValue(own));
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo"));

    SimKbdControl::setLatency(latencyMs);
    SimKbdControl::clearLog();
    m_recorder->clear();
    kit::queueReadOut();
    QVERIFY(m_recorder->waitFor("InitDevice", 1, kWaitMs));
    QCOMPARE(m_recorder->last("InitDevice").value(0).toBool(), false);
    QVERIFY(m_recorder->waitFor("AdvancedKey"));
    QCOMPARE(m_recorder->count("RequestFailed"), 0);

    const QString text = published(*m_recorder);
    QVERIFY(text.contains("LayoutDis"));
    if (latencyMs == 0)
        m_reference = text;
    QVERIFY(!m_reference.isEmpty());
    QCOMPARE(text, m_reference);
}

void TestKeyboardActionLatency::readOutOfASilentKeyboardFails()
{
    QCOMPARE(SimKbdControl::addFault(SimKbdControl::AnyCommand, SimKbdControl::NoReply, 0, 0), 0);
    kit::queueReadOut();
    // Every request gives up at its deadline, the read-out at the layout.
    QVERIFY(m_recorder->waitFor("InitDevice", 1, kWaitMs));
    QCOMPARE(m_recorder->last("InitDevice").value(0).toBool(), true);
    // The read-out's own failure is reported after its end.
    QVERIFY(m_recorder->waitFor("RequestFailed", 9));
    QCOMPARE(m_recorder->count("LayoutDB"), 0);
    QCOMPARE(m_recorder->last("RequestFailed"),
             (QVariantList{-int(KB2ModeBoardSweep), 0x2B, int(KeyboardAction::NoReply)}));
    QCOMPARE(m_recorder->count("RequestFailed"), 9); // 8 queued requests and the read-out
    QCOMPARE(kit::requests(0x23).size(), 0);
    QVERIFY(!m_worker->isInitializing());
}

void TestKeyboardActionLatency::readOutWithoutEveryLayoutRowFails_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("failure");

    QTest::newRow("row reply lost") << int(SimKbdControl::NoReply) << 0 << int(KeyboardAction::NoReply);
    QTest::newRow("row reply refused") << int(SimKbdControl::Status) << 3 << int(KeyboardAction::Refused);
}

void TestKeyboardActionLatency::readOutWithoutEveryLayoutRowFails()
{
    QFETCH(int, fault);
    QFETCH(int, value);
    QFETCH(int, failure);

    // A layout that was complete before must not stand in for this one.
    QVERIFY(kit::readOut(*m_recorder));
    m_recorder->clear();
    SimKbdControl::clearLog();

    QCOMPARE(SimKbdControl::addFault(0x2B, SimKbdControl::Fault(fault), value, 1), 0);
    QVERIFY(kit::readOut(*m_recorder));
    QCOMPARE(m_recorder->last("InitDevice").value(0).toBool(), true);
    QCOMPARE(m_recorder->count("LayoutDB"), 0);
    const QList<SignalRecord> records = m_recorder->records();
    QList<QVariantList> failures;
    for (const SignalRecord &r : records) {
        if (r.name == "RequestFailed")
            failures << r.args;
    }
    QCOMPARE(failures, (QList<QVariantList>{{int(KB2ReqLayoutRows), 0x2B, failure},
                                            {-int(KB2ModeBoardSweep), 0x2B, int(KeyboardAction::NoReply)}}));
    QCOMPARE(kit::requests(0x23).size(), 0);
}

void TestKeyboardActionLatency::unansweredBasicInformationIsReported()
{
    m_worker->setTimings(KB2Timings());
    // Later than the old 100 ms, within the probe's 500 ms: answered.
    QCOMPARE(SimKbdControl::addFault(0x01, SimKbdControl::Delay, 250, 1), 0);
    STU_BoardRequest info = initBoardRequest();
    info.type = KB2ReqBoardInfo;
    m_worker->pushRequest(info);
    QVERIFY(m_recorder->waitFor("DeviceInfo"));
    QCOMPARE(m_recorder->count("RequestFailed"), 0);

    // Not answered at all: the window hears of it.
    QCOMPARE(SimKbdControl::addFault(0x01, SimKbdControl::NoReply, 0, 1), 0);
    m_worker->pushRequest(info);
    QVERIFY(m_recorder->waitFor("RequestFailed"));
    QCOMPARE(m_recorder->last("RequestFailed"),
             (QVariantList{int(KB2ReqBoardInfo), 0x01, int(KeyboardAction::NoReply)}));
    QCOMPARE(m_recorder->count("DeviceInfo"), 1);
}

void TestKeyboardActionLatency::failedKeyLayerSweepIsReported()
{
    QVERIFY(kit::readOut(*m_recorder));
    m_recorder->clear();
    QCOMPARE(SimKbdControl::addFault(0x23, SimKbdControl::Status, 3, 1), 0);
    m_worker->startLayerSweep();
    QVERIFY(m_recorder->waitFor("RequestFailed"));
    QCOMPARE(m_recorder->last("RequestFailed"),
             (QVariantList{-int(KB2ModeLayerSweep), 0x23, int(KeyboardAction::Refused)}));
    QCOMPARE(m_recorder->count("LayoutKey"), 0);
    // The queue runs again.
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo"));
}

void TestKeyboardActionLatency::rapidTriggerLeftAfterATravelEdit()
{
    // A keyboard whose echoes come a few milliseconds late, as busy ones do.
    SimKbdControl::setLatency(3);
    QVERIFY(kit::readOut(*m_recorder));
    QCOMPARE(m_recorder->last("InitDevice").value(0).toBool(), false);
    const int keyA = 0x04;
    KeyTouchEntry rapid;
    rapid.workMode = KeyTouchEntry::RapidTrigger;

    // Enter rapid trigger, as the performance page hands it over.
    m_worker->model()->setBoardKeyParams({{kKeyA, KB2ParamKeyMode, kKB2KeyModeRapidTrigger},
                                          {kKeyA, KB2ParamRtPress, 200},
                                          {kKeyA, KB2ParamRtRelease, 250}});
    m_worker->model()->setBoardQuickTouch({{kKeyA, rapid}});
    // A travel edit writes the key's mode again, rapid-trigger flag kept.
    m_worker->model()->setBoardKeyParams(
        {{kKeyA, KB2ParamKeyMode, kKB2KeyModeRapidTrigger}, {kKeyA, KB2ParamTravel, 900}});
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo"));
    QCOMPARE(SimKbdControl::keyParam(keyA, KB2ParamKeyMode), int(kKB2KeyModeRapidTrigger));

    // Leave it: the key is no longer in the selection.
    m_worker->model()->setBoardQuickTouch({});
    m_worker->queryMacMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo", 2));
    QCOMPARE(SimKbdControl::keyParam(keyA, KB2ParamKeyMode) & kKB2KeyModeRapidTrigger, 0);
    QCOMPARE(SimKbdControl::keyParam(keyA, KB2ParamTravel), 900);
}

void TestKeyboardActionLatency::rapidTriggerLeftByTheNextSelection_data()
{
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<bool>("echoLost");
    QTest::newRow("echo 10 ms late") << 10 << false;
    QTest::newRow("echo lost") << 3 << true;
}

void TestKeyboardActionLatency::rapidTriggerLeftByTheNextSelection()
{
    QFETCH(int, latencyMs);
    QFETCH(bool, echoLost);

    SimKbdControl::setLatency(latencyMs);
    QVERIFY(kit::readOut(*m_recorder));
    QCOMPARE(m_recorder->last("InitDevice").value(0).toBool(), false);
    m_recorder->clear();
    const int keyA = 0x04;
    const int keyS = 0x16;
    constexpr int kKeyS = 52;
    KeyTouchEntry rapid;
    rapid.workMode = KeyTouchEntry::RapidTrigger;

    // A enters rapid trigger; the keyboard takes it, its echo may be lost.
    if (echoLost)
        QCOMPARE(SimKbdControl::addFault(0x23, SimKbdControl::NoReply, 0, 1), 0);
    m_worker->model()->setBoardQuickTouch({{kKeyA, rapid}});
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo"));
    QCOMPARE(SimKbdControl::keyParam(keyA, KB2ParamKeyMode), int(kKB2KeyModeRapidTrigger));
    QCOMPARE(m_recorder->count("RequestFailed"), echoLost ? 1 : 0);

    // The next popup selection holds S only.
    m_worker->model()->setBoardQuickTouch({{kKeyS, rapid}});
    m_worker->queryMacMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo", 2));
    QCOMPARE(SimKbdControl::keyParam(keyA, KB2ParamKeyMode), 0);
    QCOMPARE(SimKbdControl::keyParam(keyS, KB2ParamKeyMode), int(kKB2KeyModeRapidTrigger));
}

// The user picks effect 7, then effect 11, then a speed, while each echo
// comes 10 ms late: the echo of the first pick must not put effect 7 back
// into the record the speed change is built from.
void TestKeyboardActionLatency::lateLightingEchoKeepsTheNewerChange()
{
    SimKbdControl::setLatency(10);
    const auto modes = [this] { return reported(*m_recorder, &STU_BoardFromPRGB::rgb_mode); };
    // The keyboard's lighting is known, as after a read-out.
    m_recorder->clear();
    m_worker->pushRequest(lightingRead());
    QVERIFY(m_recorder->waitFor("ColorLights"));
    m_recorder->clear();
    m_worker->model()->setRgbMode(7);
    m_worker->model()->setRgbMode(11);
    QVERIFY(m_recorder->waitFor("ColorLights"));
    const int speed = int(SimKbdControl::value("rgb_speed")) == 1 ? 3 : 1;
    m_worker->model()->setRgbSpeed(speed);
    QVERIFY(kit::waitUntil([&] { return SimKbdControl::value("rgb_speed") == speed; }, kWaitMs));
    QVERIFY(m_recorder->waitFor("ColorLights", 2, kWaitMs));
    QCOMPARE(SimKbdControl::value("rgb_mode"), 11LL);
    QCOMPARE(modes(), (QList<int>{11, 11}));
    QCOMPARE(m_worker->model()->boardRecord(KB2ReqLighting).value<STU_BoardFromPRGB>().rgb_mode, 11);
}

// A lighting edit waits behind an edit of the sensitivity, which is read
// first (writes go out in the order made), while a report of the keyboard's
// old lighting comes in: the report must not put the old speed back into the
// record the next change is built from. The report is taken between the
// edit and its write reaching the queue, as a slow GUI thread may also let
// it happen.
void TestKeyboardActionLatency::lightingReportKeepsAnEditHeldBack()
{
    m_recorder->clear();
    m_worker->pushRequest(lightingRead());
    QVERIFY(m_recorder->waitFor("ColorLights"));
    const int speed = otherLevel("rgb_speed");
    const auto speeds = [this] { return reported(*m_recorder, &STU_BoardFromPRGB::rgb_speed); };
    m_recorder->clear();
    {
        // Nothing goes out until all of it is queued or held.
        FirmwareTransferGuard transfer;
        QVERIFY(transfer.isOwner());
        m_worker->pushRequest(lightingRead());
        m_worker->model()->setGlobalKeyTouch(1500);
        m_worker->model()->setRgbSpeed(speed);
    }
    // The echo of the speed's write is reported; the old speed never was.
    QVERIFY(kit::waitUntil([&] { return speeds().contains(speed); }));
    QCOMPARE(speeds(), QList<int>{speed});
    QCOMPARE(SimKbdControl::value("rgb_speed"), speed);
    QCOMPARE(SimKbdControl::value("gdBi"), 1500LL);

    const int brightness = otherLevel("grayscale");
    m_worker->model()->setRgbLuminance(brightness);
    QVERIFY(kit::waitUntil([&] { return SimKbdControl::value("grayscale") == brightness; }));
    QCOMPARE(SimKbdControl::value("rgb_speed"), speed);
    QCOMPARE(m_worker->model()->boardRecord(KB2ReqLighting).value<STU_BoardFromPRGB>().rgb_speed, speed);
}

TANDRY_TEST_GUILESS_MAIN(TestKeyboardActionLatency)
#include "tst_keyboardaction_latency.moc"
