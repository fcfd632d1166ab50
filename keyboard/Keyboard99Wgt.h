#pragma once

#include "KeyboardBaseWgt.h"

// Model 3, 93 keys: a main block and the keypad, keypad 0 one unit wide.
class Keyboard99Wgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 3;

    explicit Keyboard99Wgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
