#pragma once

#include "KeyboardViewLinks.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QVariant>

class KeyStateTable;

// What the keyboard reports, brought into a model's key-state table: the
// keys' identities, travel modes and values, each layer's key assignment,
// advanced bindings and per-key colours. The keyboard's state also goes into
// the current profile, and its bindings to the advanced-key page. After a
// sweep the reports come in this order: travel modes, key assignments,
// travel values, then one per kind of binding; the travel modes reset every
// key before the values and bindings are applied.
//
// Everything here is outside input: matrices may lack rows or columns, map
// entries may be missing, values may lie outside the keyboard's own range.
class KeyReadBack : public QObject
{
    Q_OBJECT

public:
    KeyReadBack(KeyStateTable &table, const KeyboardViewLinks &links, QObject *parent = nullptr);

public slots:
    // Identities by matrix position, on every layer.
    void onKB2OriginalKeyValueMap(const QMap<int, QList<int>> &rows);
    // Travel modes of layer 0; every key starts without binding.
    void onKB2LayoutDB(const QVariant &data);
    // Each layer's key assignment.
    void onKB2LayoutKey(const QVariant &data);
    // Travel values of layer 0.
    void onKB2LayoutDis(const QList<QList<quint16>> &travel, const QList<QList<quint16>> &press,
                        const QList<QList<quint16>> &release);
    // Bindings, handed to the advanced-key page with the keys of the layer
    // shown; the keys show them once the page has taken them.
    void onKB2AdvancedKey(const QVariant &data);
    // Per-key colours, while the lighting page is open.
    void onKB2UpdateKRGBInfo(const QMap<int, QColor> &colors);

private:
    KeyStateTable &m_table;
    KeyboardViewLinks m_links;
};
