// Every application command of the simulated keyboard, round trip through
// hidapi with hand-built frames.
#include "Kb2TestLink.h"
#include "ResetEachCase.h"
#include "SimKbdControl.h"

#include <QSet>
#include <QtTest>

namespace {

constexpr uint8_t kKeyA = 0x04;
constexpr uint8_t kKeyS = 0x16;
constexpr uint8_t kKeyEsc = 0x29;
constexpr uint8_t kKeyFn = 0x01;
constexpr uint8_t kNoKey = 0xFF;

using ParamList = QList<QPair<int, int>>;

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

// A record payload: rw, then the given entries, then filler entries of 0xFF.
QByteArray record(int rw, const QByteArray &entries, int entryCount, int entrySize)
{
    QByteArray p = bytes({rw}) + entries;
    p.append(QByteArray(entryCount * entrySize - entries.size(), char(kNoKey)));
    return p;
}

QByteArray keyEntries(std::initializer_list<std::tuple<int, int, int>> list)
{
    QByteArray e;
    for (const auto &[key, param, value] : list)
        e += bytes({key, param}) + Kb2TestLink::u16(uint16_t(value));
    return e;
}

} // namespace

class TestSimkbdCommands : public QObject
{
    Q_OBJECT

private:
    Kb2TestLink m_link;

    QByteArray ok(uint8_t command, const QByteArray &payload)
    {
        const QByteArray reply = m_link.exchange(command, payload);
        const QByteArray p = Kb2TestLink::payloadOf(reply);
        if (reply.isEmpty() || p.isEmpty() || uint8_t(reply[2]) != (command | 0x80) || p.at(0) != 0) {
            qWarning() << "bad reply to" << Qt::hex << command << reply.toHex(' ');
            return {};
        }
        return p;
    }

    int readParam(uint8_t key, int param)
    {
        const QByteArray p = ok(0x23, record(0, keyEntries({{key, param, 0xFFFF}}), 14, 4));
        return p.isEmpty() ? -1 : Kb2TestLink::u16At(p, 3);
    }

private slots:
    void initTestCase() { QVERIFY2(Kb2TestLink::start(), "the simulated keyboard is not loaded"); }

    void init() { QVERIFY(m_link.resetAndOpen()); }

    void cleanup() { m_link.close(); }

    void basicInformation()
    {
        SimKbdControl::setBoardId(0x0B00ABCD);
        SimKbdControl::setText("serial", "SERIAL-0123456789XYZ");
        const QByteArray p = ok(0x01, bytes({1, 2, 3, 4, 0xFF, 0xFF}));
        QCOMPARE(p.size(), 59);
        QCOMPARE(Kb2TestLink::u32At(p, 1), 0x0B00ABCDu);
        QCOMPARE(uint8_t(p[7]), uint8_t(0));
        QCOMPARE(int(p[8]), 16); // the slot holds 16 text bytes at the most
        QCOMPARE(p.mid(9, 16), QByteArray("SERIAL-012345678"));
        QCOMPARE(p.mid(26, p[25]), QByteArray("V1.0.0"));
        // A board id with another top byte lays out another model.
        QCOMPARE(SimKbdControl::value("key_count"), 88);
    }

