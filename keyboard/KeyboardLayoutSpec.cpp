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
