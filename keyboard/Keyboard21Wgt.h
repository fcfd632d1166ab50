#pragma once

#include "KeyboardBaseWgt.h"

// Model 15, 21 keys: a keypad with four keys above it.
class Keyboard21Wgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 15;

    explicit Keyboard21Wgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
