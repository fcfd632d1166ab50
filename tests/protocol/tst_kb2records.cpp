/*
 * Checks the records that carry keyboard settings: their default and filler values, the per-key
 * planes of the layout record, the packing of macro steps and DKS triggers into bits, and their
 * passage through QVariant and queued signals. kb2RegisterMetaTypes runs in initTestCase, ahead of
 * the other tests, because the lookup by type name and the string-based queued connections depend
 * on it. For the queued test, RecordSender emits two records, and RecordReceiver stores what
 * arrives and counts the calls, so the test can tell pending from delivered.
 */
#include "KB2Records.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QtTest>

#include <algorithm>

namespace {

// Array is deduced from the first argument alone, so v is converted to the element type and a
// literal such as 0xFF serves byte and 16-bit arrays alike. An empty array also gives true.
template<typename Array>
bool all(const Array &a, typename Array::value_type v)
{
    return std::all_of(a.begin(), a.end(), [v](auto x) { return x == v; });
}

} // namespace

// Signals declared with the record and map names, as the worker declares
// them; string-based queued connections find the types by those names.
class RecordSender : public QObject
{
    Q_OBJECT
signals:
    void sentMap(const MapKB2DockerTDKS &map);
    void sentInfo(const STU_BoardInfo2 &info);
};

class RecordReceiver : public QObject
{
    Q_OBJECT
public slots:
    void takeMap(const MapKB2DockerTDKS &map)
    {
        m_map = map;
        ++m_calls;
    }
    void takeInfo(const STU_BoardInfo2 &info)
    {
        m_info = info;
        ++m_calls;
    }

public:
    MapKB2DockerTDKS m_map;
    STU_BoardInfo2 m_info;
    // Both slots raise this one counter, so in the queued test 2 stands for one map and one info
    // record.
    int m_calls = 0;
};

