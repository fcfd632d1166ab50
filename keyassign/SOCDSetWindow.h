#pragma once

#include "SwitchKeySetWindow.h"

// A pair in which the key pressed later releases the other, so only one of
// the two is down at a time.
class SOCDSetWindow : public SwitchKeySetWindow
{
    Q_OBJECT

public:
    // The parent is not passed on: the window stands on its own.
    explicit SOCDSetWindow(QWidget *parent = nullptr);

    void loadBindInfo(KeyInfo info) override;
    SOCDInfo getSOCDInfo() const { return switchRecord<SOCDInfo>(); }
};
