/*
 * Checks the tables that turn 16-bit key values into one-byte device indices and lay out the keys
 * of each keyboard model. A layout block is a flat array of 6 rows by 21 columns, so a cell is row
 * * 21 + column and position 126 means the end. kb2_next_layout_key walks that array past the
 * cells holding 0, and keysPerModel feeds its results to kb2_code_to_index to show that each key
 * found has an index. The limit on a parameter counter and the map from key type to default key
 * value are checked as well.
 */
#include "KB2KeyTables.h"
#include "ResetEachCase.h"

#include <QtTest>

#include <climits>

class TestKB2KeyTables : public QObject
{
    Q_OBJECT

private slots:
    void codeToIndex_data()
    {
        QTest::addColumn<int>("keyValue");
        QTest::addColumn<int>("index");
        QTest::newRow("no key value") << 0x0000 << 0x00;
        QTest::newRow("Fn1") << 0xF001 << 0x01;
        QTest::newRow("Fn3") << 0xF003 << 0x03;
        QTest::newRow("Esc usage") << 0x0029 << 0x29;
        QTest::newRow("last plain usage") << 0x00A4 << 0xA4;
        // Plain usages keep their own number up to 0xA4. Slot 0xA5 belongs to 0x5081, which is why
        // the plain usage 0xA5 further down gives 0xFF.
        QTest::newRow("power down") << 0x5081 << 0xA5;
        QTest::newRow("sleep") << 0x5082 << 0xA6;
        QTest::newRow("first consumer") << 0x10CD << 0xAD;
        QTest::newRow("last consumer") << 0x12A0 << 0xBF;
        QTest::newRow("brightness up") << 0x1070 << 0xC0;
        QTest::newRow("brightness down") << 0x106F << 0xC1;
        QTest::newRow("lighting") << 0xF313 << 0xC8;
        QTest::newRow("shortcut 0x1152") << 0x1152 << 0xD2;
        QTest::newRow("shortcut 0x1A21") << 0x1A21 << 0xD5;
        QTest::newRow("R-GUI") << 0x00E7 << 0xE7;
        QTest::newRow("FN") << 0x00E8 << 0xE8;
        // Values the device table does not hold go out as "no key".
        QTest::newRow("modifier form of a shortcut") << 0x6152 << 0xFF;
        QTest::newRow("usage 0xA5 itself") << 0x00A5 << 0xFF;
        QTest::newRow("usage past the modifiers") << 0x00E9 << 0xFF;
        QTest::newRow("lighting function not on the wire") << 0xF300 << 0xFF;
    }

    void codeToIndex()
    {
        QFETCH(int, keyValue);
        QFETCH(int, index);
        QCOMPARE(int(kb2_code_to_index(uint16_t(keyValue))), index);
    }

    void emptyDeviceIndices()
    {
        // A 0 in the table marks an empty slot. The indices are boundary cases: 0xA7 and 0xAC, for
        // example, lie next to 0xA6 and 0xAD, which codeToIndex expects to be in use.
        for (int i : {0xA7, 0xAC, 0xC2, 0xC6, 0xC9, 0xD1, 0xD6, 0xDF, 0xE9, 0xFF})
            QVERIFY2(kb2KeyCodeTable[size_t(i)] == 0, qPrintable(QString::number(i, 16)));
    }

