#pragma once

#include <QMap>
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>

// The keyboard pictures as written down in layout_tables.txt, read into plain
// expectations: every key with its KeyType, matrix position and size in
// pixels, the gaps, knobs and stretches of each row, the keypad block, and
// where each part sits in the view's grid. Sizes come from the file's own
// table of key units, never from the code under test.
namespace layouttable {

constexpr int OpenKey = -2; // a key whose KeyType the tables leave open

struct GridCell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

struct Key {
    int keyType = OpenKey;
    int matrixRow = 0;
    int matrixColumn = 0;
    QSize size;
};

struct Item {
    enum Kind {
        KeyItem,
        Gap,
        Knob,
        Stretch
    };
    Kind kind = KeyItem;
    int key = -1; // KeyItem: index into Layout::keys
    int gap = 0;  // Gap: pixels
};

struct Row {
    GridCell cell;
    bool centred = false;
    int matrixRow = 0;
    int spacing = 0;
    QMargins margins;
    QVector<Item> items;
};

struct KeypadKey {
    int key = -1; // index into Layout::keys
    GridCell cell;
};

struct Layout {
    QString className;
    int model = -1;
    int keyCount = 0;       // from the class table
    int rowCount = 0;       // from the class table
    bool hasKeypad = false; // from the class table
    int knobMatrixRow = -1; // from the class table; -1: none
    bool gridOnView = false;
    int gridSpacing = 0;
    QMargins gridMargins; // outer-row form only
    QVector<Row> rows;
    QVector<int> spacerGridRows;
    GridCell keypadCell;
    int keypadSpacing = -1; // -1: none of its own
    QVector<KeypadKey> keypad;
    // In listing order: rows from top to bottom, keys left to right, the
    // keypad block last in its own order.
    QVector<Key> keys;
};

struct Tables {
    QMap<QString, int> unitPixels; // "2.15" -> 86
    QVector<Layout> layouts;       // in the order of the file
    QStringList errors;            // lines that could not be read
};

Tables read(const QString &path);

} // namespace layouttable
