#pragma once

#include <QList>
#include <QMap>

// Where a key's figures sit in the matrices the keyboard sends: the key's
// value as the keyboard reports it in its layout, then the first cell of the
// reported layout holding that value. The matrices are outside input: a cell
// is read only where the matrix has it.
class KeyCells
{
public:
    // KeyType -> key value (0 for a KeyType without one).
    static const QMap<int, quint16> &keyValues();
    static quint16 keyValueOf(int keyType) { return keyValues().value(keyType, 0); }

    // The cell of a KeyType in the reported layout; false when it has none.
    static bool cellOf(int keyType, int &row, int &column);

    // The value of a cell of a matrix the keyboard sent, when it has that
    // cell.
    template<typename T>
    static bool valueAt(const QList<QList<T>> &matrix, int row, int column, T &value)
    {
        if (row < 0 || row >= matrix.size() || column < 0 || column >= matrix.at(row).size())
            return false;
        value = matrix.at(row).at(column);
        return true;
    }
};
