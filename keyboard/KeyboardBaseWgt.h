#pragma once

#include "KeyboardLayoutSpec.h"
#include "KeyboardViewLinks.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QVariantHash>
#include <QVector>

class AdvanceTypeChooseWindow;
class KeyboardBtn;
class KeyTouchWrites;
class ProfileBinding;
class QButtonGroup;
class QGridLayout;
class QHBoxLayout;

// The picture of one keyboard model on one Fn layer, and the controller of
// its keys. A layout class describes the keys (KeyboardLayoutSpec) and
// builds them with buildLayout. The main window keeps four views per model
// and connects only those of the model shown; every handler then checks a
// guard that picks which of the four acts: the layer-0 view, the view of the
// current layer, each view for its own layer, or all of them.
class KeyboardBaseWgt : public QFrame
{
    Q_OBJECT

public:
    explicit KeyboardBaseWgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
    ~KeyboardBaseWgt() override;

    // The button joins the key group under the next id, with a KeyInfo of
    // the KeyType equal to that id (addKeyBtn) or of the one given.
    void addKeyBtn(KeyboardBtn *button);
    void addKeyBtnByType(KeyboardBtn *button, int keyType);
    // Key buttons by their own KeyType; a later key replaces an earlier one
    // of the same KeyType. Rebuilt whenever a key takes a new identity.
    void initKeyHash();

    // Connects every handler of the view once; connecting a connected view
    // does nothing.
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
    KeyboardBtn *keyButton(int firstType) const { return m_keyHash.value(firstType); }
    // The 16-bit key value by which the keyboard reports a KeyType in its
    // layout; 0 for a KeyType without one.
    quint16 keyValueOf(int keyType) const { return m_defaultKeyValues.value(keyType, 0); }
    AdvanceTypeChooseWindow *typeChooser() const { return m_typeChooser; }

public slots:
    void setKeyOptional(bool optional);
    void onResetAllKeyTouchDis();
    void onChooseAllKey(bool checked);
    void onChooseASDWKey();
    void onKeyBtnClicked(int id);

    // What the keyboard reports (KeyboardBaseWgtReadBack.cpp). Each handler
    // checks its own guard.
    void onKB2OriginalKeyValueMap(const QMap<int, QList<int>> &rows);
    void onKB2LayoutDB(const QVariant &data);
    void onKB2LayoutKey(const QVariant &data);
    void onKB2LayoutDis(const QList<QList<quint16>> &travel, const QList<QList<quint16>> &press,
                        const QList<QList<quint16>> &release);
    void onKB2AdvancedKey(const QVariant &data);
    void onKB2UpdateKRGBInfo(const QMap<int, QColor> &colors);
    void onUpdateAdjustingData(const QList<QList<quint16>> &readings, const QList<QList<quint16>> &depths);
    void onUpdateMMData(const QList<QList<quint16>> &depths, const QList<QList<quint8>> &states);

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

    // Remapping, colours and bindings (KeyboardBaseWgtRemap.cpp).
    void onModifyKeyType(KeyType type);
    void onResetCustomKeyType(int resetId, const QMap<KeyType, KeyType> &table);
    void onLayoutNewKey(int firstType, int newType);
    void onKeyBoardUpdate();
    void onShowFnKeyColor();
    void onShowKRGBColor(bool on);
    void onChangeRGB(const QMap<int, QColor> &table);
    void onBindFinished(const KeyInfo &info);
    void onDeleteKeyBind(const KeyInfo &info);

    // The sections of a profile being applied (KeyboardBaseWgtProfile.cpp):
    // shown on the keys and sent; nothing is written into the profile.
    void onUIProfileLayoutKey(const QVariantHash &section);
    void onUIProfileLayoutDB(const QVariantHash &section);
    void onUIProfileAdvancedKey(const QVariantHash &section);
    void onUIProfileClearAdvancedKey();
    // The pages back in line with the page shown, after a profile.
    void onUIProfileKeyColorClear();

protected:
    // Builds the keys of a picture, arranges them on the view and builds the
    // key hash. Called once, by a layout class's constructor.
    void buildLayout(const KeyboardLayoutSpec &spec);

    bool isLayer0View() const { return m_layerType == 0; }
    bool isCurrentLayerView() const;

    KeyboardViewLinks m_links;
    QMap<int, quint16> m_defaultKeyValues;
    QButtonGroup *m_keyGroup = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<QHBoxLayout *> m_rowLayouts;
    QHash<int, KeyboardBtn *> m_keyHash;
    AdvanceTypeChooseWindow *m_typeChooser = nullptr;
    int m_layerType = 0;
    int m_keyboardModel = 0;

private:
    void joinGroup(KeyboardBtn *button, int keyType);
    QHBoxLayout *buildRow(const KeyRowSpec &row);
    void buildKeypad(const KeypadSpec &keypad);
    void arrange(const KeyboardLayoutSpec &spec);
    void fitVertically(QGridLayout *grid);
    KeyboardBtn *newKey(int keyType, int row, int column, double width, double height);

    void onLightingClick(KeyboardBtn *key);
    void onAdvancedKeyClick(KeyboardBtn *key);
    void connectKey(KeyboardBtn *key);

    // Cell of a KeyType in the matrix the keyboard reported, by its key
    // value; false when it has none.
    bool keyCell(int keyType, int &row, int &column) const;
    template<typename Map, typename Record>
    bool announceBindings(const QVariant &data, Record KeyInfo::*field, BindKeyType type);
    // Labels of the keys with a travel of their own, to the hub while the
    // view is shown.
    void reportTouchDisSetKeys();
    void handOver(const KeyTouchWrites &writes);
    // Clears the bindings shown on this view's keys; the bindings as they
    // were, by key id. The advanced-key page drops each key's row.
    QMap<int, KeyInfo> clearShownBindings();
    // Removes these bindings from the keyboard; the keys keep their own
    // travel and rapid trigger.
    void dropKeyboardBindings(const QList<KeyInfo> &bindings);
    // Why a profile's binding of this key was not sent, for the user.
    QString refusalText(const KeyInfo &key, const ProfileBinding &binding);
    // One warning for the section; not waited for.
    void tellRefusedBindings(const QStringList &lines);
    template<typename Change>
    void changeCheckedKeys(Change change);
    void paintFaces(const QColor &color);

    QVector<KeyboardBtn *> m_keys;
    QList<QMetaObject::Connection> m_connections;
    bool m_connected = false;
};
