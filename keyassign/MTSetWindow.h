#pragma once

#include "AdvanceKeySetWindow.h"

class HoldTimeRow;
class QSlider;

// Hold/tap: one key sent while the key is held, another on a tap; the hold
// time tells the two apart.
class MTSetWindow : public AdvanceKeySetWindow
{
    Q_OBJECT

public:
    // The parent is not passed on: the window stands on its own.
    explicit MTSetWindow(QWidget *parent = nullptr);

    void setKeyInfo(KeyInfo info) override;
    void loadBindInfo(KeyInfo info) override;
    MTInfo getMTInfo() const;

    KeyDragBtn *holdBtn = nullptr;
    KeyDragBtn *clickBtn = nullptr;
    HoldTimeRow *holdTimeRow = nullptr;
    QSlider *delaySlider = nullptr;

private:
    void initUI();
};
