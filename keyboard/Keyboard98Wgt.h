#pragma once

#include "KeyboardBaseWgt.h"

// Model 18, 98 keys: compact full size with the keypad.
class Keyboard98Wgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 18;

    explicit Keyboard98Wgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
