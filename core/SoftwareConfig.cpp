/*
 * Holds one shared object with the key matrix and the flags used across pages. Matrix methods take
 * m_matrixMutex themselves, so they can be called from the worker and must not be called with the
 * lock held. Each change of the matrix marks the position index stale, and the next
 * getKeyPosition() rebuilds it. The remaining accessors check for the GUI thread instead of
 * locking.
 */
#include "SoftwareConfig.h"

#include "CoreLog.h"
#include "ThreadCheck.h"

#include <algorithm>
#include <mutex>

SoftwareConfig::SoftwareConfig(QObject *parent)
    : QObject(parent)
{
}

SoftwareConfig *SoftwareConfig::instance()
{
    // Created on first use and never deleted, so it stays valid for code that runs during static
    // destruction.
    static SoftwareConfig *const config = new SoftwareConfig;
    return config;
}

int SoftwareConfig::getSoftwareMode() const { return guiValue(softwareMode, Q_FUNC_INFO); }

bool SoftwareConfig::getSuperLightSpeed() const { return guiValue(superResponse, Q_FUNC_INFO); }
void SoftwareConfig::setSuperLightSpeed(bool on) { setGuiValue(superResponse, on, Q_FUNC_INFO); }

bool SoftwareConfig::getKeyOptional() const { return guiValue(keyOptional, Q_FUNC_INFO); }
void SoftwareConfig::setKeyOptional(bool on) { setGuiValue(keyOptional, on, Q_FUNC_INFO); }

QMap<int, QColor> SoftwareConfig::getKeyColorCache() const { return guiValue(keyColorCache, Q_FUNC_INFO); }

void SoftwareConfig::setKeyColorCache(const QMap<int, QColor> &colors)
{
    setGuiValue(keyColorCache, colors, Q_FUNC_INFO);
}

void SoftwareConfig::clearKeyMatrix()
{
    std::lock_guard<std::mutex> locker(m_matrixMutex);
    std::fill(&keyMatrix[0][0], &keyMatrix[0][0] + MatrixCells, quint16(0));
    m_positionsStale = true;
}

void SoftwareConfig::setMatrixKey(int row, int column, int code)
{
    if (row < 0 || row >= MatrixRows || column < 0 || column >= MatrixColumns) {
        qCWarning(lcCore) << "key matrix cell out of range:" << row << column;
        return;
    }
    // Code 2 becomes 0xF002, while code 4 stays 4. Look-ups must use the stored form.
    const quint16 value = (code >= 1 && code <= 3) ? quint16(0xF000 | code) : quint16(code);
    std::lock_guard<std::mutex> locker(m_matrixMutex);
    keyMatrix[row][column] = value;
    m_positionsStale = true;
}

quint8 SoftwareConfig::getKeyPosition(quint16 value) const
{
    // 0 marks an empty cell, so it has no position.
    if (value == 0)
        return NoPosition;
    std::lock_guard<std::mutex> locker(m_matrixMutex);
    // The live views look up every key of a picture with each sample, 60
    // times a second: the cells are indexed once per change of the matrix.
    if (m_positionsStale) {
        m_positions.clear();
        for (int row = 0; row < MatrixRows; ++row) {
            for (int column = 0; column < MatrixColumns; ++column) {
                // Row by row, the first cell with a value wins. Row 2, column 5 gives (2 << 5) | 5
                // = 69. Columns stay below 32, so they fit the low five bits, and the largest
                // result, 180, cannot collide with NoPosition.
                if (keyMatrix[row][column] != 0 && !m_positions.contains(keyMatrix[row][column]))
                    m_positions.insert(keyMatrix[row][column], quint8((row << 5) | column));
            }
        }
        m_positionsStale = false;
    }
    return m_positions.value(value, NoPosition);
}

quint16 SoftwareConfig::nextMatrixKey(int &index) const
{
    std::lock_guard<std::mutex> locker(m_matrixMutex);
    // Start with -1 to include cell 0. Limiting the index before adding 1 keeps a finished walk at
    // its end and avoids overflow.
    const int start = index < 0 ? 0 : std::min(index, MatrixCells - 1) + 1;
    for (int cell = start; cell < MatrixCells; ++cell) {
        // The lock covers one call only, so the matrix may change between two steps of a walk.
        const quint16 value = keyMatrix[cell / MatrixColumns][cell % MatrixColumns];
        if (value != 0) {
            index = cell;
            return value;
        }
    }
    index = MatrixCells;
    return 0;
}

void SoftwareConfig::resetForTests()
{
    assertGuiThread(Q_FUNC_INFO);
    softwareMode = DefaultSoftwareMode;
    superResponse = false;
    keyOptional = true;
    keyColorCache.clear();
    clearKeyMatrix();
}
