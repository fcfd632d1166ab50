// The device worker's read-out against the simulated keyboard: the order of
// readBoardConfig, the full per-key sweep, the colour sweep, the key-layer
// sweep, and sweeps that meet a faulty or vanishing keyboard.

#include "KeyboardActionTestKit.h"

#include "FirmwareTransferGuard.h"
#include "KB2KeyTables.h"
#include "KeyboardIds.h"
#include "ResetEachCase.h"
#include "SoftwareConfig.h"

#include <hidapi.h>

#include <QtTest>

#include <set>
#include <utility>

namespace {

// Drives the shared KeyboardAction worker against a simulated keyboard and checks both ends: the
// frames that went out, taken from the simulator's log, and the signals that came back, taken from
// a recorder. A case usually commits settings to the model, starts a read-out, waits for
// InitDevice and compares the published maps with what was written. Since the worker and recorder
// live through all cases, init() reconnects before each one, and a case that starts a second
// read-out clears log and recorder first, or old entries would count. InitDevice carries true when
// the read-out failed.
constexpr int kKeys104 = 104;
// 104 / 14 is 7 with six keys left over, so a pass over the keys takes eight frames, and 22 passes
// give 176.
constexpr int kSweepFrames104 = 22 * (kKeys104 / 14 + 1); // 176
// Ids under which the published maps file the keys. They differ from the key codes put into
// frames: A is written as 0x04 and comes back as 51.
constexpr int kKeyA = 51, kKeyB = 68, kKeyW = 35, kKeyS = 52, kLeftShift = 63, kEsc = 0;

// Gives -1 when the command was not sent. In a chain of "earlier < later" checks a missing later
// frame therefore fails the comparison.
int frameIndex(const QList<QByteArray> &frames, uint8_t command, int from = 0)
{
    for (int i = from; i < frames.size(); ++i) {
        if (uint8_t(frames[i][2]) == command)
            return i;
    }
    return -1;
}

// Byte 4 is zero in a read. Cases that commit key settings send writes under the same command, and
// counting those would spoil the comparison with kSweepFrames104.
QList<QByteArray> keyReads()
{
    QList<QByteArray> out;
    for (const QByteArray &f : kit::requests(0x23)) {
        if (f[4] == 0)
            out << f;
    }
    return out;
}

// Looks the path up afresh, as a replugged device may get another one. The result is empty if no
// interface matches, and the last match wins if several do.
QString kb2Path()
{
    QString path;
    hid_device_info *all = hid_enumerate(KeyboardIds::kVendorId, KeyboardIds::kProductId);
    for (hid_device_info *d = all; d; d = d->next) {
        if (d->usage_page == 0xFF60)
            path = QString::fromUtf8(d->path);
    }
    // The list owns the path strings, so it can be freed only after the match has been copied into
    // the QString.
    hid_free_enumeration(all);
    return path;
}

} // namespace

// Qt Test runs the private slots as cases, and a slot ending in _data supplies the rows for its
// namesake. Helpers such as readOut() stay outside that section so that they are not run as cases.
class TestKeyboardActionSweeps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void readOutQueuesReadsBeforeTheSweep();
    void fullSweepReadsEveryKeyAndParameter();
    void sweepStoresEveryParameterInItsPlane();
    void colourSweepFollowsForKeyColourModes_data();
    void colourSweepFollowsForKeyColourModes();
    void keyLayerSweepReadsLayersOnly();
    void sweepFaultsEndTheSweep_data();
    void sweepFaultsEndTheSweep();
    void unplugInTheMiddleOfTheSweep();
    void firmwareTransferPausesTheSweep();

private:
    bool readOut();

    // Stays null if initTestCase() stops at the availability check, which cleanupTestCase() has to
    // allow for.
    KeyboardAction *m_worker = nullptr;
    SignalRecorder *m_recorder = nullptr;
};

void TestKeyboardActionSweeps::initTestCase()
{
    QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard on LD_LIBRARY_PATH");
    m_worker = KeyboardAction::instance();
    m_recorder = new SignalRecorder(m_worker);
}

