#pragma once

#include <QList>

class KeyStateTable;

// The live streams of the keyboard read against the keys of one layer of a
// picture: the key test's deepest key, and the calibration's figures of every
// key. Each key's figure is read at its cell (KeyCells); keys without a cell,
// and cells the matrices lack, are passed over.
class KeyDepthReader
{
public:
    using Matrix = QList<QList<quint16>>;
    using ByteMatrix = QList<QList<quint8>>;

    struct KeyDepth {
        ushort depth = 0;
        // The keyboard counts the key as pressed.
        bool reached = false;
    };

    // The deepest key of the layer (a later key wins a tie) and whether the
    // keyboard's state byte of its cell says pressed (1..7). Without any key
    // the depth is 0 and the state is that of cell (0, 0).
    static KeyDepth keyTest(const KeyStateTable *table, int layer, const Matrix &depths,
                            const ByteMatrix &states);
    // Gives every key of the layer its figures (and the plain face colour)
    // in the table; the greatest depth among them.
    static ushort calibration(KeyStateTable *table, int layer, const Matrix &readings, const Matrix &depths);
};
