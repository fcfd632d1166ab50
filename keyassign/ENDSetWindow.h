#pragma once

#include "SwitchKeySetWindow.h"

// The key sent when the key is released.
class ENDSetWindow : public SwitchKeySetWindow
{
    Q_OBJECT

public:
    // The parent is not passed on: the window stands on its own.
    explicit ENDSetWindow(QWidget *parent = nullptr);

    void loadBindInfo(KeyInfo info) override;
    ENDInfo getENDInfo() const { return switchRecord<ENDInfo>(); }
};