void TestKeyboardActionSweeps::cleanupTestCase()
{
    // Qt Test calls this even when initTestCase() has failed, and then there may be no worker to
    // stop.
    if (m_worker)
        QVERIFY(m_worker->stopWorker());
}

// Runs before every data row too, so a fault or an unplugged keyboard in one row does not reach
// the next.
void TestKeyboardActionSweeps::init() { QVERIFY(kit::connectFresh(*m_recorder)); }

bool TestKeyboardActionSweeps::readOut() { return kit::readOut(*m_recorder); }

void TestKeyboardActionSweeps::readOutQueuesReadsBeforeTheSweep()
{
    // Queued here instead of through readOut(), because isInitializing() has to be seen as true
    // before the end of the read-out is awaited.
    kit::queueReadOut();
    QVERIFY(m_worker->isInitializing());
    QVERIFY(m_recorder->waitFor("InitDevice"));
    QVERIFY(!m_worker->isInitializing());

    const QList<QByteArray> sent = kit::frames('>');
    const int lighting = frameIndex(sent, 0x18);
    const int sensitivity = frameIndex(sent, 0x29);
    const int sweep = frameIndex(sent, 0x23);
    // If no lighting frame was sent, its index is -1, which cannot be greater than any result of
    // frameIndex(), so this check fails as well.
    QVERIFY(lighting > frameIndex(sent, 0x2B));
    QVERIFY(lighting < sensitivity);
    QVERIFY(sensitivity < sweep);
    QCOMPARE(int(sent[lighting][4]), 0); // reads, not writes
    QCOMPARE(int(sent[sensitivity][4]), 0);

    const QStringList names = m_recorder->names();
    QVERIFY(names.indexOf("ColorLights") < names.indexOf("InitDevice"));
    QVERIFY(names.indexOf("Sensitivity") < names.indexOf("InitDevice"));
    QCOMPARE(m_recorder->last("InitDevice").value(0).toBool(), false);
}

