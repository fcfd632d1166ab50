#pragma once

#include "KeyboardBaseWgt.h"

// Model 23, 98 keys: compact full size with the keypad.
class Keyboard98AWgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 23;

    explicit Keyboard98AWgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
