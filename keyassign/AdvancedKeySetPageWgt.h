#pragma once

#include "BindInfo.h"
#include "Hook.h"
#include "KB2Change.h"
#include "KeyInfo.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class AdvanceKeySetWindow;
class BindItemWgt;
class KB2ActionData;
class KeyTestWgt;
class KeyboardAction;
class ProfileManager;
class SignalObject;
class QLabel;
class QListWidget;
class QListWidgetItem;

// Page 3 of the page container: every advanced-key binding as one row, kept
// in step with the keyboard view through the signal hub. Bindings go to the
// keyboard through the device data model and into the current profile
// through the profile manager; a change reaches them in that order, after
// the list and the hub.
class AdvancedKeySetPageWgt : public QWidget
{
    Q_OBJECT

public:
    // Rows at which the list counts as full for the keyboard view.
    static constexpr int kFullListRows = 100;
    static constexpr int kMaxMacroRows = 16;

    // Null arguments mean the instances; a null device means the worker's
    // own data model.
    explicit AdvancedKeySetPageWgt(QWidget *parent = nullptr, KeyboardAction *worker = nullptr,
                                   ProfileManager *profiles = nullptr, SignalObject *hub = nullptr,
                                   KB2ActionData *device = nullptr);
    ~AdvancedKeySetPageWgt() override;

    // Factory reset: every row goes and its key's binding is cleared on the
    // keyboard; the current profile is left alone.
    void clearAllBindItems();

    // A type was chosen for a free key: opens that type's set window.
    void onAddAdvanceBind(const KeyInfo &key, BindKeyType type);
    // A bound key or a row was clicked: opens its binding's set window.
    void onModifyBindInfo(const KeyInfo &key);
    // A binding read from the keyboard or applied from a profile.
    void onDeviceAdvanceBind(const KeyInfo &key, BindKeyType type);
    // Silent removals: nothing sent, nothing stored.
    void onClearAllKeyBind();
    void onDelHighKey(const KeyInfo &key);
    void onKB2LayoutDB(const QVariant &layout);

    int rowCount() const;
    BindItemWgt *rowAt(int index) const;
    // The set window opened last; null before the first.
    AdvanceKeySetWindow *currentSetWindow() const;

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
    void updateBindItem(const KeyInfo &info);
    void deleteBindItem(QListWidgetItem *item);
    // Takes the row at `index` out of the list and returns its record.
    KeyInfo removeRow(int index);
    void removeRowsSilently(int index, int count);
    // A set window whose key's row goes closes with it, unanswered: its OK
    // would bind a key the list no longer shows.
    void closeSetWindowOf(int firstType);
    void dropSetWindow();
    void clearFullFlagIfRoom();
    void updateMacroCount();
    int macroRowCount() const;

    // Index of the first row whose key is `firstType`, or -1.
    int rowOfKey(int firstType) const;
    // Index of the first row of a `type` pair that belongs to `partner` and
    // points back at `key`, or -1.
    int pairRowPointingAt(int type, int key, int partner) const;
    // Whether a row holds the key: its own, or a pair row other than the
    // row of `except` that names it as the partner.
    bool keyIsHeld(int key, int except) const;
    // Why a key may not be bound (empty: it may).
    QString heldKeyRefusal(int key) const;
    QString partnerRefusal(int type, const KeyInfo &key, int partner) const;

    // Calls `open` once the keyboard's travel steps are known when the
    // type's window sets travels (at once otherwise); when they cannot be
    // read, nothing opens and the user is told.
    void whenTravelStepsKnown(int type, const std::function<void()> &open);
    // Replaces the set window; null (and the old window kept) for a type
    // that has none.
    AdvanceKeySetWindow *createSetWindow(const KeyInfo &key, int type);
    void placeSetWindow();
    void commitNewBind(int type, const KeyInfo &key);
    void commitModifyBind(const KeyInfo &key);
    // The window's record as `type` wants it, set into `info`; false when
    // the window is not of the type's class.
    bool takeRecord(int type, KeyInfo &info, QVariant &record) const;
    void sendRecord(const QVariant &record);
    // What the keyboard holds after a change it did not take: the deleted
    // binding, no binding for a new one, the binding before an edit.
    void showBindingAgain(const KeyInfo &deleted);
    void dropNewBinding(const KeyInfo &own, int type);
    void showBindingBefore(const KeyInfo &key, const KeyInfo &changed);
    // After silence the keyboard was asked again what the key holds:
    // whether that is `mode` (keyModeOf its binding type, 0: none).
    bool keyboardHolds(const KB2ChangeResult &result, int key, int mode) const;
    void dropRowOf(int firstType);
    // The row, the key's face and (for the key a pair was bound on) the
    // profile entry of a binding the keyboard still holds.
    void restoreRow(const KeyInfo &info, bool profileEntry = true);
    // Drops the partner of the `type` pair on `key`: its mirrored row, its
    // binding on the keyboard and its profile entry, unless another row
    // holds that key.
    void releasePartner(int type, int key, int partner);
    void clearBinding(int key, int type);
    void showInfo(const QString &text);

    // The process's one keyboard hook, kept for the whole run.
    Hook hook;
    KeyboardAction *m_worker;
    KB2ActionData *m_device;
    ProfileManager *m_profiles;
    SignalObject *m_hub;

    // MT, TGL, END, SOCD, RS and MACRO windows have no parent: the page
    // deletes the last one itself.
    QPointer<AdvanceKeySetWindow> setWindow;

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
