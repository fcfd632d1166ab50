#pragma once

#include "AdvanceKeySetWindow.h"

// Binds a recorded macro to the key. Instead of the key picker it shows the
// macro panel, built when the window is first shown and reloaded every time
// it is shown again, so a macro deleted meanwhile is not offered. The name
// and the steps of the binding come from the one macro the button names.
// A key that plays a macro the keyboard holds and no profile names (a
// binding with no macro name) shows it as the keyboard's own: OK keeps it
// as the keyboard has it, until another macro is chosen.
class MacroSetWindow : public AdvanceKeySetWindow
{
    Q_OBJECT

public:
    // The parent is not passed on: the window stands on its own.
    explicit MacroSetWindow(QWidget *parent = nullptr);

    void setKeyInfo(KeyInfo info) override;
    void loadBindInfo(KeyInfo info) override;
    // An empty name and no steps when no listed macro is chosen; the
    // keyboard's own macro, kept, has an empty name and no steps too.
    MACROInfo getMACROInfo() const;
    // The name a macro binding is shown by: its file's, or the keyboard's
    // own macro by its number there.
    static QString shownName(const MACROInfo &macro);

    KeyDragBtn *macroBtn = nullptr;

    void setVisible(bool visible) override;

protected:
    QString commitRefusal() const override;

private:
    void initUI();
    void chooseMacro(const QString &name);
    void showChoice(const QString &name);
    // The keyboard's own macro is still the choice.
    bool keepsOwnMacro() const;
    // The macro the button shows, when it was chosen or loaded; else empty.
    QString chosenName() const;
    // Whether the panel lists a macro of that name, and its steps.
    bool findMacro(const QString &name, QList<MACRO_Key> *steps) const;

    QString m_macroName;
    bool m_ownChosen = false;
    MACROInfo m_ownMacro;
};
