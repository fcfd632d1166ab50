#include "KeyCells.h"

#include "KB2KeyTables.h"
#include "SoftwareConfig.h"

const QMap<int, quint16> &KeyCells::keyValues()
{
    // The device table, but for three shortcut keys, which the keyboard
    // reports under other values in its layout.
    static const QMap<int, quint16> table = [] {
        QMap<int, quint16> values = kb2DefaultKeyValueMap();
        values.insert(157, 0x1152);
        values.insert(158, 0x182C);
        values.insert(160, 0x1A21);
        return values;
    }();
    return table;
}

bool KeyCells::cellOf(int keyType, int &row, int &column)
{
    const quint8 position = SoftwareConfig::instance()->getKeyPosition(keyValueOf(keyType));
    row = position >> 5;
    column = position & 0x1F;
    return row < SoftwareConfig::MatrixRows && column < SoftwareConfig::MatrixColumns;
}
