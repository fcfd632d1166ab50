// The 24 keyboard pictures against their tables (layout_tables.txt, read by
// LayoutTableFile), their geometry once laid out, and the factory that
// builds a model's four views when the model is first shown.

#include "KeyType.h"
#include "KeyboardBaseWgt.h"
#include "KeyboardBtn.h"
#include "KeyboardViewFactory.h"
#include "LayoutTableFile.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QSet>
#include <QSpacerItem>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace layouttable;

namespace {

// Parsed once, on first use, and kept to the end of the program, so references and the pointers
// from layoutOf stay valid. Parse errors are not reported here; tablesRead checks them.
const Tables &tables()
{
    static const Tables t = read(QStringLiteral(TANDRY_LAYOUT_TABLES));
    return t;
}

// Null for a model without a table. The data rows are made from the same tables, so the cases can
// dereference the result without a check.
const Layout *layoutOf(int model)
{
    for (const Layout &l : tables().layouts) {
        if (l.model == model)
            return &l;
    }
    return nullptr;
}

// Takes ownership of the new view, so each case frees its own; holds null when the factory has no
// such model.
std::unique_ptr<KeyboardBaseWgt> viewOf(int model)
{
    return std::unique_ptr<KeyboardBaseWgt>(KeyboardViewFactory::createView(model));
}

// The grid that holds the rows: the view's own layout, or the middle item of
// the outer row.
QGridLayout *viewGrid(KeyboardBaseWgt *view, bool gridOnView)
{
    if (gridOnView)
        return qobject_cast<QGridLayout *>(view->layout());
    auto *outer = qobject_cast<QHBoxLayout *>(view->layout());
    // The outer row must be exactly spacer, grid, spacer. Any other form gives null, which
    // rowsAndGrid reports instead of reading a wrong item.
    if (!outer || outer->count() != 3 || !outer->itemAt(0)->spacerItem() || !outer->itemAt(2)->spacerItem())
        return nullptr;
    return qobject_cast<QGridLayout *>(outer->itemAt(1)->layout());
}

// The item must belong to the grid, since its position is looked up through its index.
GridCell cellOf(QGridLayout *grid, QLayoutItem *item)
{
    GridCell c;
    grid->getItemPosition(grid->indexOf(item), &c.row, &c.column, &c.rowSpan, &c.columnSpan);
    return c;
}

// Cells are compared as text so that a failure prints both: row 2, column 0, one row high and
// three columns wide reads "2,0 1x3".
QString describe(const GridCell &c)
{
    return QStringLiteral("%1,%2 %3x%4").arg(c.row).arg(c.column).arg(c.rowSpan).arg(c.columnSpan);
}

QLayoutItem *itemAtCell(QGridLayout *grid, const GridCell &cell)
{
    for (int i = 0; i < grid->count(); ++i) {
        int r, c, rs, cs;
        grid->getItemPosition(i, &r, &c, &rs, &cs);
        // Matches the cell where an item starts; a cell merely covered by a spanning item gives
        // null.
        if (r == cell.row && c == cell.column)
            return grid->itemAt(i);
    }
    return nullptr;
}

// A row's items as text, from the table ("k63:94x40 g20 knob s") and from a
// built row layout, so that a difference shows where it is.
QString expectedItems(const Layout &layout, const Row &row)
{
    QStringList out;
    for (const Item &item : row.items) {
        switch (item.kind) {
        case Item::KeyItem: {
            const Key &k = layout.keys[item.key];
            // Open keys have no type in the table, so both sides write "open" for them and the
            // comparison is left with place and size.
            out << QStringLiteral("k%1:%2x%3")
                       .arg(k.keyType == OpenKey ? QStringLiteral("open") : QString::number(k.keyType))
                       .arg(k.size.width())
                       .arg(k.size.height());
            break;
        }
        case Item::Gap: out << QStringLiteral("g%1").arg(item.gap); break;
        case Item::Knob: out << QStringLiteral("knob"); break;
        case Item::Stretch: out << QStringLiteral("s"); break;
        }
    }
    return out.join(QLatin1Char(' '));
}

QString builtItems(QHBoxLayout *row, const QSet<int> &openTypes)
{
    QStringList out;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem *item = row->itemAt(i);
        // Has to be asked before the general widget test below, which would otherwise call every
        // key a knob.
        if (auto *key = qobject_cast<KeyboardBtn *>(item->widget())) {
            const int type = key->firstType();
            out << QStringLiteral("k%1:%2x%3")
                       .arg(openTypes.contains(type) ? QStringLiteral("open") : QString::number(type))
                       .arg(key->minimumWidth())
                       .arg(key->minimumHeight());
        } else if (item->widget()) {
            out << QStringLiteral("knob");
        } else if (QSpacerItem *spacer = item->spacerItem()) {
            // A fixed width is a gap and a horizontally expanding one a stretch. Anything else
            // becomes "?spacer" or "?item", words expectedItems does not produce, so the
            // comparison fails and shows the place.
            if (spacer->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed)
                out << QStringLiteral("g%1").arg(spacer->sizeHint().width());
            else if (spacer->expandingDirections() & Qt::Horizontal)
                out << QStringLiteral("s");
            else
                out << QStringLiteral("?spacer");
        } else {
            out << QStringLiteral("?item");
        }
    }
    return out.join(QLatin1Char(' '));
}