class TestKB2Records : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kb2RegisterMetaTypes(); }

    void sensitivityDefaults()
    {
        const STU_BoardFromDB db = STU_BoardFromDB::defaults();
        QCOMPARE(int(db.ticks), 0);
        QCOMPARE(int(db.gdBi), 5);
        QCOMPARE(int(db.dt_dB), 10);
        QCOMPARE(int(db.dt_RdB), 3);
        QCOMPARE(int(db.db1), 10);
        QCOMPARE(int(db.db2), 20);
        QCOMPARE(int(db.db3), 30);
        // Each plane holds a single value in all its cells. The values match fields checked above:
        // 3 as in dt_RdB, 5 as in gdBi, and 10, 20 and 30 as in db1 to db3.
        const uint16_t planes[5] = {3, 5, 10, 20, 30};
        for (int i = 0; i < 5; ++i)
            QVERIFY2(all(db.planes[size_t(i)], planes[i]), qPrintable(QString::number(i)));
    }

    void lightingDefaults()
    {
        const STU_BoardFromPRGB p = STU_BoardFromPRGB::defaults();
        QCOMPARE(p.background, 0u);
        QCOMPARE(int(p.bitmap), 0x05);
        QCOMPARE(int(p.rgb_mode), 3);
        QCOMPARE(int(p.rgb_speed), 2);
        QCOMPARE(int(p.grayscale), 3);
        QCOMPARE(int(p.rgb_sleep), 0);
        QCOMPARE(int(p.rgb_color), 0);
        // The first entry is zero in its top byte too, while the others carry 0xFF there.
        const std::array<uint32_t, 8> colours = {0x00000000, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                                 0xFF0000FF, 0xFF7F007F, 0xFF007F7F, 0xFFFFFFFF};
        QVERIFY(p.colors == colours);
    }

    void unusedFill()
    {
        STU_BoardFromMT mt;
        mt.fillUnused();
        QVERIFY(all(mt.key, 0xFF) && all(mt.holdKey, 0xFF) && all(mt.tapKey, 0xFF) && all(mt.time, 0xFF));

        STU_BoardFromDDKS mpt;
        mpt.fillUnused();
        QVERIFY(all(mpt.key, 0xFF));
        for (const auto &t : mpt.travel)
            QVERIFY(all(t, 255)); // 16-bit fields carry 255, not 0xFFFF

        STU_BoardFromKey key;
        key.fillUnused();
        // In these 16-bit fields the filler leaves the high byte 0, unlike the macro offset below,
        // which is filled with 0xFFFF.
        QVERIFY(all(key.value, 0x00FF));

        STU_BoardFromKRGB krgb;
        krgb.fillUnused();
        QVERIFY(all(krgb.key, 0xFF) && all(krgb.red, 0xFF) && all(krgb.green, 0xFF) && all(krgb.blue, 0xFF));

        STU_BoardFromMACRO macro;
        macro.fillUnused();
        QVERIFY(all(macro.action, 0xFFFFFFFFu));
        QCOMPARE(int(macro.count), 0xFF);
        QCOMPARE(int(macro.offset), 0xFFFF);
    }

    void layoutPlanes_data()
    {
        QTest::addColumn<int>("param");
        QTest::addColumn<bool>("hasPlane");
        // Storing 0x1234 reveals the width of a plane: 16-bit planes return it whole, byte planes
        // keep only the low byte 0x34, and a parameter without a plane reads as 0.
        QTest::addColumn<int>("readBack"); // after storing 0x1234
        for (int p = 0; p <= 3; ++p)
            QTest::addRow("key value %d", p) << p << true << 0x1234;
        QTest::newRow("travel") << 4 << true << 0x1234;
        for (int p = 5; p <= 7; ++p)
            QTest::addRow("param %d lives in the sensitivity record", p) << p << false << 0;
        for (int p = 8; p <= 16; ++p)
            QTest::addRow("byte param %d", p) << p << true << 0x34;
        QTest::newRow("macro base") << 17 << true << 0x1234;
        QTest::newRow("macro steps") << 18 << true << 0x34;
        QTest::newRow("hold time") << 19 << true << 0x34;
        QTest::newRow("rt press") << 20 << true << 0x1234;
        QTest::newRow("rt release") << 21 << true << 0x1234;
        QTest::newRow("22") << 22 << false << 0;
        QTest::newRow("-1") << -1 << false << 0;
    }

    void layoutPlanes()
    {
        QFETCH(int, param);
        QFETCH(bool, hasPlane);
        QFETCH(int, readBack);

        QCOMPARE(STU_BoardFromLayout::hasPlane(param), hasPlane);
        STU_BoardFromLayout l;
        // Position 125 is the last cell. setValue returns whether it stored the value, so it gives
        // false for a parameter that has no plane.
        QCOMPARE(l.setValue(param, 125, 0x1234), hasPlane);
        QCOMPARE(int(l.value(param, 125)), readBack);
        QCOMPARE(int(l.value(param, 124)), 0);
        // Positions outside 0 to kKB2Cells - 1 are refused whether or not the parameter has a
        // plane.
        QVERIFY(!l.setValue(param, kKB2Cells, 1));
        QVERIFY(!l.setValue(param, -1, 1));
    }

    void layoutPlanesAreDistinct()
    {
        STU_BoardFromLayout l;
        // The writes finish before the second loop reads anything back. If parameters 8 and 9
        // shared storage, reading 8 would give 10 instead of 9. The values p + 1 differ from 0, so
        // a lost write shows, and they fit the byte planes.
        for (int p = 0; p < KB2ParamCount; ++p)
            l.setValue(p, 7, uint16_t(p + 1));
        for (int p = 0; p < KB2ParamCount; ++p)
            QCOMPARE(int(l.value(p, 7)), STU_BoardFromLayout::hasPlane(p) ? p + 1 : 0);
    }

    void macroActionWord_data()
    {
        QTest::addColumn<int>("keyValue");
        QTest::addColumn<int>("delay");
        QTest::addColumn<bool>("press");
        // Rows must supply exactly the column's type, hence the u suffix on each word.
        QTest::addColumn<uint>("word");
        // The top four bits are 1 for press or 8 for release, the next twelve hold the delay and
        // the low sixteen the key value. So 0x10640004 is a press with delay 0x064 = 100 and key
        // value 0x0004. The longest delay that fits is 0xFFF = 4095.
        QTest::newRow("press A, 100 ms") << 0x04 << 100 << true << 0x10640004u;
        QTest::newRow("release, no delay") << 0x04 << 0 << false << 0x80000004u;
        QTest::newRow("no key value") << 0xFFFF << 10 << true << 0x100AFFFFu;
        QTest::newRow("4095 ms fits") << 0x29 << 4095 << true << 0x1FFF0029u;
        // Masking would give 904 ms; the delay is clamped instead.
        QTest::newRow("5000 ms clamped") << 0x29 << 5000 << true << 0x1FFF0029u;
        // A negative delay becomes 0, which keeps its sign bits out of the press or release flag.
        QTest::newRow("negative clamped") << 0x29 << -5 << false << 0x80000029u;
    }

    void macroActionWord()
    {
        QFETCH(int, keyValue);
        QFETCH(int, delay);
        QFETCH(bool, press);
        QFETCH(uint, word);
        QCOMPARE(KB2Macro::actionWord(uint16_t(keyValue), delay, press), word);
    }

    void dksActionByte_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("readBack");
        // Characters 0 to 2 go to bits 0 to 2, character 3 to bits 3 and 4 together, and
        // characters 4 to 6 to bits 5 to 7. One switch therefore gives 0x08 + 0x10 = 0x18 here.
        QTest::newRow("switch 3 sets two bits") << "0001000" << 0x18 << "0001000";
        QTest::newRow("all") << "1111111" << 0xFF << "1111111";
        QTest::newRow("none") << "0000000" << 0x00 << "0000000";
        // Characters 0, 2, 4 and 6 are on: 0x01 + 0x04 + 0x20 + 0x80 = 0xA5.
        QTest::newRow("mixed") << "1010101" << 0xA5 << "1010101";
        // Missing characters count as off, and the text read back has the full seven.
        QTest::newRow("short text") << "11" << 0x03 << "1100000";
        QTest::newRow("past seven ignored") << "0000001111" << 0x80 << "0000001";
        QTest::newRow("any non-zero digit is on") << "2000900" << 0x21 << "1000100";
        // The seventh character is U+0661, the Arabic-Indic digit one. It must stay off, so a
        // check that accepts any Unicode digit would be too wide.
        QTest::newRow("non-digits are off") << "x-a 0 \u0661" << 0x00 << "0000000";
    }

    void dksActionByte()
    {
        QFETCH(QString, text);
        QFETCH(int, action);
        QFETCH(QString, readBack);
        QCOMPARE(int(kb2_dks_action_byte(text)), action);
        // Starts from the expected byte, not the computed one, so matching mistakes in both
        // directions cannot cancel out.
        QCOMPARE(kb2_dks_trigger_text(uint8_t(action)), readBack);
    }

    void dksHalfOfSwitchThree()
    {
        // Switch 3 reads as on only when both of its bits are set.
        QCOMPARE(kb2_dks_trigger_text(0x08), QStringLiteral("0000000"));
        QCOMPARE(kb2_dks_trigger_text(0x10), QStringLiteral("0000000"));
    }

    void variantRoundTrip()
    {
        STU_BoardFromMT mt;
        mt.fillUnused();
        mt.key[0] = 0x04;
        mt.time[0] = 20;
        const QVariant v = QVariant::fromValue(mt);
        QVERIFY(v.canConvert<STU_BoardFromMT>());
        QVERIFY(!v.canConvert<STU_BoardFromTGL>());
        QCOMPARE(int(v.value<STU_BoardFromMT>().time[0]), 20);

        // END, SOCD and RS share a shape but stay apart.
        const QVariant end = QVariant::fromValue(STU_BoardFromEND{});
        QVERIFY(end.canConvert<STU_BoardFromEND>());
        QVERIFY(!end.canConvert<STU_BoardFromSOCD>());
        QVERIFY(!end.canConvert<STU_BoardFromRS>());

        // Another type converts to a zeroed record, not to the defaults.
        const STU_BoardFromDB db = QVariant::fromValue(mt).value<STU_BoardFromDB>();
        // STU_BoardFromDB::defaults() has 5 in both places checked here, so 0 tells the two apart.
        // value() itself gives no sign of a type mismatch; a caller has to ask canConvert first.
        QCOMPARE(int(db.gdBi), 0);
        QVERIFY(all(db.planes[1], 0));
    }

    void registeredNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        for (const char *name :
             {"STU_BoardInfo2",    "STU_BoardFromDB",        "STU_BoardFromPRGB",   "STU_BoardFromKRGB",
              "STU_BoardFromKey",  "STU_BoardFromKeyMATRIX", "STU_BoardFromLayout", "STU_BoardFromTDKS",
              "STU_BoardFromDDKS", "STU_BoardFromMT",        "STU_BoardFromTGL",    "STU_BoardFromEND",
              "STU_BoardFromSOCD", "STU_BoardFromRS",        "STU_BoardFromMACRO",  "KeyParamCmd",
              "KeyTouchEntry",     "MapKB2DockerDB",         "MapKB2DockerKey",     "MapKB2DockerTDKS",
              "MapKB2DockerMPT",   "MapKB2DockerMT",         "MapKB2DockerTGL",     "MapKB2DockerEND",
              "MapKB2DockerSOCD",  "MapKB2DockerRS",         "MapKB2DockerMACRO"})
            QTest::newRow(name) << QByteArray(name);
    }

    void registeredNames()
    {
        QFETCH(QByteArray, name);
        // An unregistered name yields UnknownType, and a queued connection cannot copy an argument
        // whose type it does not know.
        QVERIFY(QMetaType::type(name.constData()) != QMetaType::UnknownType);
    }

    void queuedConnectionsCopyByName()
    {
        RecordSender sender;
        RecordReceiver receiver;
        QVERIFY(connect(&sender, SIGNAL(sentMap(MapKB2DockerTDKS)), &receiver,
                        SLOT(takeMap(MapKB2DockerTDKS)), Qt::QueuedConnection));
        QVERIFY(connect(&sender, SIGNAL(sentInfo(STU_BoardInfo2)), &receiver, SLOT(takeInfo(STU_BoardInfo2)),
                        Qt::QueuedConnection));

        MapKB2DockerTDKS map;
        DKSInfo dks;
        dks.key = 51;
        dks.bindKey = {52, -1, -1, -1};
        dks.touchDis = {1.5, 3.6, 3.6, 1.5};
        map.insert(51, dks);
        STU_BoardInfo2 info;
        info.boardId = 0x01020304;
        // qstrcpy does not know the size of serial, so the text must fit together with its closing
        // zero.
        qstrcpy(info.serial, "SN-1");

        emit sender.sentMap(map);
        emit sender.sentInfo(info);
        map[51].bindKey[0] = 99; // the queued copy must not follow
        // Sender and receiver live in the same thread, so the queued calls wait until the event
        // loop runs.
        QCOMPARE(receiver.m_calls, 0);
        // Keeps processing events until both calls have arrived or kWaitMs has passed.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.m_calls, 2, kWaitMs);

        QCOMPARE(receiver.m_map.value(51).bindKey, dks.bindKey);
        QCOMPARE(receiver.m_map.value(51).touchDis, dks.touchDis);
        QCOMPARE(receiver.m_info.boardId, 0x01020304u);
        QCOMPARE(QByteArray(receiver.m_info.serial), QByteArray("SN-1"));
    }
};

// The .moc file is included below because the Q_OBJECT classes are defined in this .cpp, and their
// generated code needs to see those definitions.
TANDRY_TEST_GUILESS_MAIN(TestKB2Records)
#include "tst_kb2records.moc"
