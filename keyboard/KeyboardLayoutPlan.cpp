/*
 * Builds a keyboard picture row by row and works out which switch-matrix cell its keys occupy. The
 * row methods append items or set placement and return the same row, so calls chain and their
 * order is the order of the picture. keySpotsOf then walks the finished rows and gives out matrix
 * columns, passing over gaps, knobs and stretches, and adds the keypad block last.
 */
#include "KeyboardLayoutPlan.h"

KeyRowPlan::KeyRowPlan(int matrixRow, int spacing)
    : matrixRow(matrixRow)
    , spacing(spacing)
{
}

KeyRowPlan &KeyRowPlan::key(int keyType, double width, double height)
{
    items.append({KeyRowItem::Key, keyType, width, height});
    return *this;
}

KeyRowPlan &KeyRowPlan::keyInColumn(int column, int keyType, double width, double height)
{
    items.append({KeyRowItem::Key, keyType, width, height, column});
    return *this;
}

KeyRowPlan &KeyRowPlan::keys(int first, int last)
{
    for (int type = first; type <= last; ++type)
        key(type);
    return *this;
}

KeyRowPlan &KeyRowPlan::gap(int pixels)
{
    items.append({KeyRowItem::Gap, KeyNone, double(pixels), 0.0});
    return *this;
}

KeyRowPlan &KeyRowPlan::knob()
{
    items.append({KeyRowItem::Knob, KeyNone, 1.0, 1.0});
    return *this;
}

KeyRowPlan &KeyRowPlan::stretch()
{
    items.append({KeyRowItem::Stretch, KeyNone, 0.0, 0.0});
    return *this;
}

KeyRowPlan &KeyRowPlan::firstColumn(int column)
{
    startColumn = column;
    return *this;
}

KeyRowPlan &KeyRowPlan::margins(const QMargins &margins)
{
    contentMargins = margins;
    return *this;
}

KeyRowPlan &KeyRowPlan::at(const GridPlace &place)
{
    this->place = place;
    return *this;
}

const QVector<int> &KeypadPlan::buildOrder()
{
    static const QVector<int> order{87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103};
    return order;
}

QVector<KeySpot> keySpotsOf(const KeyboardLayoutPlan &plan)
{
    QVector<KeySpot> spots;
    for (const KeyRowPlan &row : plan.rows) {
        int column = row.startColumn;
        for (const KeyRowItem &item : row.items) {
            if (item.kind != KeyRowItem::Key)
                continue;
            // An explicit column leaves the counter alone: with the counter at 9, an item set to
            // column 11 gets 11 and the next plain key still gets 9.
            spots.append({item.keyType, row.matrixRow, item.column >= 0 ? item.column : column++});
        }
    }
    if (plan.hasKeypad) {
        for (int type : KeypadPlan::buildOrder()) {
            // A KeyType missing from the map yields QPoint(0, 0) and so lands on row 0, column 0.
            const QPoint at = plan.keypad.matrixPositions.value(type);
            spots.append({type, at.y(), at.x()});
        }
    }
    return spots;
}
