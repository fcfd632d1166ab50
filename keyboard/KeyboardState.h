#pragma once

#include "KeyInfo.h"
#include "KeyboardViewLinks.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class KeyReadBack;
class KeyStateTable;
class ProfileApplier;
struct KeyboardLayoutPlan;

// The keys of one keyboard model and what keeps them, without a widget: the
// key-state table of its four Fn layers, the read-back from the keyboard and
// the application of profiles, and the page signals that change every layer
// at once (bindings shown or removed, per-key colours). The model's four
// views render the table. While connected it takes the keyboard's reports,
// the profile's sections and those page signals; only the state of the model
// shown is connected. GUI thread only.
class KeyboardState : public QObject
{
    Q_OBJECT

public:
    KeyboardState(const KeyboardLayoutPlan &plan, const KeyboardViewLinks &links, QObject *parent = nullptr);
    ~KeyboardState() override;

    KeyStateTable &table() { return *m_table; }
    const KeyStateTable &table() const { return *m_table; }
    KeyReadBack &readBack() { return *m_readBack; }
    ProfileApplier &applier() { return *m_applier; }

    // Connects every source once; connecting a connected state does nothing.
    void setConnected(bool connected);
    bool isConnected() const { return m_connected; }

    // The state connected last and still connected (the model shown); null
    // when there is none.
    static KeyboardState *shown();

public slots:
    // A binding added or changed on the advanced-key page: every layer's key
    // takes it, and a pair's partner its mirror.
    void onBindFinished(const KeyInfo &info);
    // A binding removed: gone from the key and a pair's partner.
    void onDeleteKeyBind(const KeyInfo &info);
    // Layer 0's records for the advanced-key page.
    void onKeyBoardUpdate();
    // Per-key colours shown (layers 0 and 2) or not.
    void onShowKRGBColor(bool on);
    // A per-key colour table: painted on the lighting page and sent.
    void onChangeRGB(const QMap<int, QColor> &table);

private:
    void sendColours(const QMap<int, QColor> &table);

    KeyboardViewLinks m_links;
    KeyStateTable *m_table;
    KeyReadBack *m_readBack;
    ProfileApplier *m_applier;
    QList<QMetaObject::Connection> m_connections;
    bool m_connected = false;
    static QPointer<KeyboardState> s_shown;
};
