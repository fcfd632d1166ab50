// The simulated keyboard's layout of every model against the model's
// picture: every key of the picture has its cell, every occupied cell its
// key, and the cell holds the key the picture shows.

#include "KB2KeyTables.h"
#include "KeyType.h"
#include "KeyboardBaseWgt.h"
#include "KeyboardBtn.h"
#include "KeyboardViewFactory.h"
#include "ResetEachCase.h"
#include "SimKbdControl.h"

#include <QSet>
#include <QtTest>

#include <memory>

namespace {

constexpr int kMatrixRows = 6;
constexpr int kMatrixColumns = 21;
constexpr int kMenu = 82;

// The device key index a keyboard reports for a key of the picture. The Fn
// key reports the first Fn-layer key and the Menu key the Application usage,
// as the built-in default layouts have them; neither is in the view's table
// under its own KeyType.
int reportedIndex(const KeyboardBaseWgt &view, int keyType)
{
    if (keyType == KeyFn)
        return kb2_code_to_index(0xF001);
    if (keyType == kMenu)
        return kb2_code_to_index(0x65);
    return kb2_code_to_index(view.keyValueOf(keyType));
}

} // namespace

class TestKeyboardLayoutSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(SimKbdControl::available(), "the simulated keyboard is not loaded");
        initKeyNameMap();
    }

    void cleanupTestCase() { SimKbdControl::reset(); }

    void pictureAndCellsAgree_data()
    {
        QTest::addColumn<int>("model");
        for (int model : KeyboardViewFactory::modelIds())
            QTest::addRow("model %d", model) << model;
    }

    void pictureAndCellsAgree()
    {
        QFETCH(int, model);
        SimKbdControl::reset();
        SimKbdControl::setModel(model);
        const std::unique_ptr<KeyboardBaseWgt> view(KeyboardViewFactory::createView(model));

        QStringList keysWithoutCell;
        QStringList otherKeyInCell;
        QSet<int> occupied;
        for (KeyboardBtn *key : view->keyButtons()) {
            const int row = key->getRow();
            const int column = key->getCol();
            occupied.insert(row * kMatrixColumns + column);
            const QString name = QStringLiteral("%1 (%2) at %3:%4")
                                     .arg(key->firstType())
                                     .arg(getKeyName(key->firstType()))
                                     .arg(row)
                                     .arg(column);
            const int cell = SimKbdControl::matrixKey(row, column);
            if (cell == 0)
                keysWithoutCell << name;
            else if (cell != reportedIndex(*view, key->firstType()))
                otherKeyInCell
                    << name + QStringLiteral(" holds index 0x%1").arg(cell, 2, 16, QLatin1Char('0'));
        }
        QStringList cellsWithoutKey;
        for (int row = 0; row < kMatrixRows; ++row) {
            for (int column = 0; column < kMatrixColumns; ++column) {
                const int cell = SimKbdControl::matrixKey(row, column);
                if (cell != 0 && !occupied.contains(row * kMatrixColumns + column))
                    cellsWithoutKey << QStringLiteral("0x%1 at %2:%3")
                                           .arg(cell, 2, 16, QLatin1Char('0'))
                                           .arg(row)
                                           .arg(column);
            }
        }
        const QString separator = QStringLiteral("; ");
        QCOMPARE(keysWithoutCell.join(separator), QString());
        QCOMPARE(cellsWithoutKey.join(separator), QString());
        QCOMPARE(otherKeyInCell.join(separator), QString());
        QCOMPARE(SimKbdControl::value("key_count"), qint64(view->keyButtons().size()));
    }
};

TANDRY_TEST_MAIN(TestKeyboardLayoutSim)
#include "tst_keyboardlayoutsim.moc"