void TestKeyboardActionSweeps::fullSweepReadsEveryKeyAndParameter()
{
    // Settings of its own for three keys, so the read-back has something to find.
    STU_BoardFromMT mt;
    mt.fillUnused();
    mt.key[0] = 0x04;
    mt.holdKey[0] = 0xE1;
    mt.tapKey[0] = 0x05;
    // Written in units of ten: the 20 here is expected below as a delay of 200.
    mt.time[0] = 20;
    m_worker->model()->commitBoardData(QVariant::fromValue(mt));
    STU_BoardFromKey own;
    own.fillUnused();
    own.key[0] = 0x16, own.param[0] = KB2ParamKeyMode, own.value[0] = kKB2KeyModeOwnTravel;
    own.key[1] = 0x16, own.param[1] = KB2ParamTravel, own.value[1] = 1200;
    own.key[2] = 0x04, own.param[2] = 1, own.value[2] = 0x05; // A gives B on layer 1
    m_worker->model()->commitBoardData(QVariant::fromValue(own));
    QVERIFY(readOut());
    // InitDevice ends readOut() but comes before the model's signals, so the maps may be read only
    // after this further wait.
    QVERIFY(m_recorder->waitFor("AdvancedKey"));

    const QList<QByteArray> reads = keyReads();
    QCOMPARE(reads.size(), kSweepFrames104);
    std::set<std::pair<int, int>> asked;
    for (const QByteArray &f : reads) {
        for (int i = 0; i < 14; ++i) {
            // A frame has 14 slots of four bytes from byte 5 on, key first and parameter second;
            // slot 13 starts at byte 57. Eight frames offer 112 slots for 104 keys, and a zero key
            // marks a slot left empty. The cast keeps codes from 0x80 up from turning negative.
            const int key = uint8_t(f[5 + 4 * i]);
            if (key != 0)
                asked.insert({key, uint8_t(f[6 + 4 * i])});
        }
    }
    // The set drops duplicates, so this proves coverage, while the frame count above proves that
    // nothing extra was sent.
    QCOMPARE(int(asked.size()), kKeys104 * KB2ParamCount);

    // The end is announced before the model is published.
    const QStringList names = m_recorder->names();
    const int init = names.indexOf("InitDevice");
    QVERIFY(init >= 0);
    QCOMPARE(names.mid(init, 4), (QStringList{"InitDevice", "LayoutDB", "LayoutKey", "LayoutDis"}));
    QVERIFY(names.indexOf("AdvancedKey") > init + 3);
    QCOMPARE(m_recorder->last("InitDevice").value(0).toBool(), false);

    const auto touch = m_recorder->last("LayoutDB").value(0).value<MapKB2DockerDB>();
    QCOMPARE(touch.value(kKeyS).workMode, int(KeyTouchEntry::OwnTravel));
    QCOMPARE(touch.value(kEsc).workMode, int(KeyTouchEntry::GlobalTravel));
    const auto layers = m_recorder->last("LayoutKey").value(0).value<MapKB2DockerKey>();
    QCOMPARE(layers.value(0).value(kKeyA), kKeyA);
    QCOMPARE(layers.value(1).value(kKeyA), kKeyB);
    const QVariantList dis = m_recorder->last("LayoutDis");
    const auto travel = dis.value(0).value<QList<QList<quint16>>>();
    const auto press = dis.value(1).value<QList<QList<quint16>>>();
    QCOMPARE(travel.size(), 6);
    QCOMPARE(travel[0].size(), 21);
    QCOMPARE(int(travel[0][0]), 2000); // Esc, the keyboard's default travel
    // The position packs the row into the upper three bits and the column into the lower five: 98,
    // for instance, is row 3, column 2.
    const quint8 sAt = SoftwareConfig::instance()->getKeyPosition(0x16);
    QCOMPARE(int(travel[sAt >> 5][sAt & 0x1F]), 1200);
    QCOMPARE(int(press[0][0]), 300);

    MapKB2DockerMT mtMap;
    // Several kinds of map are published under the one name AdvancedKey, so last() might return
    // another kind. The argument's type picks the right one.
    for (const SignalRecord &r : m_recorder->records()) {
        if (r.name == "AdvancedKey" && r.args.value(0).canConvert<MapKB2DockerMT>())
            mtMap = r.args.value(0).value<MapKB2DockerMT>();
    }
    QVERIFY(mtMap.contains(kKeyA));
    QCOMPARE(mtMap[kKeyA].pressType, kLeftShift);
    QCOMPARE(mtMap[kKeyA].clickType, kKeyB);
    QCOMPARE(mtMap[kKeyA].delay, 200);

    // Nothing is left to the colour sweep under lighting mode 3.
    QCOMPARE(m_recorder->count("UpdateKRGBInfo"), 0);
}

