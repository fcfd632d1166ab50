#pragma once

#include "KeyboardBaseWgt.h"

// Model 0, 104 keys: full size with the keypad.
class Keyboard104Wgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 0;

    explicit Keyboard104Wgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
