/*
 * Collects the rows of a layout spec through chained calls and flattens them into a list of
 * KeySpot entries. The row methods change the row they are called on and return a reference to it,
 * so a chain begun on a temporary has to be copied before the statement ends. The flattening
 * depends on the order of the items, since keys without a column of their own are numbered as they
 * come.
 */
#include "KeyboardLayoutSpec.h"

KeyRowSpec::KeyRowSpec(int matrixRow, int spacing)
    : matrixRow(matrixRow)
    , spacing(spacing)
{
}

KeyRowSpec &KeyRowSpec::key(int keyType, double width, double height)
{
    items.append({KeyRowItem::Key, keyType, width, height});
    return *this;
}

KeyRowSpec &KeyRowSpec::keyInColumn(int column, int keyType, double width, double height)
{
    items.append({KeyRowItem::Key, keyType, width, height, column});
    return *this;
}

KeyRowSpec &KeyRowSpec::keys(int first, int last)
{
    // Both ends are included, and a first above last adds nothing.
    for (int type = first; type <= last; ++type)
        key(type);
    return *this;
}

KeyRowSpec &KeyRowSpec::gap(int pixels)
{
    items.append({KeyRowItem::Gap, KeyNone, double(pixels), 0.0});
    return *this;
}

KeyRowSpec &KeyRowSpec::knob()
{
    items.append({KeyRowItem::Knob, KeyNone, 1.0, 1.0});
    return *this;
}

KeyRowSpec &KeyRowSpec::stretch()
{
    items.append({KeyRowItem::Stretch, KeyNone, 0.0, 0.0});
    return *this;
}

KeyRowSpec &KeyRowSpec::firstColumn(int column)
{
    startColumn = column;
    return *this;
}

KeyRowSpec &KeyRowSpec::margins(const QMargins &margins)
{
    contentMargins = margins;
    return *this;
}

KeyRowSpec &KeyRowSpec::at(const GridPlace &place)
{
    this->place = place;
    return *this;
}

const QVector<int> &KeypadSpec::buildOrder()
{
    static const QVector<int> order{87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103};
    return order;
}

QVector<KeySpot> keySpotsOf(const KeyboardLayoutSpec &spec)
{
    QVector<KeySpot> spots;
    for (const KeyRowSpec &row : spec.rows) {
        int column = row.startColumn;
        for (const KeyRowItem &item : row.items) {
            if (item.kind != KeyRowItem::Key)
                continue;
            spots.append({item.keyType, row.matrixRow, item.column >= 0 ? item.column : column++});
        }
    }
    if (spec.hasKeypad) {
        for (int type : KeypadSpec::buildOrder()) {
            // The point holds the column in x and the row in y, while KeySpot takes the row first.
            const QPoint at = spec.keypad.matrixPositions.value(type);
            spots.append({type, at.y(), at.x()});
        }
    }
    return spots;
}
