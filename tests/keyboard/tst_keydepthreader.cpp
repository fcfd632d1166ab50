// The live streams read against the keys of one layer of a key-state table,
// without a widget: the key test's deepest key and whether the keyboard
// counts it pressed, and the calibration's figures of every key.

#include "KeyCells.h"
#include "KeyDepthReader.h"
#include "KeyStateTable.h"
#include "KeyType.h"
#include "ResetEachCase.h"
#include "SoftwareConfig.h"

#include <QtTest>

namespace {

constexpr int kEsc = 0;
constexpr int kA = 51;
constexpr int kS = 52;
constexpr int kD = 53;
constexpr int kFn = 81;
constexpr int kFn1 = 137;
const QColor kFace(245, 247, 250);

using Matrix = KeyDepthReader::Matrix;
using ByteMatrix = KeyDepthReader::ByteMatrix;

template<typename T>
QList<QList<T>> zeros()
{
    QList<QList<T>> m;
    for (int r = 0; r < SoftwareConfig::MatrixRows; ++r)
        m.append(QVector<T>(SoftwareConfig::MatrixColumns, 0).toList());
    return m;
}

// Esc, A, S, D and Fn, in that order.
KeyboardLayoutPlan picture()
{
    KeyboardLayoutPlan plan;
    plan.rows = {KeyRowPlan(1, 6).key(kEsc), KeyRowPlan(3, 6).key(kA).key(kS).key(kD),
                 KeyRowPlan(5, 6).key(kFn)};
    return plan;
}

// Puts the key into the keyboard's reported layout at (row, column).
void report(int keyType, int row, int column)
{
    SoftwareConfig::instance()->setMatrixKey(row, column, KeyCells::keyValueOf(keyType));
}

} // namespace

class tst_KeyDepthReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initKeyNameMap(); }
    void init() { SoftwareConfig::instance()->clearKeyMatrix(); }

    void keyTest_data();
    void keyTest();
    void keyTestReadsTheLayerAsked();
    void calibration();
};

void tst_KeyDepthReader::keyTest_data()
{
    QTest::addColumn<QList<int>>("cells"); // keys given a cell: type, row, column, depth
    QTest::addColumn<int>("deepest");
    QTest::addColumn<bool>("reached");
    // The state matrix says pressed (3) at (0, 0) and (3, 2), released (0)
    // elsewhere but 9 (no valid state) at (3, 3); row 2 is cut short.
    QTest::newRow("no key has a cell: depth 0, state of cell (0, 0)") << QList<int>{} << 0 << true;
    QTest::newRow("the deeper key, pressed") << QList<int>{kA, 3, 1, 300, kS, 3, 2, 500} << 500 << true;
    QTest::newRow("the deeper key, released") << QList<int>{kA, 3, 2, 300, kS, 3, 1, 500} << 500 << false;
    QTest::newRow("a tie goes to the later key") << QList<int>{kS, 3, 2, 500, kD, 3, 3, 500} << 500 << false;
    QTest::newRow("a key at rest still counts") << QList<int>{kA, 3, 1, 0} << 0 << false;
    QTest::newRow("cell beyond the state matrix") << QList<int>{kD, 2, 20, 800} << 800 << false;
    QTest::newRow("cell beyond the depth matrix: passed over")
        << QList<int>{kA, 3, 2, 100, kD, 4, 20, 900} << 100 << true;
}

void tst_KeyDepthReader::keyTest()
{
    QFETCH(QList<int>, cells);
    QFETCH(int, deepest);
    QFETCH(bool, reached);
    const KeyStateTable table(picture());
    Matrix depths = zeros<quint16>();
    depths[4].removeLast();
    ByteMatrix states = zeros<quint8>();
    states[0][0] = 3;
    states[3][2] = 3;
    states[3][3] = 9;
    states[2].removeLast();
    for (int i = 0; i < cells.size(); i += 4) {
        report(cells[i], cells[i + 1], cells[i + 2]);
        if (cells[i + 2] < depths[cells[i + 1]].size())
            depths[cells[i + 1]][cells[i + 2]] = quint16(cells[i + 3]);
    }

    const KeyDepthReader::KeyDepth result = KeyDepthReader::keyTest(&table, 0, depths, states);

    QCOMPARE(int(result.depth), deepest);
    QCOMPARE(result.reached, reached);
}

// Each layer's keys are its own: here layer 2's first key reads as Fn1.
void tst_KeyDepthReader::keyTestReadsTheLayerAsked()
{
    KeyStateTable table(picture());
    table.edit(2, 0, [](KeyInfo &k) { k.firstType = kFn1; });
    report(kEsc, 1, 0);
    report(kFn1, 2, 0);
    Matrix depths = zeros<quint16>();
    depths[1][0] = 400;
    depths[2][0] = 1200;
    const ByteMatrix states = zeros<quint8>();

    QCOMPARE(int(KeyDepthReader::keyTest(&table, 0, depths, states).depth), 400);
    QCOMPARE(int(KeyDepthReader::keyTest(&table, 2, depths, states).depth), 1200);
    // No table, or no such layer: no key at all.
    QCOMPARE(int(KeyDepthReader::keyTest(nullptr, 0, depths, states).depth), 0);
    QCOMPARE(int(KeyDepthReader::keyTest(&table, 4, depths, states).depth), 0);
}

void tst_KeyDepthReader::calibration()
{
    KeyStateTable table(picture());
    // The RESET key is reported where Fn1 is.
    table.edit(1, 4, [](KeyInfo &k) { k.firstType = KeyReset; });
    for (int layer = 0; layer < KeyStateTable::LayerCount; ++layer)
        table.edit(layer, 1, [](KeyInfo &k) { k.keyColor = Qt::red; });
    report(kA, 3, 1);
    report(kFn1, 5, 1);
    report(kS, 3, 20);
    Matrix readings = zeros<quint16>();
    Matrix depths = zeros<quint16>();
    readings[3][1] = 2100;
    depths[3][1] = 400;
    readings[5][1] = 2225;
    depths[5][1] = 900;
    depths[3].removeLast(); // S's cell is cut off the depths
    QList<int> announced;
    connect(&table, &KeyStateTable::figuresChanged, &table,
            [&announced](int layer, int index) { announced << layer * 10 + index; });

    QCOMPARE(KeyDepthReader::calibration(&table, 1, readings, depths), ushort(900));

    QCOMPARE(table.figures(1, 4).depth, ushort(900));
    QCOMPARE(table.figures(1, 4).reading, ushort(2225));
    QCOMPARE(table.figures(1, 1).depth, ushort(400));
    QCOMPARE(table.figures(1, 2).depth, ushort(0));
    QCOMPARE(announced, (QList<int>{11, 14}));
    // The same sample again changes no key: none is announced.
    announced.clear();
    KeyDepthReader::calibration(&table, 1, readings, depths);
    QCOMPARE(announced, QList<int>());
    QCOMPARE(table.key(1, 1).keyColor, kFace);
    QCOMPARE(table.key(0, 1).keyColor, QColor(Qt::red)); // another layer
    QCOMPARE(table.figures(0, 1).depth, ushort(0));
}

TANDRY_TEST_MAIN(tst_KeyDepthReader)
#include "tst_keydepthreader.moc"