void TestKeyboardActionSweeps::sweepStoresEveryParameterInItsPlane()
{
    // Every parameter of a few keys gets a value of its own on the keyboard.
    QList<KeyParamCmd> params;
    auto set = [&](int key, QList<std::pair<int, int>> values) {
        for (const auto &[param, value] : values)
            params.append({key, param, value});
    };
    constexpr int A = 0x04, M = 0x10, T = 0x17, G = 0x0A;
    set(A, {{1, 0x1A},
            {2, 0x1B},
            {3, 0x1C},
            {4, 1234},
            {5, 1500},
            {8, 0x11},
            {9, 0x05},
            {10, 0x06},
            {11, 0x07},
            {12, 0x08},
            {13, 0x01},
            {14, 0x02},
            {15, 0x18},
            {16, 0x80},
            {20, 250},
            {21, 350}});
    set(M, {{5, 500}, {6, 1000}, {7, 1500}, {8, 0x22}, {9, 0x11}, {10, 0x12}, {11, 0x13}});
    set(T, {{8, 0x03}, {9, 0xE1}, {10, 0x05}, {19, 20}});
    set(G, {{8, 0x06}, {17, 512}, {18, 7}});
    // The 30 settings above go out in records of 14, 14 and 2. fillUnused() marks the slots that
    // the last record leaves over.
    for (int i = 0; i < params.size(); i += 14) {
        STU_BoardFromKey rec;
        rec.fillUnused();
        for (int j = 0; j < 14 && i + j < params.size(); ++j) {
            rec.key[size_t(j)] = uint8_t(params[i + j].keyId);
            rec.param[size_t(j)] = uint8_t(params[i + j].param);
            rec.value[size_t(j)] = uint16_t(params[i + j].value);
        }
        m_worker->model()->commitBoardData(QVariant::fromValue(rec));
    }
    QVERIFY(readOut());
    QVERIFY(m_recorder->waitFor("AdvancedKey", 4));
    // Turns a key code into the id that the published maps use, so the expected values can be
    // written with the codes set above.
    const auto id = [this](int keyIndex) { return m_worker->model()->keyIdOfCode(uint16_t(keyIndex)); };

    const auto layers = m_recorder->last("LayoutKey").value(0).value<MapKB2DockerKey>();
    // Parameters 1 to 3 hold layers 1 to 3. Layer 0 was not set for A, so the key still gives
    // itself.
    QCOMPARE((QList<int>{layers[0][id(A)], layers[1][id(A)], layers[2][id(A)], layers[3][id(A)]}),
             (QList<int>{id(A), id(0x1A), id(0x1B), id(0x1C)}));
    const QVariantList dis = m_recorder->last("LayoutDis");
    const quint8 at = SoftwareConfig::instance()->getKeyPosition(A);
    QList<int> distances;
    // The three planes come from parameters 4, 20 and 21, set to 1234, 250 and 350 on A. Different
    // values reveal planes that have been swapped.
    for (int plane = 0; plane < 3; ++plane)
        distances << dis.value(plane).value<QList<QList<quint16>>>()[at >> 5][at & 0x1F];
    QCOMPARE(distances, (QList<int>{1234, 250, 350}));
    const auto touch = m_recorder->last("LayoutDB").value(0).value<MapKB2DockerDB>();
    QCOMPARE(touch.value(id(A)).workMode, int(KeyTouchEntry::OwnTravel));
    QCOMPARE(touch.value(id(M)).workMode, int(KeyTouchEntry::RapidTrigger));

    // Keyed by the argument's type, because the advanced-key maps share one signal name. A later
    // record of the same type replaces the earlier one.
    QMap<int, QVariant> maps;
    for (const SignalRecord &r : m_recorder->records()) {
        if (r.name == "AdvancedKey")
            maps[r.args.value(0).userType()] = r.args.value(0);
    }
    const DKSInfo dks = maps[qMetaTypeId<MapKB2DockerTDKS>()].value<MapKB2DockerTDKS>().value(id(A));
    QCOMPARE(dks.bindKey, (QList<int>{id(0x05), id(0x06), id(0x07), id(0x08)}));
    // The text lists the lowest bit first: 0x01 marks index 0 and 0x02 index 1. Bits 3 and 4, set
    // together in 0x18, share index 3, so bit 7 of 0x80 lands at index 6, the last of seven.
    QCOMPARE(dks.triggerValue, (QStringList{"1000000", "0100000", "0001000", "0000001"}));
    // The 1500 written to parameter 5 returns as 1.5 in the first and last place; the two values
    // of 3.6 were not set by this case.
    QCOMPARE(dks.touchDis, (QList<double>{1.5, 3.6, 3.6, 1.5}));
    const MPTInfo mpt = maps[qMetaTypeId<MapKB2DockerMPT>()].value<MapKB2DockerMPT>().value(id(M));
    QCOMPARE(mpt.bindKey, (QList<int>{id(0x11), id(0x12), id(0x13)}));
    QCOMPARE(mpt.triggerValue, (QList<int>{500, 1000, 1500}));
    const MTInfo mt = maps[qMetaTypeId<MapKB2DockerMT>()].value<MapKB2DockerMT>().value(id(T));
    QCOMPARE((QList<int>{mt.pressType, mt.clickType, mt.delay}), (QList<int>{id(0xE1), id(0x05), 200}));
    // 512 does not fit into one byte, so losing the upper half of the value would show up here as
    // 0.
    QCOMPARE(maps[qMetaTypeId<MapKB2DockerMACRO>()].value<MapKB2DockerMACRO>().value(id(G)).extraValue, 512);
}