// KeyTypes the tables leave open, as the view filled them in: the types of
// the keys at the open keys' places in listing order.
QSet<int> openTypesOf(const Layout &layout, KeyboardBaseWgt *view)
{
    QSet<int> open;
    // Relies on the view listing its keys in the table's order. Both sizes bound the loop, so a
    // view with too few keys is not read past its end; keysAsListed reports the wrong count.
    for (int i = 0; i < layout.keys.size() && i < view->keyButtons().size(); ++i) {
        if (layout.keys[i].keyType == OpenKey)
            open.insert(view->keyButtons()[i]->firstType());
    }
    return open;
}

} // namespace

class TestKeyboardLayouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tablesRead();
    void keySizesFromUnits();
    void everyModelKnown();
    void keysAsListed_data();
    void keysAsListed();
    void openKeysHaveIdentities_data() { keysAsListed_data(); }
    void openKeysHaveIdentities();
    void rowsAndGrid_data() { keysAsListed_data(); }
    void rowsAndGrid();
    void geometry_data() { keysAsListed_data(); }
    void geometry();
    void factoryBuildsOnFirstUse();
    void showConnectsOnlyTheShownModel();
    void factoryFreesOnlyUnownedViews();
};

void TestKeyboardLayouts::initTestCase()
{
    initKeyNameMap();
    // The program's style sheet, so that geometry is what users see.
    QFile sheet(QStringLiteral(":/Resource/style.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    // Set on the application before the first view is built, so every view in the file is laid out
    // with it.
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

void TestKeyboardLayouts::tablesRead()
{
    // Compared as a list rather than by its size, so that a failure prints the messages.
    QCOMPARE(tables().errors, QStringList());
    QCOMPARE(tables().layouts.size(), 24);
    // 96 views of these hold 7,352 keys.
    int total = 0;
    for (const Layout &l : tables().layouts)
        total += l.keyCount;
    // The tables hold 1,838 keys, each model has four views, and 1,838 x 4 is 7,352.
    QCOMPARE(total * 4, 7352);
}

// trunc(units x 40) in double precision gives the table's pixels; in single
// precision 2.15 and 7.05 would come out a pixel short.
void TestKeyboardLayouts::keySizesFromUnits()
{
    const QMap<QString, int> &units = tables().unitPixels;
    QCOMPARE(units.size(), 16);
    for (auto it = units.cbegin(); it != units.cend(); ++it) {
        KeyboardBtn key;
        key.setKeySize(it.key().toDouble(), it.key().toDouble());
        // Equal minimum and maximum fix the size, so a layout can neither stretch nor squeeze the
        // key; the row checks can then read the minimum alone.
        QCOMPARE(key.minimumSize(), QSize(it.value(), it.value()));
        QCOMPARE(key.maximumSize(), QSize(it.value(), it.value()));
    }
}

void TestKeyboardLayouts::everyModelKnown()
{
    QVector<int> models;
    for (const Layout &l : tables().layouts)
        models << l.model;
    // modelIds is expected in ascending order whatever the order of the tables. Comparing whole
    // lists also catches a model that is missing or listed twice.
    std::sort(models.begin(), models.end());
    QCOMPARE(KeyboardViewFactory::modelIds(), models);
    // Ids without a picture, a negative one included. hasLayout and createView must agree on them,
    // the latter by returning null.
    for (int model : {7, 24, 26, 255, -1}) {
        QVERIFY(!KeyboardViewFactory::hasLayout(model));
        QVERIFY(!KeyboardViewFactory::createView(model));
    }
    for (const Layout &l : tables().layouts) {
        auto view = viewOf(l.model);
        QVERIFY(view);
        QCOMPARE(QString::fromLatin1(view->metaObject()->className()), l.className);
        // Each view class derives directly from the base, with no class in between.
        QCOMPARE(view->metaObject()->superClass(), &KeyboardBaseWgt::staticMetaObject);
    }
}

void TestKeyboardLayouts::keysAsListed_data()
{
    // One row a model, named after its view class. The other per-model cases call this function
    // for their rows, so a new table reaches all of them.
    QTest::addColumn<int>("model");
    for (const Layout &l : tables().layouts)
        QTest::addRow("%s", qPrintable(l.className)) << l.model;
}

// Key count, group ids in listing order, KeyType, matrix position and size
// of every key; unique matrix positions.
void TestKeyboardLayouts::keysAsListed()
{
    QFETCH(int, model);
    const Layout &layout = *layoutOf(model);
    auto view = viewOf(model);
    const QVector<KeyboardBtn *> &keys = view->keyButtons();
    QCOMPARE(keys.size(), layout.keyCount);
    // The group is reached through the first key, which is why the key count is checked before.
    QButtonGroup *group = keys.first()->group();
    QCOMPARE(group->buttons().size(), layout.keyCount);

    QSet<int> listedTypes;
    QSet<QPair<int, int>> listedPositions;
    // Collected from the whole table before any key is checked, as an open key's place may be
    // claimed by a key listed after it.
    for (const Key &k : layout.keys) {
        if (k.keyType != OpenKey) {
            listedTypes.insert(k.keyType);
            listedPositions.insert({k.matrixRow, k.matrixColumn});
        }
    }
    QSet<QPair<int, int>> positions;
    for (int i = 0; i < keys.size(); ++i) {
        const Key &want = layout.keys[i];
        KeyboardBtn *key = keys[i];
        const QString where = QStringLiteral("key %1 (%2)").arg(i).arg(want.keyType);
        // The id in the group equals the index in the list, so either can be used to find the key.
        QVERIFY2(group->id(key) == i, qPrintable(where));
        if (want.keyType != OpenKey)
            QVERIFY2(key->firstType() == want.keyType,
                     qPrintable(where + QStringLiteral(" is %1").arg(key->firstType())));
        // Holds for a displaced open key as well: it may move to another column but stays in its
        // listed row.
        QVERIFY2(key->getRow() == want.matrixRow, qPrintable(where));
        // An open key whose listed place another key holds takes another
        // column of its row.
        const bool displaced =
            want.keyType == OpenKey && listedPositions.contains({want.matrixRow, want.matrixColumn});
        if (!displaced)
            QVERIFY2(key->getCol() == want.matrixColumn,
                     qPrintable(where + QStringLiteral(" column %1").arg(key->getCol())));
        QVERIFY2(key->minimumSize() == want.size && key->maximumSize() == want.size,
                 qPrintable(where + QStringLiteral(" size")));
        // Checked against the places the keys really have, not the listed ones, so two displaced
        // keys sent to the same column are found.
        QVERIFY2(!positions.contains({key->getRow(), key->getCol()}),
                 qPrintable(where + QStringLiteral(" shares its place")));
        positions.insert({key->getRow(), key->getCol()});
    }
}

// The keys the tables leave open get KeyTypes of their own: not another key's,
// with a label and a key value, so the key hash, profiles and commands can
// tell them apart.
void TestKeyboardLayouts::openKeysHaveIdentities()
{
    QFETCH(int, model);
    const Layout &layout = *layoutOf(model);
    auto view = viewOf(model);
    // Counts every first type in the view, listed and open alike, so that a clash between the two
    // kinds shows.
    QMap<int, int> count;
    for (KeyboardBtn *key : view->keyButtons())
        ++count[key->firstType()];
    const QSet<int> open = openTypesOf(layout, view.get());
    int openKeys = 0;
    for (const Key &k : layout.keys)
        openKeys += k.keyType == OpenKey;
    // The set drops duplicates, so it is smaller than the number of open keys if two of them were
    // given the same type.
    QCOMPARE(open.size(), openKeys);
    for (int type : open) {
        // A count of 1 rules out a listed key with the same type, which the size of the set above
        // cannot show.
        QCOMPARE(count.value(type), 1);
        QVERIFY(!getKeyName(type).isEmpty());
        QVERIFY(view->keyValueOf(type) != 0);
        // Looks the key up by its type and must get back one of that type, so the search works for
        // the filled-in types too.
        QCOMPARE(view->keyButton(type)->firstType(), type);
    }
    // Only the 88-key model repeats a KeyType (Fn, in two places).
    for (auto it = count.cbegin(); it != count.cend(); ++it) {
        if (it.value() > 1)
            QVERIFY2(model == 11 && it.key() == KeyFn && it.value() == 2,
                     qPrintable(QString::number(it.key())));
    }
}

// Every row layout in its grid cell, with its items, spacing, margins and
// alignment; the spacers; the keypad block; the knob outside the key group.
void TestKeyboardLayouts::rowsAndGrid()
{
    QFETCH(int, model);
    const Layout &layout = *layoutOf(model);
    auto view = viewOf(model);
    QGridLayout *grid = viewGrid(view.get(), layout.gridOnView);
    QVERIFY2(grid, "the view's layout is not of the listed form");
    QCOMPARE(grid->spacing(), layout.gridSpacing);
    if (layout.gridOnView) {
        QCOMPARE(grid->alignment(), Qt::Alignment(Qt::AlignCenter));
    } else {
        QCOMPARE(view->layout()->alignment(), Qt::Alignment(Qt::AlignTop));
        QCOMPARE(view->layout()->contentsMargins(), QMargins());
        // The side margins must be as listed in every case; only top and bottom may differ, and
        // then under the conditions below.
        const QMargins m = grid->contentsMargins();
        QCOMPARE(m.left(), layout.gridMargins.left());
        QCOMPARE(m.right(), layout.gridMargins.right());
        // Where the picture is taller than the frame allows, the vertical
        // margins give way evenly (see geometry); else they are as listed.
        if (m != layout.gridMargins) {
            // The vertical margins may only shrink, they must share the loss to within the one
            // pixel an odd total leaves over, and the grid must then fill the view's height
            // exactly.
            QVERIFY(m.top() + m.bottom() < layout.gridMargins.top() + layout.gridMargins.bottom());
            QVERIFY(qAbs(m.top() - m.bottom()) <= 1);
            QCOMPARE(grid->minimumSize().height(), view->height());
        }
    }

    // Rows, spacers and the keypad block, nothing else.
    QCOMPARE(grid->count(), layout.rows.size() + layout.spacerGridRows.size() + (layout.hasKeypad ? 1 : 0));
    const QSet<int> open = openTypesOf(layout, view.get());
    int rowLayouts = 0;
    int knobs = 0;
    for (const Row &row : layout.rows) {
        QLayoutItem *item = itemAtCell(grid, row.cell);
        // The null test comes first, and the check as a whole is what makes the static_cast below
        // valid.
        QVERIFY2(item && qobject_cast<QHBoxLayout *>(item->layout()), qPrintable(describe(row.cell)));
        auto *box = static_cast<QHBoxLayout *>(item->layout());
        ++rowLayouts;
        QCOMPARE(describe(cellOf(grid, item)), describe(row.cell));
        QCOMPARE(item->alignment(), row.centred ? Qt::Alignment(Qt::AlignCenter) : Qt::Alignment());
        QCOMPARE(box->spacing(), row.spacing);
        QCOMPARE(box->contentsMargins(), row.margins);
        // One text for each row, such as "k63:94x40 g20 knob s", compares kind, order, type and
        // size together.
        QCOMPARE(builtItems(box, open), expectedItems(layout, row));
        for (const Item &i : row.items) {
            if (i.kind != Item::Knob)
                continue;
            ++knobs;
            QCOMPARE(row.matrixRow, layout.knobMatrixRow);
        }
    }
    QCOMPARE(rowLayouts, layout.rowCount);
    // A negative matrix row in the table stands for a model without a knob; the others have
    // exactly one.
    QCOMPARE(knobs, layout.knobMatrixRow >= 0 ? 1 : 0);

    // The knob: a plain button, 40 x 40, outside the key group.
    QButtonGroup *group = view->keyButtons().first()->group();
    // Layouts do not own widgets: keys and knob are children of the view however deeply their
    // layouts are nested, so direct children are enough.
    const auto buttons = view->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
    int plain = 0;
    for (QToolButton *b : buttons) {
        if (qobject_cast<KeyboardBtn *>(b))
            continue;
        ++plain;
        QVERIFY(!group->buttons().contains(b));
        QCOMPARE(b->minimumSize(), QSize(40, 40));
        QCOMPARE(b->maximumSize(), QSize(40, 40));
        QVERIFY(b->text().isEmpty());
    }
    QCOMPARE(plain, knobs);

    for (int spacerRow : layout.spacerGridRows) {
        // Only row and column matter to itemAtCell, so the spans can be left at their defaults.
        QLayoutItem *item = itemAtCell(grid, {spacerRow, 0});
        QVERIFY(item && item->spacerItem());
        QCOMPARE(item->sizeHint(), QSize(10, 20));
        QCOMPARE(item->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(item->spacerItem()->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }

    QLayoutItem *keypadItem = layout.hasKeypad ? itemAtCell(grid, layout.keypadCell) : nullptr;
    // Checks the table against itself before the return below, so keypad keys without a keypad
    // cell are not passed over in silence.
    QCOMPARE(layout.keypad.isEmpty(), !layout.hasKeypad);
    if (!layout.hasKeypad)
        return;
    auto *keypad = keypadItem ? qobject_cast<QGridLayout *>(keypadItem->layout()) : nullptr;
    QVERIFY(keypad);
    QCOMPARE(describe(cellOf(grid, keypadItem)), describe(layout.keypadCell));
    QCOMPARE(keypad->count(), 17);
    // A negative spacing in the table means none is listed, and the block then has the spacing of
    // the grid around it.
    QCOMPARE(keypad->spacing(), layout.keypadSpacing >= 0 ? layout.keypadSpacing : layout.gridSpacing);
    for (const KeypadKey &k : layout.keypad) {
        KeyboardBtn *key = view->keyButtons()[k.key];
        // Gives -1 for a key that sits elsewhere, for example in one of the rows, so this also
        // shows that the key is in the block.
        const int index = keypad->indexOf(key);
        QVERIFY2(index >= 0, qPrintable(QString::number(key->firstType())));
        QCOMPARE(describe(cellOf(keypad, keypad->itemAt(index))), describe(k.cell));
    }
}

// Laid out in its fixed frame, every key and knob lies inside the frame, is
// as large as it should be and overlaps no other.
void TestKeyboardLayouts::geometry()
{
    QFETCH(int, model);
    auto view = viewOf(model);
    view->show();
    // Sizes and places are settled once the window is exposed; geometry read earlier could still
    // be the widgets' initial one.
    QVERIFY(QTest::qWaitForWindowExposed(view.get(), kWaitMs));
    QCOMPARE(view->size(), QSize(1100, 330));
    QVector<QWidget *> parts;
    for (QToolButton *b : view->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        parts << b;
    for (int i = 0; i < parts.size(); ++i) {
        const QRect r = parts[i]->geometry();
        const QString name = QStringLiteral("%1 at %2,%3 %4x%5")
                                 .arg(qobject_cast<KeyboardBtn *>(parts[i])
                                          ? QString::number(static_cast<KeyboardBtn *>(parts[i])->firstType())
                                          : QStringLiteral("knob"))
                                 .arg(r.x())
                                 .arg(r.y())
                                 .arg(r.width())
                                 .arg(r.height());
        QVERIFY2(view->rect().contains(r), qPrintable(name + QStringLiteral(" outside the frame")));
        // The minimum is also the maximum for keys and knob, so any other size means the frame had
        // no room for it.
        QVERIFY2(r.size() == parts[i]->minimumSize(), qPrintable(name + QStringLiteral(" squeezed")));
        // Looks back at the earlier parts alone, which tests each pair once. Parts that merely
        // touch do not intersect and pass.
        for (int j = 0; j < i; ++j)
            QVERIFY2(!r.intersects(parts[j]->geometry()),
                     qPrintable(name + QStringLiteral(" overlaps another")));
    }
}

void TestKeyboardLayouts::factoryBuildsOnFirstUse()
{
    KeyboardViewFactory factory;
    // Building the factory builds no view; that waits until a model is asked for.
    for (int model : KeyboardViewFactory::modelIds())
        QVERIFY(!factory.isBuilt(model));
    const QList<KeyboardBaseWgt *> views = factory.views(9);
    QVERIFY(factory.isBuilt(9));
    QCOMPARE(views.size(), 4);
    // The list is ordered by layer, so a layer number can serve as its index.
    for (int layer = 0; layer < 4; ++layer) {
        QCOMPARE(views[layer]->layerType(), layer);
        QCOMPARE(views[layer]->keyboardModel(), 9);
        // Asking for the views builds them but does not connect them; that is the part of show,
        // tested in the next case.
        QVERIFY(!views[layer]->isConnected());
        QCOMPARE(QString::fromLatin1(views[layer]->metaObject()->className()),
                 QStringLiteral("Keyboard64Wgt"));
    }
    // The lists hold pointers, so equality means the very same widgets came back and none was
    // built again.
    QCOMPARE(factory.views(9), views);
    QVERIFY(!factory.isBuilt(0));
    // An unknown model gives an empty list and is not recorded as built.
    QVERIFY(factory.views(7).isEmpty());
    QVERIFY(!factory.isBuilt(7));
}

void TestKeyboardLayouts::showConnectsOnlyTheShownModel()
{
    KeyboardViewFactory factory;
    QCOMPARE(factory.shownModel(), -1);
    // Adds up the flags, so 4 means all the views of a model are connected and 0 means none is.
    const auto connected = [](const QList<KeyboardBaseWgt *> &views) {
        int n = 0;
        for (KeyboardBaseWgt *v : views)
            n += v->isConnected();
        return n;
    };
    const QList<KeyboardBaseWgt *> first = factory.show(0);
    QCOMPARE(first.size(), 4);
    QCOMPARE(connected(first), 4);
    QCOMPARE(factory.shownModel(), 0);

    const QList<KeyboardBaseWgt *> second = factory.show(17);
    QCOMPARE(connected(second), 4);
    // Showing another model has to disconnect the one before, or two models would react to the
    // same signals.
    QCOMPARE(connected(first), 0);
    QCOMPARE(factory.shownModel(), 17);

    // No layout: nothing changes.
    QVERIFY(factory.show(24).isEmpty());
    QCOMPARE(factory.shownModel(), 17);
    QCOMPARE(connected(second), 4);

    // Back to a model built before: the same views, connected again.
    QCOMPARE(factory.show(0), first);
    QCOMPARE(connected(first), 4);
    QCOMPARE(connected(second), 0);
    // Showing the model already on display must leave its views connected, not cut them off as the
    // previous ones.
    QCOMPARE(factory.show(0), first);
    QCOMPARE(connected(first), 4);
}

void TestKeyboardLayouts::factoryFreesOnlyUnownedViews()
{
    // Declared outside the inner block, so it outlives the factory as a parent widget that has
    // taken over a view would.
    QWidget stack;
    // A QPointer turns null when its object is deleted, so it can be asked safely after the
    // factory is gone.
    QPointer<KeyboardBaseWgt> owned;
    QPointer<KeyboardBaseWgt> loose;
    {
        KeyboardViewFactory factory;
        const QList<KeyboardBaseWgt *> views = factory.show(15);
        owned = views[0];
        loose = views[1];
        // With a parent the view belongs to the stack, and a factory that deleted it too would
        // free it twice.
        owned->setParent(&stack);
    }
    // The factory has been destroyed at the closing brace above: the view with a parent is still
    // there, the one without went with it.
    QVERIFY(owned);
    QVERIFY(!loose);
}

TANDRY_TEST_MAIN(TestKeyboardLayouts)
#include "tst_keyboardlayouts.moc"
