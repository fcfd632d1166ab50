#pragma once

#include "KeyboardBaseWgt.h"

// Model 13, 83 keys: 75 % with a column of four keys at the right.
class Keyboard83AWgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 13;

    explicit Keyboard83AWgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