void TestKeyboardActionSweeps::colourSweepFollowsForKeyColourModes_data()
{
    QTest::addColumn<int>("lightingMode");
    QTest::addColumn<bool>("colourSweep");

    QTest::newRow("mode 13") << 13 << false;
    QTest::newRow("mode 14") << 14 << true;
    QTest::newRow("mode 18") << 18 << true;
}

void TestKeyboardActionSweeps::colourSweepFollowsForKeyColourModes()
{
    QFETCH(int, lightingMode);
    QFETCH(bool, colourSweep);

    STU_BoardFromPRGB lighting = STU_BoardFromPRGB::defaults();
    lighting.rgb_mode = uint8_t(lightingMode);
    m_worker->model()->commitBoardData(QVariant::fromValue(lighting));
    STU_BoardFromKRGB colours;
    colours.fillUnused();
    colours.key[0] = 0x1A; // W
    colours.red[0] = 10, colours.green[0] = 20, colours.blue[0] = 30;
    m_worker->model()->commitBoardData(QVariant::fromValue(colours));
    QVERIFY(readOut());

    if (!colourSweep) {
        QCOMPARE(m_recorder->count("UpdateKRGBInfo"), 0);
        QCOMPARE(kit::requests(0x2A).size(), 1); // the write only
        return;
    }
    QVERIFY(m_recorder->waitFor("UpdateKRGBInfo"));
    QVERIFY(m_recorder->names().indexOf("UpdateKRGBInfo") > m_recorder->names().indexOf("InitDevice"));
    // One write plus the sweep, rounded up: (104 + 13) / 14 is 8, which makes nine requests.
    QCOMPARE(kit::requests(0x2A).size(), 1 + (kKeys104 + 13) / 14);
    const auto map = m_recorder->last("UpdateKRGBInfo").value(0).value<QMap<int, QColor>>();
    QCOMPARE(map.value(kKeyW), QColor(10, 20, 30));
    // Only W was given a colour, so Esc stands for the keys that were left alone.
    QCOMPARE(map.value(kEsc), QColor(255, 255, 255));
    QCOMPARE(map.value(137), QColor(255, 255, 255)); // Fn, device key 1
    // Back to the queue afterwards.
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo"));
}

void TestKeyboardActionSweeps::keyLayerSweepReadsLayersOnly()
{
    QVERIFY(readOut());
    QVERIFY(m_recorder->waitFor("LayoutDis"));
    STU_BoardFromKey remap;
    remap.fillUnused();
    remap.key[0] = 0x04, remap.param[0] = 2, remap.value[0] = 0x1A; // A gives W on layer 2
    m_worker->model()->commitBoardData(QVariant::fromValue(remap));
    // The answer to this query serves as a marker that the worker is past the remap, so the log
    // and recorder can be cleared for the sweep alone.
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo"));
    SimKbdControl::clearLog();
    m_recorder->clear();

    m_worker->startLayerSweep();
    QVERIFY(m_recorder->waitFor("LayoutKey"));
    const QList<QByteArray> reads = keyReads();
    // Five passes of eight frames, 40 in all, for parameters 0 to 4.
    QCOMPARE(reads.size(), 5 * (kKeys104 / 14 + 1));
    for (const QByteArray &f : reads)
        QVERIFY(uint8_t(f[6]) <= 4);
    // A layer sweep does not announce InitDevice, which is why the wait above is for LayoutKey.
    QCOMPARE(m_recorder->count("InitDevice"), 0);
    const auto layers = m_recorder->last("LayoutKey").value(0).value<MapKB2DockerKey>();
    QCOMPARE(layers.value(2).value(kKeyA), kKeyW);
    m_worker->queryMacMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo", 1));
}

void TestKeyboardActionSweeps::sweepFaultsEndTheSweep_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("reads");

    // One read in total means that the sweep stops at the first failure and does not ask again.
    QTest::newRow("no reply") << int(SimKbdControl::NoReply) << 0 << true << 1;
    QTest::newRow("bad checksum") << int(SimKbdControl::BadChecksum) << 0 << true << 1;
    QTest::newRow("non-zero status") << int(SimKbdControl::Status) << 3 << true << 1;
    // A reply of another kind skips those 14 keys; the sweep goes on.
    QTest::newRow("other reply command")
        << int(SimKbdControl::WrongCommand) << 0xAC << false << kSweepFrames104;
}

