#pragma once

#include "KeyboardLayoutPlan.h"
#include "KeyboardViewLinks.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QVariantHash>
#include <QVector>

#include <functional>

class AdvanceTypeChooseWindow;
class KeyTouchWrites;
class KeyStateTable;
class KeyboardBtn;
class KeyboardState;
class QButtonGroup;
class QGridLayout;
class QHBoxLayout;

// The picture of one keyboard model on one Fn layer. A layout class describes
// the keys (KeyboardLayoutPlan) and builds them with buildLayout. The view
// renders its layer of the model's key-state table (KeyboardState), which the
// keyboard's reports and the profiles change without a widget; the view
// takes clicks and drops, the key selection of the performance page and the
// page signals that concern the layer it shows. The main window keeps four
// views per model and connects only those of the model shown.
class KeyboardBaseWgt : public QFrame
{
    Q_OBJECT

public:
    explicit KeyboardBaseWgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
    ~KeyboardBaseWgt() override;

    // The button joins the key group under the next id, with a KeyInfo of
    // the KeyType equal to that id (addKeyBtn) or of the one given; it shows
    // the table's key of the same index.
    void addKeyBtn(KeyboardBtn *button);
    void addKeyBtnByType(KeyboardBtn *button, int keyType);
    // Connects every handler of the view once; connecting a connected view
    // does nothing. A view with a state of its own connects that too.
    void initConnect();
    // true: initConnect. false: drops every connection initConnect made.
    void setConnect(bool connected);
    bool isConnected() const { return m_connected; }

    void setLayerType(int layer);
    int layerType() const { return m_layerType; }
    void setKeyboardModel(int model);
    int keyboardModel() const { return m_keyboardModel; }

    // Every key but the one of group id `id` shows its label again; -1: all.
    void resetKeyText(int id);
    // The checked keys go back to the global travel, are sent and stored.
    void resetAllKeyTouchDis();

    // Key buttons in group order (the order the layout built them).
    const QVector<KeyboardBtn *> &keyButtons() const { return m_keys; }
    // The key button by its own KeyType, as the table finds it: the later of
    // two keys of one KeyType; identities the keyboard reported included.
    KeyboardBtn *keyButton(int firstType) const;
    // The 16-bit key value by which the keyboard reports a KeyType in its
    // layout; 0 for a KeyType without one.
    static quint16 keyValueOf(int keyType);
    // The advanced-key type chooser, built on first use: most views never
    // open it.
    AdvanceTypeChooseWindow *typeChooser();
    // The model's keys this view shows one layer of.
    KeyboardState *keyboardState() const;

public slots:
    void setKeyOptional(bool optional);
    void onResetAllKeyTouchDis();
    void onChooseAllKey(bool checked);
    void onChooseASDWKey();
    void onKeyBtnClicked(int id);

    // Per-key travel and rapid trigger of the checked keys
    // (KeyboardBaseWgtTravel.cpp).
    void onModifyChoosedKeyTouch(double mm);
    void onOpenQuickTouchMode();
    void onCloseQuickTouchMode();
    void onUpdateChooseKeyQuickTouchDis(double press, double release);
    void onSetChoosedKeyQuickTouck();
    void onUpdateOherKeyTouch();
    void onSetQuickTouchKeyChoosed();
    void onShowQuickTouchKeyBorder(bool on);
    void onShowTouchDisKeyBorder(bool on);

    // Remapping and tints of the layer shown (KeyboardBaseWgtRemap.cpp).
    void onModifyKeyType(KeyType type);
    void onResetCustomKeyType(int resetId, const QMap<KeyType, KeyType> &table);
    void onLayoutNewKey(int firstType, int newType, int oldType);
    void onShowFnKeyColor();

protected:
    // Builds the keys of a picture, arranges them on the view and, for a
    // view without a state of its model, makes one. Called once, by a layout
    // class's constructor.
    void buildLayout(const KeyboardLayoutPlan &plan);

    bool isLayer0View() const { return m_layerType == 0; }
    bool isCurrentLayerView() const;

    KeyboardViewLinks m_links;
    QButtonGroup *m_keyGroup = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<QHBoxLayout *> m_rowLayouts;
    AdvanceTypeChooseWindow *m_typeChooser = nullptr;
    int m_layerType = 0;
    int m_keyboardModel = 0;

private:
    void joinGroup(KeyboardBtn *button, int keyType);
    QHBoxLayout *buildRow(const KeyRowPlan &row);
    void buildKeypad(const KeypadPlan &keypad);
    void arrange(const KeyboardLayoutPlan &plan);
    void fitVertically(QGridLayout *grid);
    KeyboardBtn *newKey(int keyType, int row, int column, double width, double height);

    // The table's changes of the layer shown reach the keys.
    void followTable();
    void showKey(int layer, int index);
    void showFigures(int layer, int index);
    // Bindings a profile could not send, told to the user by the view shown.
    void tellRefusedBindings(const QString &message);

    void onLightingClick(KeyboardBtn *key);
    void onAdvancedKeyClick(KeyboardBtn *key);
    void connectKey(KeyboardBtn *key);

    // Labels of the keys with a travel of their own, to the hub while the
    // view is shown.
    void reportTouchDisSetKeys();
    void handOver(const KeyTouchWrites &writes, const QList<KeyInfo> &before);
    // What an edit of keys changed: their travel or their label.
    enum class Shown { Travel, Label };
    // Runs the device edits as one change. When the keyboard does not take
    // it, the keys of `before` (as they were shown before the edit) and the
    // profile show again what the keyboard holds, and the user is told once.
    void sendKeyChange(const std::function<void()> &edits, const QList<KeyInfo> &before, Shown shown);
    // `readAgain`: the keyboard was silent and its keys were asked again.
    void showKeyboards(const QList<KeyInfo> &before, Shown shown, bool readAgain);
    // Key id as decimal text to the KeyType each key of the layer shows.
    QVariantMap shownLayer() const;
    // One key of the layer shown remapped: to the keyboard and the profile.
    void sendRemap(int firstType, int newType, int oldType);
    QList<KeyInfo> keyInfos(bool checkedOnly) const;
    template<typename Change>
    void changeCheckedKeys(Change change);
    void paintFaces(const QColor &color);

    QPointer<KeyboardState> m_state;
    // The state of a view built on its own, without the others of its model.
    KeyboardState *m_ownState = nullptr;
    QVector<KeyboardBtn *> m_keys;
    QList<QMetaObject::Connection> m_connections;
    bool m_connected = false;
};