    void systemItems_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("expected"); // payload after the status
        QTest::newRow("store") << bytes({0x02, 0xFF, 0xFF}) << bytes({0x02});
        QTest::newRow("calibration start") << bytes({0x0C, 0xFF, 0xFF}) << bytes({0x0C});
        QTest::newRow("calibration end") << bytes({0x0D, 0xFF, 0xFF}) << bytes({0x0D});
        QTest::newRow("win active") << bytes({0x21, 0xFF, 0xFF}) << bytes({0x21, 1});
        QTest::newRow("mac inactive") << bytes({0x22, 0xFF, 0xFF}) << bytes({0x22, 0xFF});
        QTest::newRow("precision") << bytes({0x25, 0xFF, 0xFF}) << bytes({0x25, 10, 100, 0, 0xA0, 0x0F});
        QTest::newRow("polling query") << bytes({0x50, 7, 0xFF, 0xFF}) << bytes({0x50, 3});
        QTest::newRow("polling set") << bytes({0x50, 6, 0xFF, 0xFF}) << bytes({0x50, 6});
    }

    void systemItems()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, expected);
        QCOMPARE(ok(0x00, request).mid(1), expected);
    }

    void systemSettingsPersist()
    {
        QVERIFY(!ok(0x00, bytes({0x31, 0xFF, 0xFF})).isEmpty());
        QCOMPARE(ok(0x00, bytes({0x21, 0xFF, 0xFF})).mid(2), bytes({0xFF}));
        QCOMPARE(ok(0x00, bytes({0x22, 0xFF, 0xFF})).mid(2), bytes({1}));
        QVERIFY(!ok(0x00, bytes({0x30, 0xFF, 0xFF})).isEmpty());
        QCOMPARE(SimKbdControl::value("mac_mode"), 0);
        QVERIFY(!ok(0x00, bytes({0x0C, 0xFF, 0xFF})).isEmpty());
        QCOMPARE(SimKbdControl::value("calibrating"), 1);
        QVERIFY(!ok(0x00, bytes({0x50, 4, 0xFF, 0xFF})).isEmpty());
        QCOMPARE(ok(0x00, bytes({0x50, 7, 0xFF, 0xFF})).mid(2), bytes({4}));
    }

    void keyboardName()
    {
        SimKbdControl::setText("name", "Desk board");
        const QByteArray p = ok(0x00, bytes({0x26, 0xFF, 0xFF}));
        QCOMPARE(p.size(), 34);
        QCOMPARE(p.mid(2), QByteArray("Desk board") + QByteArray(22, '\0'));
    }

    void layoutOfEveryModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("keys");
        const QList<QPair<int, int>> models = {
            {0, 104}, {1, 84},  {2, 87},  {3, 93},  {4, 81},  {5, 67},   {6, 68},  {8, 34},   {9, 64},
            {10, 61}, {11, 88}, {12, 83}, {13, 83}, {14, 66}, {15, 21},  {16, 67}, {17, 80},  {18, 98},
            {19, 81}, {20, 68}, {21, 82}, {22, 79}, {23, 98}, {25, 101}, {7, 104}, {24, 104}, {0xFE, 104}};
        for (const auto &m : models)
            QTest::addRow("model %d", m.first) << m.first << m.second;
    }

    void layoutOfEveryModel()
    {
        QFETCH(int, model);
        QFETCH(int, keys);
        SimKbdControl::setModel(model);
        int count = 0;
        QSet<int> distinct;
        for (int row = 0; row < 6; row += 2) {
            const QByteArray p = ok(0x2B, bytes({0, row, row + 1}));
            QCOMPARE(p.size(), 45);
            QCOMPARE(int(p[1]), row);
            QCOMPARE(int(p[23]), row + 1);
            for (int c = 0; c < 21; ++c) {
                for (int at : {2 + c, 24 + c}) {
                    const int key = uint8_t(p[at]);
                    count += key ? 1 : 0;
                    if (key)
                        distinct.insert(key);
                }
            }
        }
        QCOMPARE(count, keys);
        // Every key has an identity of its own, but the 88-key board's two Fn keys.
        QCOMPARE(distinct.size(), model == 11 ? keys - 1 : keys);
        QVERIFY(distinct.contains(kKeyFn) || model == 15);
    }

    void fullSizeBottomRow()
    {
        // Ctrl, Win, Alt, Space, AltGr, Fn (1), Menu (0x65), Ctrl, arrows, keypad 0 and .
        const QByteArray p = ok(0x2B, bytes({0, 4, 5}));
        QCOMPARE(p.mid(24, 14),
                 bytes({0xE0, 0xE3, 0xE2, 0x2C, 0xE6, 0x01, 0x65, 0xE4, 0x50, 0x51, 0x4F, 0x62, 0x63, 0}));
    }

    void perKeyParameters()
    {
        const QByteArray written = ok(
            0x23,
            record(
                1,
                keyEntries(
                    {{kKeyA, 4, 1500}, {kKeyA, 1, 0x0005}, {kKeyA, 8, 0x1234}, {0, 4, 77}, {kKeyS, 22, 9}}),
                14, 4));
        QCOMPARE(written.size(), 57);
        // The reply shows what the keyboard holds now: byte parameters keep their low byte.
        QCOMPARE(written.mid(1, 12), keyEntries({{kKeyA, 4, 1500}, {kKeyA, 1, 5}, {kKeyA, 8, 0x34}}));
        QCOMPARE(readParam(kKeyA, 4), 1500);
        QCOMPARE(readParam(kKeyA, 1), 5);
        QCOMPARE(readParam(kKeyA, 0), 0x04); // layer 0 still the key's own value
        QCOMPARE(readParam(kKeyFn, 0), 0xF001);
        QCOMPARE(readParam(0, 4), 0); // no key: nothing to read
        QCOMPARE(SimKbdControl::keyParam(kKeyS, 4), 2000);

        // The sweep asks 14 keys at once and gets each key's own value back.
        const QByteArray sweep =
            ok(0x23, record(0, keyEntries({{kKeyEsc, 4, 0xFFFF}, {kKeyA, 4, 0xFFFF}}), 14, 4));
        QCOMPARE(sweep.mid(1, 8), keyEntries({{kKeyEsc, 4, 2000}, {kKeyA, 4, 1500}}));
    }

    void bindings_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QByteArray>("entry"); // key first
        QTest::addColumn<int>("nibble");
        QTest::addColumn<ParamList>("params");
        const QByteArray a = bytes({kKeyA});
        QTest::newRow("MT") << 0x24 << 14 << a + bytes({0x16, 0x07, 20}) << 3
                            << ParamList{{9, 0x16}, {10, 0x07}, {19, 20}};
        QTest::newRow("TGL") << 0x25 << 19 << a + bytes({0x16, 30}) << 4 << ParamList{{9, 0x16}, {19, 30}};
        QTest::newRow("DKS") << 0x26 << 5
                             << a + bytes({0x16, 0x07, 0xFF, 0xFF, 0x18, 0x01, 0xFF, 0xFF})
                                    + Kb2TestLink::u16(1500)
                             << 1
                             << ParamList{{9, 0x16}, {10, 0x07}, {11, 0xFF}, {13, 0x18}, {14, 1}, {5, 1500}};
        QTest::newRow("MPT") << 0x27 << 5
                             << a + bytes({0x16, 0x07, 0x09}) + Kb2TestLink::u16(1000)
                                    + Kb2TestLink::u16(2000) + Kb2TestLink::u16(3000)
                             << 2 << ParamList{{9, 0x16}, {11, 0x09}, {5, 1000}, {6, 2000}, {7, 3000}};
        QTest::newRow("END") << 0x28 << 29 << a + bytes({0x16}) << 5 << ParamList{{9, 0x16}};
        QTest::newRow("SOCD") << 0x2C << 29 << a + bytes({0x16}) << 8 << ParamList{{9, 0x16}};
        QTest::newRow("RS") << 0x2D << 29 << a + bytes({0x16}) << 9 << ParamList{{9, 0x16}};
    }

    void bindings()
    {
        QFETCH(int, command);
        QFETCH(int, entries);
        QFETCH(QByteArray, entry);
        QFETCH(int, nibble);
        QFETCH(ParamList, params);

        // Rapid trigger is on for the key before; the binding keeps that flag.
        QVERIFY(!ok(0x23, record(1, keyEntries({{kKeyA, 8, 0x20}}), 14, 4)).isEmpty());
        const QByteArray written = ok(uint8_t(command), record(1, entry, entries, entry.size()));
        QCOMPARE(written.size(), 1 + entries * entry.size());
        QCOMPARE(written.mid(1, entry.size()), entry);

        // The per-key read-out of a sweep sees the binding.
        QCOMPARE(readParam(kKeyA, 8), 0x20 | nibble);
        for (const auto &p : params)
            QCOMPARE(readParam(kKeyA, p.first), p.second);

        // A read naming no key lists the bound keys; one naming another key gets nothing.
        const QByteArray all = ok(uint8_t(command), record(0, {}, entries, entry.size()));
        QCOMPARE(all.mid(1, entry.size()), entry);
        QCOMPARE(uint8_t(all[1 + entry.size()]), kNoKey);
        const QByteArray other = ok(uint8_t(command), record(0, bytes({kKeyS}), entries, entry.size()));
        QCOMPARE(uint8_t(other[1]), kNoKey);

        // Clearing the key mode drops the binding.
        QVERIFY(!ok(0x23, record(1, keyEntries({{kKeyA, 8, 0}}), 14, 4)).isEmpty());
        QCOMPARE(uint8_t(ok(uint8_t(command), record(0, {}, entries, entry.size()))[1]), kNoKey);
    }

    void macroActions()
    {
        QByteArray words;
        for (uint32_t i = 0; i < 14; ++i)
            words += Kb2TestLink::u32(0x10000000u | (i << 16) | 0x04);
        QCOMPARE(ok(0x20, bytes({1}) + Kb2TestLink::u16(0x0100) + bytes({14}) + words).size(), 60);
        QVERIFY(!ok(0x20, bytes({1}) + Kb2TestLink::u16(0x010E) + bytes({2}) + Kb2TestLink::u32(0x80000005)
                              + Kb2TestLink::u32(0x10000006))
                     .isEmpty());

        QByteArray p = ok(0x20, bytes({0}) + Kb2TestLink::u16(0x0100) + bytes({0xFF}));
        QCOMPARE(int(p[3]), 14);
        QCOMPARE(p.mid(4, 56), words);
        p = ok(0x20, bytes({0}) + Kb2TestLink::u16(0x010E) + bytes({0xFF}));
        QCOMPARE(int(p[3]), 2);
        QCOMPARE(Kb2TestLink::u32At(p, 4), 0x80000005u);
        QCOMPARE(Kb2TestLink::u32At(p, 12), 0xFFFFFFFFu);

        // More than 14 actions do not fit a record.
        const QByteArray refused = Kb2TestLink::payloadOf(m_link.exchange(
            0x20, bytes({1}) + Kb2TestLink::u16(0) + bytes({15}) + words + Kb2TestLink::u32(0)));
        QVERIFY(!refused.isEmpty() && refused.at(0) != 0);
    }

    void sensitivity()
    {
        const QByteArray fields = Kb2TestLink::u16(7) + Kb2TestLink::u16(1800) + Kb2TestLink::u16(150)
                                  + Kb2TestLink::u16(120) + Kb2TestLink::u16(11) + Kb2TestLink::u16(22)
                                  + Kb2TestLink::u16(33);
        QCOMPARE(ok(0x29, bytes({1}) + fields).mid(1), fields);
        QCOMPARE(ok(0x29, bytes({0}) + QByteArray(14, '\0')).mid(1), fields);
        QCOMPARE(SimKbdControl::value("gdBi"), 1800);
        QCOMPARE(SimKbdControl::value("dt_RdB"), 120);
    }

    void lighting()
    {
        QByteArray colours;
        for (uint32_t i = 0; i < 8; ++i)
            colours += Kb2TestLink::u32(0xFF000000u | i * 0x010203u);
        const QByteArray record = Kb2TestLink::u32(0x11223344) + colours + bytes({0x13, 4, 15, 1, 30, 6});
        QCOMPARE(ok(0x18, bytes({1}) + record + bytes({0xFF, 0xFF})).mid(1), record);
        const QByteArray read = ok(0x18, bytes({0}) + QByteArray(42, '\0') + bytes({0xFF, 0xFF}));
        QCOMPARE(read.size(), 43);
        QCOMPARE(read.mid(1), record);
        QCOMPARE(SimKbdControl::value("rgb_mode"), 15);
        QCOMPARE(SimKbdControl::value("bitmap"), 0x13);
    }

    void keyColours()
    {
        QByteArray entries = bytes({kKeyA, 10, 20, 30, kKeyFn, 1, 2, 3, 0xFE, 0, 0, 0});
        entries += QByteArray(14 * 4 - entries.size(), char(kNoKey));
        QCOMPARE(ok(0x2A, bytes({1}) + entries).mid(1), entries);
        QCOMPARE(SimKbdControl::keyColour(kKeyA), 0x0A141E);
        QCOMPARE(SimKbdControl::keyColour(kKeyFn), 0x010203);

        QByteArray ask = bytes({kKeyA, 0xFF, 0xFF, 0xFF, kKeyEsc, 0, 0, 0, 0, 0, 0, 0});
        ask += QByteArray(14 * 4 - ask.size(), '\0');
        const QByteArray read = ok(0x2A, bytes({0}) + ask);
        QCOMPARE(read.mid(1, 12), bytes({kKeyA, 10, 20, 30, kKeyEsc, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    }

    void factoryReset()
    {
        QVERIFY(!ok(0x23, record(1, keyEntries({{kKeyA, 4, 900}, {kKeyA, 8, 3}}), 14, 4)).isEmpty());
        QVERIFY(!ok(0x29, bytes({1}) + QByteArray(14, char(1))).isEmpty());
        QVERIFY(!ok(0x00, bytes({0x31, 0xFF, 0xFF})).isEmpty());
        QVERIFY(!ok(0x00, bytes({0x11, 0xFF, 0xFF})).isEmpty());
        QCOMPARE(readParam(kKeyA, 4), 2000);
        QCOMPARE(readParam(kKeyA, 8), 0);
        QCOMPARE(SimKbdControl::value("gdBi"), 2000);
        QCOMPARE(SimKbdControl::value("mac_mode"), 0);
        QCOMPARE(SimKbdControl::value("board_id"), 0x00012345); // identity stays
    }

    void matrixReads()
    {
        SimKbdControl::holdKeyDepth(kKeyEsc, 2500); // Esc sits at row 0, column 0
        SimKbdControl::holdKeyDepth(kKeyA, 1200);   // A at row 3, column 1, below its travel
        const QByteArray depth1 = ok(0x12, bytes({2, 1, 0xFF, 0xFF}));
        const QByteArray depth2 = ok(0x12, bytes({2, 2, 0xFF, 0xFF}));
        QCOMPARE(depth1.size(), 2 + 126);
        QCOMPARE(Kb2TestLink::u16At(depth1, 2), 2500);
        QCOMPARE(Kb2TestLink::u16At(depth2, 2 + 2 * 1), 1200);
        QCOMPARE(Kb2TestLink::u16At(depth2, 2 + 2 * 21), 0);

        const QByteArray pressed = ok(0x12, bytes({3, 1, 0xFF, 0xFF}));
        QCOMPARE(pressed.size(), 2 + 126);
        QCOMPARE(int(pressed[2]), 1);
        QCOMPARE(int(pressed[2 + 3 * 21 + 1]), 0);

        const QByteArray reading = ok(0x12, bytes({6, 1, 0xFF, 0xFF}));
        QVERIFY(Kb2TestLink::u16At(reading, 2) > 0);
        QCOMPARE(Kb2TestLink::u16At(reading, 2 + 2 * 20), 0); // row 0, column 20 holds no key

        const QByteArray bad = Kb2TestLink::payloadOf(m_link.exchange(0x12, bytes({9, 1, 0xFF, 0xFF})));
        QVERIFY(!bad.isEmpty() && bad.at(0) != 0);
    }

    void movingDepthReachesTheBottom()
    {
        int deepest = 0;
        QElapsedTimer t;
        t.start();
        // A generous deadline: a loaded machine may look less often and miss
        // a few strokes' bottoms.
        while (deepest < 3000 && t.elapsed() < kWaitMs) {
            const QByteArray p = ok(0x12, bytes({2, 1, 0xFF, 0xFF}));
            for (int i = 0; i < 63; ++i)
                deepest = std::max<int>(deepest, Kb2TestLink::u16At(p, 2 + 2 * i));
            QTest::qWait(20);
        }
        QVERIFY2(deepest >= 3000, qPrintable(QString::number(deepest)));
        QVERIFY(deepest <= 4000);
    }

    void unknownCommandGetsAnErrorStatus()
    {
        const QByteArray reply = m_link.exchange(0x77, bytes({1, 2}));
        QCOMPARE(uint8_t(reply[2]), uint8_t(0xF7));
        QVERIFY(Kb2TestLink::payloadOf(reply).at(0) != 0);
        const QByteArray item = Kb2TestLink::payloadOf(m_link.exchange(0x00, bytes({0x99, 0xFF, 0xFF})));
        QVERIFY(item.at(0) != 0);
    }

    void badChecksumIsNotAnswered()
    {
        QByteArray f = Kb2TestLink::frame(0x01, bytes({0xFF, 0xFF}));
        f[3] = char(f[3] + 1);
        QVERIFY(m_link.send(f) > 0);
        QVERIFY(m_link.receive(50).isEmpty());
        QVERIFY(SimKbdControl::log().find("bad checksum") != std::string::npos);
    }
};

TANDRY_TEST_GUILESS_MAIN(TestSimkbdCommands)
#include "tst_simkbd_commands.moc"
