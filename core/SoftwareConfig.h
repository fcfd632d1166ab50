#pragma once

#include <QColor>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QtGlobal>

#include <mutex>

// What the keyboard reported about its key matrix, plus flags the pages
// share. The device worker writes the matrix and reads it from its thread;
// it is guarded. Everything else (the mode number, the super-response and
// key-optional flags, the key colours) is GUI-thread only and asserts so.
class SoftwareConfig : public QObject
{
    Q_OBJECT

public:
    static constexpr int MatrixRows = 6;
    static constexpr int MatrixColumns = 21;
    static constexpr int MatrixCells = MatrixRows * MatrixColumns;
    static constexpr quint8 NoPosition = 0xFF;

    static SoftwareConfig *instance();

    int getSoftwareMode() const;

    bool getSuperLightSpeed() const;
    void setSuperLightSpeed(bool on);

    bool getKeyOptional() const;
    void setKeyOptional(bool on);

    QMap<int, QColor> getKeyColorCache() const;
    void setKeyColorCache(const QMap<int, QColor> &colors);

    void clearKeyMatrix();
    // Byte codes 1, 2 and 3 are the Fn1..Fn3 keys, stored as 0xF001..0xF003.
    void setMatrixKey(int row, int column, int code);
    // (row << 5) | column of the first cell holding the value; NoPosition for
    // 0 or a value not in the matrix.
    quint8 getKeyPosition(quint16 value) const;
    // Value of the first non-empty cell after `index`, whose index is stored
    // back; MatrixCells and 0 when there is none.
    quint16 nextMatrixKey(int &index) const;

    // Every member back to its start-up value, the matrix cleared. Not while
    // a worker runs.
    void resetForTests();

signals:
    void changeSoftwareModeSignal(int mode);

private:
    explicit SoftwareConfig(QObject *parent = nullptr);

    static constexpr int DefaultSoftwareMode = 40;

    int softwareMode = DefaultSoftwareMode;
    bool superResponse = false;
    bool keyOptional = true;
    QMap<int, QColor> keyColorCache;
    mutable std::mutex m_matrixMutex;
    quint16 keyMatrix[MatrixRows][MatrixColumns] = {};
    // Value to its first cell, built again on the first look-up after a
    // change.
    mutable QHash<quint16, quint8> m_positions;
    mutable bool m_positionsStale = true;
};
