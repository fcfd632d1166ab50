#pragma once

#include "SwitchKeySetWindow.h"

// Rapid switch: a pair in which the key pressed deeper wins; both fire when
// both are bottomed out.
class RSSetWindow : public SwitchKeySetWindow
{
    Q_OBJECT

public:
    // The parent is not passed on: the window stands on its own.
    explicit RSSetWindow(QWidget *parent = nullptr);

    void loadBindInfo(KeyInfo info) override;
    RSInfo getRSInfo() const { return switchRecord<RSInfo>(); }
};
