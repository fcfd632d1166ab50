/*
 * Matches the matrices the keyboard sends with the keys of one layer and finds the deepest press.
 * Both functions walk the layer's keys, look up each key's cell and skip, with a log line, a key
 * whose cell or figure is absent. keyTest() only reads the table, while calibration() also resets
 * colours and stores each key's figures in it.
 */
#include "KeyDepthReader.h"

#include "KeyCells.h"
#include "KeyStateTable.h"
#include "KeyType.h"
#include "KeyboardLog.h"

#include <algorithm>

namespace {

// A null table or an invalid layer counts as no keys, so the loops never touch the table.
int keyCountOf(const KeyStateTable *table, int layer)
{
    return table && KeyStateTable::isLayer(layer) ? table->keyCount() : 0;
}

} // namespace

KeyDepthReader::KeyDepth KeyDepthReader::keyTest(const KeyStateTable *table, int layer, const Matrix &depths,
                                                 const ByteMatrix &states)
{
    KeyDepth deepest;
    int deepestRow = 0;
    int deepestColumn = 0;
    for (int i = 0; i < keyCountOf(table, layer); ++i) {
        const int type = table->key(layer, i).firstType;
        int row = 0;
        int column = 0;
        quint16 depth = 0;
        if (!KeyCells::cellOf(type, row, column) || !KeyCells::valueAt(depths, row, column, depth)) {
            qCDebug(lcKeyboardKeys) << "坐标异常" << getKeyName(type) << type << KeyCells::keyValueOf(type)
                                    << row << column;
            continue;
        }
        qCDebug(lcKeyboardKeys) << getKeyName(type) << depth << row << column;
        // On a tie the later key wins: with depths 120, 300 and 300 the third key's cell decides
        // which state is read below.
        if (depth >= deepest.depth) {
            deepest.depth = depth;
            deepestRow = row;
            deepestColumn = column;
        }
    }
    // Stays 0, and so not reached, when the state matrix lacks the cell. States 1 to 7 count as
    // reached, 8 and above do not.
    quint8 state = 0;
    KeyCells::valueAt(states, deepestRow, deepestColumn, state);
    deepest.reached = state >= 1 && state <= 7;
    return deepest;
}

ushort KeyDepthReader::calibration(KeyStateTable *table, int layer, const Matrix &readings,
                                   const Matrix &depths)
{
    quint16 deepest = 0;
    for (int i = 0; i < keyCountOf(table, layer); ++i) {
        // Done before the lookup, so a key without a cell loses its colour too; keys already plain
        // are not edited.
        if (table->key(layer, i).keyColor != KeyInfo::plainColor())
            table->edit(layer, i, [](KeyInfo &k) { k.keyColor = KeyInfo::plainColor(); });
        // The RESET key sits where the Fn1 key is reported.
        const int own = table->key(layer, i).firstType;
        const int type = own == KeyReset ? KeyFn1 : own;
        int row = 0;
        int column = 0;
        quint16 reading = 0;
        quint16 depth = 0;
        // Both figures are needed: a key missing from either matrix keeps its earlier ones and
        // does not count for the deepest.
        if (!KeyCells::cellOf(type, row, column) || !KeyCells::valueAt(readings, row, column, reading)
            || !KeyCells::valueAt(depths, row, column, depth)) {
            qCDebug(lcKeyboardKeys) << "坐标异常" << getKeyName(own) << type << KeyCells::keyValueOf(type)
                                    << row << column;
            continue;
        }
        qCDebug(lcKeyboardKeys) << getKeyName(own) << reading << depth << row << column << type
                                << KeyCells::keyValueOf(type);
        table->setFigures(layer, i, depth, reading);
        deepest = std::max(deepest, depth);
    }
    return deepest;
}
