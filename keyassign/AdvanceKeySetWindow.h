#pragma once

#include "KeyInfo.h"
#include "PopWindow.h"

#include <QPoint>

#include <functional>
#include <utility>

class KeyChooseWgt;
class KeyDragBtn;
class MacroTableWgt;
class QButtonGroup;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The floating window in which one key's advanced binding is made or
// changed: a header with the key, OK and Cancel over the type's own
// controls (centerWgt) and the key picker whose keys are dragged into the
// slots. The owner hands it the key (setKeyInfo), for a binding that exists
// also the binding (loadBindInfo), and on sigCommit reads the record through
// the subclass's getter. OK and Cancel only hide the window.
class AdvanceKeySetWindow : public PopWindow
{
    Q_OBJECT

public:
    static constexpr int kWidth = 1150;
    static constexpr int kHeight = 800;
    // A left press this close to the top moves the window.
    static constexpr int kDragBand = 100;

    virtual void setKeyInfo(KeyInfo info);
    virtual void loadBindInfo(KeyInfo info) = 0;

    const KeyInfo &currentKeyInfo() const { return keyInfo; }

    // The owner's own reason to refuse OK (empty: none), asked after the
    // window's own checks; what it says is shown like theirs.
    using CommitCheck = std::function<QString()>;
    void setCommitCheck(CommitCheck check) { m_commitCheck = std::move(check); }

    QWidget *headerWgt = nullptr;
    QLabel *titleLabel = nullptr;
    QLabel *keyLabel = nullptr;
    QToolButton *headerCancelBtn = nullptr;
    QToolButton *headerOkBtn = nullptr;
    QWidget *centerWgt = nullptr;
    KeyChooseWgt *keyChooseWgt = nullptr;
    // Only the MACRO window has one.
    MacroTableWgt *macroTableWgt = nullptr;

protected:
    explicit AdvanceKeySetWindow(QWidget *parent);

    // Why OK must not take the window's record; empty when it may.
    virtual QString commitRefusal() const { return QString(); }

    // A key slot of the given size with the slot look.
    static KeyDragBtn *createSlot(int size);
    static KeyDragBtn *slotAt(const QButtonGroup *group, int id);
    // Adds the macro panel below the picker.
    void addMacroPanel(MacroTableWgt *panel);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    KeyInfo keyInfo;

private:
    void initUI();
    void initHeader();
    void onOkClicked();

    CommitCheck m_commitCheck;
    QVBoxLayout *m_contentLayout = nullptr;
    QPoint dragPos;
    // Only a press inside the band moves the window, for as long as it is held.
    bool m_dragging = false;
};
