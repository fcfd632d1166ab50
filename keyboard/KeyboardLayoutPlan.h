#pragma once

#include "KeyType.h"

#include <QMap>
#include <QMargins>
#include <QPoint>
#include <QVector>
#include <Qt>

// A keyboard picture as data: rows of keys in key units of 40 px with fixed
// gaps, an optional numeric keypad block, an optional knob, and where each
// part sits in the view's grid. KeyboardBaseWgt::buildLayout turns it into
// key buttons; a layout class is one such description.

// A cell of the view's grid.
struct GridPlace {
    GridPlace(int row = 0, int column = 0, int rowSpan = 1, int columnSpan = 1, Qt::Alignment alignment = {})
        : row(row)
        , column(column)
        , rowSpan(rowSpan)
        , columnSpan(columnSpan)
        , alignment(alignment)
    {
    }

    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    Qt::Alignment alignment;
};

// One item of a row, left to right.
struct KeyRowItem {
    enum Kind : quint8 {
        Key,
        Gap,
        Knob,
        Stretch
    };
    Kind kind = Key;
    int keyType = KeyNone;
    double width = 1.0; // Key: key units; Gap: pixels
    double height = 1.0;
    int column = -1; // Key: its matrix column; -1: the next in the row
};

// The keys of one row of the picture, all in one matrix row. The keys, and
// only the keys, take consecutive matrix columns from the first column.
class KeyRowPlan
{
public:
    KeyRowPlan(int matrixRow, int spacing);

    KeyRowPlan &key(int keyType, double width = 1.0, double height = 1.0);
    // A key whose matrix column is not the next one of the row.
    KeyRowPlan &keyInColumn(int column, int keyType, double width = 1.0, double height = 1.0);
    // The KeyTypes first..last, one unit each.
    KeyRowPlan &keys(int first, int last);
    KeyRowPlan &gap(int pixels);
    KeyRowPlan &knob();
    KeyRowPlan &stretch();
    KeyRowPlan &firstColumn(int column);
    KeyRowPlan &margins(const QMargins &margins);
    KeyRowPlan &at(const GridPlace &place);

    int matrixRow = 0;
    int spacing = 0;
    int startColumn = 0;
    QMargins contentMargins;
    GridPlace place;
    QVector<KeyRowItem> items;
};

// The 17-key numeric keypad block. Its keys are built last, in the order
// 87..99, 100, 101, 102, 103; each has the cell of the standard block.
struct KeypadPlan {
    static constexpr int KeyCount = 17;
    // The keypad's KeyTypes in build order.
    static const QVector<int> &buildOrder();
    // KeyType -> matrix position (x: column, y: row).
    QMap<int, QPoint> matrixPositions;
    int spacing = -1;           // -1: none of its own
    bool zeroKeySingle = false; // "Num0" 1 x 1 in cell (4, 1) instead of two cells wide
    GridPlace place;
};

struct KeyboardLayoutPlan {
    enum Arrangement {
        // The grid is the view's layout, centred, default margins.
        GridOnView,
        // The grid sits between two stretches of a row that is the view's
        // layout, aligned to the top.
        CentredGrid
    };
    Arrangement arrangement = CentredGrid;
    int gridSpacing = 10;
    QMargins gridMargins{0, 30, 0, 30};
    QVector<KeyRowPlan> rows; // in build order
    // Fixed 10 x 20 px spacers, such as the one below a function-key row.
    QVector<GridPlace> spacers;
    bool hasKeypad = false;
    KeypadPlan keypad;
};

// A key of a picture: its KeyType and its cell in the keyboard's switch
// matrix.
struct KeySpot {
    int keyType = KeyNone;
    int row = 0;
    int column = 0;
};

// The keys of a picture in the order the view builds them: row by row, left
// to right, then the keypad block.
QVector<KeySpot> keySpotsOf(const KeyboardLayoutPlan &plan);
