#pragma once

#include "AdvanceKeySetWindow.h"

// Binds a recorded macro to the key. Instead of the key picker it shows the
// macro panel, built when the window is first shown and reloaded every time
// it is shown again, so a macro deleted meanwhile is not offered. The name
// and the steps of the binding come from the one macro the button names.
class MacroSetWindow : public AdvanceKeySetWindow
{
    Q_OBJECT

public:
    // The parent is not passed on: the window stands on its own.
    explicit MacroSetWindow(QWidget *parent = nullptr);

    void setKeyInfo(KeyInfo info) override;
    void loadBindInfo(KeyInfo info) override;
    // An empty name and no steps when no listed macro is chosen.
    MACROInfo getMACROInfo() const;

    KeyDragBtn *macroBtn = nullptr;

    void setVisible(bool visible) override;

protected:
    QString commitRefusal() const override;

private:
    void initUI();
    void chooseMacro(const QString &name);
    // The macro the button shows, when it was chosen or loaded; else empty.
    QString chosenName() const;
    // Whether the panel lists a macro of that name, and its steps.
    bool findMacro(const QString &name, QList<MACRO_Key> *steps) const;

    QString m_macroName;
};
