/*
 * Keeps records, live figures and an identity index for each layer, all addressed by the same key
 * index. addKey() extends them together. A record change passes through edit() to changed(), which
 * brings the index up to date before it emits, so that a receiver can already look up the new
 * identity. Figures have a path and a signal of their own.
 */
#include "KeyStateTable.h"

KeyStateTable::KeyStateTable(QObject *parent)
    : QObject(parent)
{
}

KeyStateTable::KeyStateTable(const KeyboardLayoutPlan &plan, QObject *parent)
    : QObject(parent)
{
    for (const KeySpot &spot : keySpotsOf(plan))
        addKey(spot.keyType, spot.row, spot.column);
}

int KeyStateTable::addKey(int keyType, int row, int column)
{
    // Taken before the append, so it is the new key's position.
    const int index = keyCount();
    m_spots.append({keyType, row, column});
    for (int layer = 0; layer < LayerCount; ++layer) {
        m_layers[size_t(layer)].append(KeyInfo(keyType));
        m_figures[size_t(layer)].append(Figures());
        m_index[size_t(layer)].insert(keyType, index);
    }
    return index;
}

int KeyStateTable::indexOf(int layer, int firstType) const
{
    return isLayer(layer) ? m_index[size_t(layer)].value(firstType, -1) : -1;
}

void KeyStateTable::setKey(int layer, int index, const KeyInfo &info)
{
    edit(layer, index, [&info](KeyInfo &k) { k = info; });
}

void KeyStateTable::changed(int layer, int index, int oldIdentity)
{
    // A read-back can give keys new identities; lookups follow them.
    if (m_layers[size_t(layer)].at(index).firstType != oldIdentity)
        indexLayer(layer);
    emit keyChanged(layer, index);
}

void KeyStateTable::indexLayer(int layer)
{
    QHash<int, int> &index = m_index[size_t(layer)];
    index.clear();
    const QVector<KeyInfo> &keys = m_layers[size_t(layer)];
    // Ascending order lets the later of two equal identities win, as it does in addKey().
    for (int i = 0; i < keys.size(); ++i)
        index.insert(keys.at(i).firstType, i);
}

void KeyStateTable::setFigures(int layer, int index, ushort depth, ushort reading)
{
    Figures &f = m_figures[size_t(layer)][index];
    // Live views set every key's figures many times a second; only a key
    // whose figures change is shown again.
    if (f.depth == depth && f.reading == reading)
        return;
    f.depth = depth;
    f.reading = reading;
    emit figuresChanged(layer, index);
}