    void nextLayoutKey_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("keyValue");
        QTest::addColumn<int>("newPosition");
        // The search begins at the cell after position, so a walk has to start from -1 to include
        // cell 0.
        QTest::newRow("start of the 104 block") << -1 << 0 << 0x29 << 0;
        QTest::newRow("far negative starts at 0") << -1000 << 0 << 0x29 << 0;
        QTest::newRow("last key of 104") << 123 << 0 << 0x63 << 124;
        QTest::newRow("after the last cell") << 125 << 0 << 0 << 126;
        QTest::newRow("already past the end") << 126 << 0 << 0 << 126;
        // Adding 1 to INT_MAX overflows a signed int, so the end has to be recognised before
        // position is advanced.
        QTest::newRow("huge position") << INT_MAX << 0 << 0 << 126;
        // Row 0 covers cells 0 to 20. When it is empty, the first key is at 1 * 21 + 0 = 21.
        QTest::newRow("64 keys: row 0 empty") << -1 << 9 << 0x29 << 21;
        QTest::newRow("68 keys: row 0 empty") << -1 << 6 << 0x29 << 21;
        // Position 74 is row 3, column 11. Cell 75 holds no key and is skipped, so the call
        // returns the key at 76.
        QTest::newRow("gap in the A row") << 74 << 0 << 0x28 << 76;
        QTest::newRow("97 keys: column 1 empty") << 0 << 3 << 0x3A << 2;
        QTest::newRow("model 0x0A walks 104") << 14 << 0x0A << 0x48 << 15;
        QTest::newRow("model 7 walks 104") << 15 << 7 << 0x35 << 21;
    }

    void nextLayoutKey()
    {
        QFETCH(int, position);
        QFETCH(int, model);
        QFETCH(int, keyValue);
        QFETCH(int, newPosition);
        // The call moves position, so it has to run before position itself is compared. QFETCH
        // made a local copy, and the row's data stays as it was.
        QCOMPARE(int(kb2_next_layout_key(position, uint8_t(model))), keyValue);
        QCOMPARE(position, newPosition);
    }

    void keysPerModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("keys");
        // 0x7F stands for a model number without a block of its own; it gets the 104 keys of model
        // 0.
        const int counts[][2] = {{0, 104}, {1, 83},  {2, 87}, {3, 97}, {4, 82},     {5, 81},
                                 {6, 68},  {7, 104}, {8, 34}, {9, 64}, {0x0A, 104}, {0x7F, 104}};
        for (const auto &c : counts)
            QTest::addRow("model %d", c[0]) << c[0] << c[1];
    }

    // A full walk visits every key of the block once, and every key can be
    // named on the wire.
    void keysPerModel()
    {
        QFETCH(int, model);
        QFETCH(int, keys);
        int position = -1;
        int visited = 0;
        int previous = -1;
        // A result of 0 can end the loop because empty cells are skipped inside the call and are
        // not returned.
        while (const uint16_t value = kb2_next_layout_key(position, uint8_t(model))) {
            // A position that grows with each key rules out both a cell visited twice and a loop
            // that does not end.
            QVERIFY(position > previous);
            previous = position;
            ++visited;
            QVERIFY2(kb2_code_to_index(value) != kKB2NoKey, qPrintable(QString::number(value, 16)));
        }
        QCOMPARE(position, kKB2Cells);
        QCOMPARE(visited, keys);
    }

    void layoutCells_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("keyValue");
        QTest::newRow("104 Fn") << 0 << 5 << 11 << 0xF001;
        QTest::newRow("104 keypad 0") << 0 << 5 << 17 << 0x62;
        // This is cell 5 * 21 + 18 = 123, just before the 0x63 that nextLayoutKey finds at 124.
        QTest::newRow("104 no key at 5,18") << 0 << 5 << 18 << 0;
        QTest::newRow("104 no key at 4,14") << 0 << 4 << 14 << 0;
        QTest::newRow("87 Print moved right") << 2 << 0 << 14 << 0x46;
        QTest::newRow("87 no key at 0,13") << 2 << 0 << 13 << 0;
        QTest::newRow("83 right column") << 1 << 4 << 15 << 0x4D;
        QTest::newRow("97 F12 at 13") << 3 << 0 << 13 << 0x45;
        QTest::newRow("97 Fn at 5,10") << 3 << 5 << 10 << 0xF001;
        QTest::newRow("82 R-GUI") << 4 << 5 << 9 << 0xE6;
        QTest::newRow("81 up arrow") << 5 << 4 << 13 << 0x52;
        QTest::newRow("68 Esc replaces grave") << 6 << 1 << 0 << 0x29;
        QTest::newRow("68 row 1 keeps 1") << 6 << 1 << 1 << 0x1E;
        QTest::newRow("34 number 7") << 8 << 5 << 7 << 0x24;
        QTest::newRow("34 Z row cut at 7") << 8 << 4 << 7 << 0;
        QTest::newRow("34 Z row keeps B") << 8 << 4 << 6 << 0x05;
        QTest::newRow("64 no arrows column") << 9 << 2 << 14 << 0;
    }

    void layoutCells()
    {
        QFETCH(int, model);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, keyValue);
        QCOMPARE(int(kb2_layout_block(uint8_t(model))[size_t(row * kKB2Columns + column)]), keyValue);
    }

    void clampParam_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("param");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("21") << 21 << 21;
        QTest::newRow("22 means done") << 22 << 22;
        QTest::newRow("23") << 23 << 22;
        QTest::newRow("255") << 255 << 22;
        // The counter is cut to 8 bits first and limited to 22 afterwards. So 256 becomes 0, 0x116
        // becomes 0x16 = 22, and -1 becomes 255 and then 22. The other order would turn 256 into
        // 22.
        QTest::newRow("256 wraps to 0") << 256 << 0;
        QTest::newRow("0x116 is 22") << 0x116 << 22;
        QTest::newRow("-1") << -1 << 22;
    }

    void clampParam()
    {
        QFETCH(int, counter);
        QFETCH(int, param);
        QCOMPARE(int(kb2_clamp_param(counter)), param);
    }

    void defaultKeyValues_data()
    {
        QTest::addColumn<int>("keyType");
        // A missing entry cannot be written as 0 here, because key type 148 really maps to 0x0000.
        QTest::addColumn<int>("keyValue"); // -1: no entry
        QTest::newRow("Esc") << 0 << 0x29;
        QTest::newRow("Pause") << 15 << 0x48;
        QTest::newRow("Backspace") << 29 << 0x2A;
        QTest::newRow("Enter") << 62 << 0x28;
        QTest::newRow("Fn has none") << 81 << -1;
        QTest::newRow("Menu") << 82 << 0x76;
        QTest::newRow("R-Enter") << 103 << 0x58;
        QTest::newRow("104 unassigned") << 104 << -1;
        QTest::newRow("111 unassigned") << 111 << -1;
        QTest::newRow("APP") << 112 << 0x65;
        QTest::newRow("next track") << 113 << 0x10B5;
        QTest::newRow("SCLight+") << 120 << 0x106F;
        QTest::newRow("SCLight-") << 121 << 0x1070;
        QTest::newRow("Sleep") << 135 << 0x5082;
        QTest::newRow("136 unassigned") << 136 << -1;
        QTest::newRow("Fn1") << 137 << 0xF001;
        QTest::newRow("Spd-") << 147 << 0xF315;
        QTest::newRow("nothing") << 148 << 0x0000;
        // codeToIndex expects 0xFF for this same value, while 0x1152 has slot 0xD2.
        QTest::newRow("shortcut with modifier bits") << 157 << 0x6152;
        QTest::newRow("Siri") << 159 << 0x10CF;
        QTest::newRow("LOGO S-") << 167 << 0xF329;
        QTest::newRow("RGB M-") << 168 << 0xF32F;
        QTest::newRow("-1") << -1 << -1;
        QTest::newRow("169") << 169 << -1;
    }

    void defaultKeyValues()
    {
        QFETCH(int, keyType);
        QFETCH(int, keyValue);
        const QMap<int, uint16_t> &map = kb2DefaultKeyValueMap();
        if (keyValue < 0)
            QVERIFY(!map.contains(keyType));
        else
            QCOMPARE(int(map.value(keyType, 0xBEEF)), keyValue);
    }

    // Key types 0 to 168 are 169 numbers; leaving out 81, 104 to 111 and 136 takes away ten and
    // gives 159.
    void defaultKeyValueMapSize() { QCOMPARE(kb2DefaultKeyValueMap().size(), 159); }
};

TANDRY_TEST_GUILESS_MAIN(TestKB2KeyTables)
#include "tst_kb2keytables.moc"
