#pragma once

#include "KeyboardBaseWgt.h"

// Model 20, 68 keys: 65 % with two keys beside Backspace.
class Keyboard68AWgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 20;

    explicit Keyboard68AWgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
