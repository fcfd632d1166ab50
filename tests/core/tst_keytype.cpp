/*
 * Checks the table that links key numbers to the labels on the keys, and the look-ups in both
 * directions. The table starts empty and is filled once in initTestCase, which Qt Test runs before
 * the other cases, so they all depend on it. The two directions are not exact inverses: two
 * numbers share the triangle label, and an unknown label gives 0, which is also the number of Esc.
 */
#include "KeyType.h"
#include "ResetEachCase.h"

#include <QtTest>

class tst_KeyType : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tableShape();
    void keyName_data();
    void keyName();
    void keyType_data();
    void keyType();
    void everyUniqueLabelRoundTrips();
};

void tst_KeyType::initTestCase()
{
    // The table must be filled by an explicit call. Before that a look-up yields an empty string,
    // even for a number that gets a label later.
    QVERIFY(g_keyNameMap.isEmpty());
    QCOMPARE(getKeyName(0), QString());
    initKeyNameMap();
}

void tst_KeyType::tableShape()
{
    // From -1 to 168 there are 170 numbers; less the eight unassigned ones below, that makes 162.
    // Size, both ends and the gaps together prove that every other number in the range is present.
    QCOMPARE(g_keyNameMap.size(), 162);
    QCOMPARE(g_keyNameMap.firstKey(), -1);
    QCOMPARE(g_keyNameMap.lastKey(), 168);
    for (int unassigned : {104, 105, 106, 107, 108, 109, 111, 136})
        QVERIFY2(!g_keyNameMap.contains(unassigned), qPrintable(QString::number(unassigned)));

    // Filling again changes nothing.
    const QMap<int, QString> before = g_keyNameMap;
    fillKeyNameMap();
    QCOMPARE(g_keyNameMap, before);
}

void tst_KeyType::keyName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("label");

    QTest::newRow("none") << -1 << QStringLiteral("\u25B3");
    // Shares its label with -1, which is why the way back from the label cannot give 148.
    QTest::newRow("nothing") << 148 << QStringLiteral("\u25B3");
    QTest::newRow("esc") << 0 << "Esc";
    QTest::newRow("backquote") << 16 << "`~";
    QTest::newRow("backslash") << 46 << "\\";
    QTest::newRow("up") << 75 << QStringLiteral("\u2191");
    QTest::newRow("right") << 86 << QStringLiteral("\u2192");
    QTest::newRow("r-enter") << 103 << "R-Enter";
    QTest::newRow("knob") << 110 << "KNOB";
    QTest::newRow("next track") << 113 << QStringLiteral("\u25BA\u25BA");
    QTest::newRow("prev track") << 114 << QStringLiteral("\u25C4\u25C4");
    QTest::newRow("rgb on/off") << 141 << "RGB\nON/OFF";
    QTest::newRow("r-win") << 156 << "R-Win";
    QTest::newRow("logo s-") << 167 << "LOGO\nS-";
    QTest::newRow("last") << 168 << "RGB\nM-";
    // Gaps inside the range and numbers beyond either end give an empty string alike.
    QTest::newRow("unassigned 104") << 104 << QString();
    QTest::newRow("unassigned 111") << 111 << QString();
    QTest::newRow("unassigned 136") << 136 << QString();
    QTest::newRow("above range") << 169 << QString();
    QTest::newRow("below range") << -2 << QString();
}

void tst_KeyType::keyName()
{
    QFETCH(int, type);
    QFETCH(QString, label);
    QCOMPARE(getKeyName(type), label);
}

void tst_KeyType::keyType_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("type");

    QTest::newRow("triangle gives none, not 148") << QStringLiteral("\u25B3") << -1;
    QTest::newRow("esc") << "Esc" << 0;
    // An unknown label gives 0, the same answer as "Esc", so a caller cannot tell the two apart
    // from the result.
    QTest::newRow("unknown") << "Shift" << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("Fn") << "Fn" << 81;
    QTest::newRow("FN") << "FN" << 154;
    QTest::newRow("fn, case matters") << "fn" << 0;
    QTest::newRow("Fn1") << "Fn1" << 137;
    QTest::newRow("Reset") << "Reset" << 140;
    QTest::newRow("RESET") << "RESET" << 152;
    QTest::newRow("line feed") << "RGB\nON/OFF" << 141;
    QTest::newRow("space for line feed") << "RGB ON/OFF" << 0;
    QTest::newRow("no trimming") << " Esc" << 0;
    QTest::newRow("number row 0") << "0" << 26;
    QTest::newRow("MAC Search") << "MAC Search" << 158;
}

void tst_KeyType::keyType()
{
    QFETCH(QString, label);
    QFETCH(int, type);
    QCOMPARE(getKeyType(label), type);
}

void tst_KeyType::everyUniqueLabelRoundTrips()
{
    for (auto it = g_keyNameMap.cbegin(); it != g_keyNameMap.cend(); ++it) {
        // Of the two numbers with the triangle label, the look-up gives -1. A label that was not
        // found would give 0 and fail for every key but Esc.
        const int expected = it.key() == 148 ? -1 : it.key();
        QVERIFY2(getKeyType(it.value()) == expected, qPrintable(QString::number(it.key())));
    }
}

TANDRY_TEST_GUILESS_MAIN(tst_KeyType)
#include "tst_keytype.moc"
