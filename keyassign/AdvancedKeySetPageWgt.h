#pragma once

#include "BindInfo.h"
#include "Hook.h"
#include "KeyInfo.h"

#include <QVariant>
#include <QWidget>

class BindItemWgt;
class KeyTestWgt;
class KeyboardAction;
class ProfileManager;
class SignalObject;
class QGridLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;

// Page 3 of the page container: every advanced-key binding as one row, kept
// in step with the keyboard view through the signal hub. Bindings go to the
// keyboard through the worker's device data model and into the current
// profile through the profile manager.
class AdvancedKeySetPageWgt : public QWidget
{
    Q_OBJECT

public:
    // Rows at which the list counts as full for the keyboard view.
    static constexpr int kFullListRows = 100;
    static constexpr int kMaxMacroRows = 16;

    // Null arguments mean the instances.
    explicit AdvancedKeySetPageWgt(QWidget *parent = nullptr, KeyboardAction *worker = nullptr,
                                   ProfileManager *profiles = nullptr, SignalObject *hub = nullptr);

    // Factory reset: every row goes and its key's binding is cleared on the
    // keyboard; the current profile is left alone.
    void clearAllBindItems();

    // A binding read from the keyboard or applied from a profile.
    void onDeviceAdvanceBind(const KeyInfo &key, BindKeyType type);
    // Silent removals: nothing sent, nothing stored.
    void onClearAllKeyBind();
    void onDelHighKey(const KeyInfo &key);
    void onKB2LayoutDB(const QVariant &layout);

    int rowCount() const;
    BindItemWgt *rowAt(int index) const;

public slots:
    // The key test: a key went down or up.
    void keyPressType(Hook::Type type);
    void keyUpType(Hook::Type type);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void initLeftWidget();
    void initRightWidget();
    void initConnect();
    void retranslateUi();

    void addBindItem(const KeyInfo &info);
    void deleteBindItem(QListWidgetItem *item, BindItemWgt *row);
    // Takes the row at `index` out of the list and returns its record.
    KeyInfo removeRow(int index);
    // Index of the first row whose key is `firstType`, or -1.
    int rowOfKey(int firstType) const;
    // Index of the first row of a SOCD or RS pair whose own key is `key`.
    int pairRowOf(int bindType, int key) const;
    void removeBindingOf(const KeyInfo &info, int key);
    void removeRowsSilently(int index, int count);
    void clearFullFlagIfRoom();
    void updateMacroCount();
    int macroRowCount() const;

    // The process's one keyboard hook, kept for the whole run.
    Hook hook;
    KeyboardAction *m_worker;
    ProfileManager *m_profiles;
    SignalObject *m_hub;

    QWidget *leftWgt = nullptr;
    QLabel *titleLabel = nullptr;
    QLabel *descLabel = nullptr;
    QLabel *keyTestLabel = nullptr;
    KeyTestWgt *keyTestWgt = nullptr;

    QWidget *rightWgt = nullptr;
    QLabel *bindTitleLabel = nullptr;
    QLabel *macroCountLabel = nullptr;
    QListWidget *bindItemList = nullptr;
};
