#pragma once

#include "AdvanceKeySetWindow.h"

class HoldTimeRow;
class QSlider;

// Toggle: a tap switches continuous triggering of the bound key on or off,
// a hold acts as a normal press.
class TGLSetWindow : public AdvanceKeySetWindow
{
    Q_OBJECT

public:
    // The parent is not passed on: the window stands on its own.
    explicit TGLSetWindow(QWidget *parent = nullptr);

    void setKeyInfo(KeyInfo info) override;
    void loadBindInfo(KeyInfo info) override;
    TGLInfo getTGLInfo() const;

    KeyDragBtn *switchBtn = nullptr;
    HoldTimeRow *holdTimeRow = nullptr;
    QSlider *delaySlider = nullptr;

private:
    void initUI();
};
