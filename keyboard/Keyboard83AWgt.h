#pragma once

#include "KeyboardBaseWgt.h"

// Model 13, 83 keys: 75 % with two short columns of keys at the right.
class Keyboard83AWgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 13;

    explicit Keyboard83AWgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
