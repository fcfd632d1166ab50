#pragma once

#include "KeyboardBaseWgt.h"

// Model 25, 101 keys: compact full size with the keypad and a split space bar.
class Keyboard99AWgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 25;

    explicit Keyboard99AWgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