void TestKeyboardActionSweeps::sweepFaultsEndTheSweep()
{
    QFETCH(int, fault);
    QFETCH(int, value);
    QFETCH(bool, failed);
    QFETCH(int, reads);

    QCOMPARE(SimKbdControl::addFault(0x23, SimKbdControl::Fault(fault), value, 1), 0);
    QVERIFY(readOut());
    QCOMPARE(m_recorder->last("InitDevice").value(0).toBool(), failed);
    QCOMPARE(keyReads().size(), reads);
    // A failed sweep publishes no touch map, so a partly read keyboard does not show up as a full
    // one.
    QCOMPARE(m_recorder->count("LayoutDB"), failed ? 0 : 1);
    QVERIFY(!m_worker->isInitializing());

    // The next read-out starts over from the first key and parameter.
    SimKbdControl::clearLog();
    m_recorder->clear();
    QVERIFY(readOut());
    QCOMPARE(m_recorder->last("InitDevice").value(0).toBool(), false);
    const QList<QByteArray> again = keyReads();
    // A sweep that resumed after the fault would send fewer than 176 reads.
    QCOMPARE(again.size(), kSweepFrames104);
    QCOMPARE(int(uint8_t(again[0][6])), 0);
    QCOMPARE(int(uint8_t(again[0][5])), SimKbdControl::matrixKey(0, 0));
}

void TestKeyboardActionSweeps::unplugInTheMiddleOfTheSweep()
{
    kit::queueReadOut();
    // 40 of 176 reads is five full passes, far enough from either end for the unplugging to fall
    // inside the sweep.
    QVERIFY(kit::waitUntil([] { return keyReads().size() >= 40; }));
    SimKbdControl::unplug();
    QVERIFY(m_recorder->waitFor("InitDevice"));
    QCOMPARE(m_recorder->last("InitDevice").value(0).toBool(), true);
    QCOMPARE(m_recorder->count("LayoutDB"), 0);
    QVERIFY(!m_worker->isInitializing());

    // As the main window does when the keyboard comes back.
    SimKbdControl::plug();
    const QString path = kb2Path();
    QVERIFY(!path.isEmpty());
    // verifyDevice() only takes over the path; the device stays closed until reconnectDevice()
    // opens it.
    QVERIFY(m_worker->verifyDevice(path));
    QVERIFY(!m_worker->isDeviceOpen());
    QCOMPARE(m_worker->devicePath(), path);
    m_recorder->clear();
    QCOMPARE(m_worker->reconnectDevice(), 0);
    QVERIFY(m_recorder->waitFor("DeviceInfo"));
    SimKbdControl::clearLog();
    QVERIFY(readOut());
    QCOMPARE(m_recorder->last("InitDevice").value(0).toBool(), false);
    QCOMPARE(keyReads().size(), kSweepFrames104);
}

void TestKeyboardActionSweeps::firmwareTransferPausesTheSweep()
{
    kit::queueReadOut();
    QVERIFY(kit::waitUntil([] { return keyReads().size() >= 30; }));
    {
        // The guard pauses the sweep for as long as it lives, so the closing brace of this block
        // is what lets the worker go on.
        FirmwareTransferGuard transfer;
        QVERIFY(transfer.isOwner());
        const int readsSoFar = keyReads().size();
        // Without giving the worker time for a round, an unchanged count would prove nothing.
        QVERIFY(kit::workerWentRound());
        QCOMPARE(keyReads().size(), readsSoFar);
        QCOMPARE(m_recorder->count("InitDevice"), 0);
    }
    // It goes on where it stood: every step once.
    QVERIFY(m_recorder->waitFor("InitDevice"));
    QCOMPARE(m_recorder->last("InitDevice").value(0).toBool(), false);
    // Reads from before and after the pause add up to 176, so no frame was lost or sent twice.
    QCOMPARE(keyReads().size(), kSweepFrames104);
}

TANDRY_TEST_GUILESS_MAIN(TestKeyboardActionSweeps)
#include "tst_keyboardaction_sweeps.moc"
