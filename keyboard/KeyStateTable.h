#pragma once

#include "KeyInfo.h"
#include "KeyboardLayoutPlan.h"

#include <QHash>
#include <QObject>
#include <QVector>

#include <array>

// The keys of one keyboard model on its four Fn layers: one KeyInfo record
// per key and layer, what the views of the model show. The keys are in the
// order the picture builds them (a view's n-th key button shows key n), each
// with its cell in the keyboard's switch matrix. Every change goes through
// here and is announced, so a view only renders what the table holds.
// GUI thread only.
class KeyStateTable : public QObject
{
    Q_OBJECT

public:
    static constexpr int LayerCount = 4;

    // The live calibration figures of a key: a depth in micrometres and a
    // reading drawn as a whole number.
    struct Figures {
        ushort depth = 0;
        ushort reading = 0;
    };

    explicit KeyStateTable(QObject *parent = nullptr);
    // The keys of a picture, each on every layer as KeyInfo(its KeyType).
    explicit KeyStateTable(const KeyboardLayoutPlan &plan, QObject *parent = nullptr);

    // A key added after the others, on every layer; its index.
    int addKey(int keyType, int row, int column);

    int keyCount() const { return int(m_spots.size()); }
    static bool isLayer(int layer) { return layer >= 0 && layer < LayerCount; }
    // The key's cell in the switch matrix as the picture places it.
    int matrixRow(int index) const { return m_spots.at(index).row; }
    int matrixColumn(int index) const { return m_spots.at(index).column; }

    const KeyInfo &key(int layer, int index) const { return m_layers.at(size_t(layer)).at(index); }
    // Index of the key whose own KeyType is `firstType` on the layer (the
    // later of two such keys); -1 when there is none.
    int indexOf(int layer, int firstType) const;

    // Changes one key's record and announces it.
    template<typename Edit>
    void edit(int layer, int index, Edit change)
    {
        KeyInfo &record = m_layers.at(size_t(layer))[index];
        const int identity = record.firstType;
        change(record);
        changed(layer, index, identity);
    }
    void setKey(int layer, int index, const KeyInfo &info);
    // Every key of the layer, in order.
    template<typename Edit>
    void editLayer(int layer, Edit change)
    {
        for (int i = 0; i < keyCount(); ++i)
            edit(layer, i, change);
    }

    const Figures &figures(int layer, int index) const { return m_figures.at(size_t(layer)).at(index); }
    void setFigures(int layer, int index, ushort depth, ushort reading);

signals:
    void keyChanged(int layer, int index);
    void figuresChanged(int layer, int index);

private:
    void changed(int layer, int index, int oldIdentity);
    void indexLayer(int layer);

    QVector<KeySpot> m_spots;
    std::array<QVector<KeyInfo>, LayerCount> m_layers;
    std::array<QVector<Figures>, LayerCount> m_figures;
    std::array<QHash<int, int>, LayerCount> m_index;
};
