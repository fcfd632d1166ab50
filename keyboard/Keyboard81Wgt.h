#pragma once

#include "KeyboardBaseWgt.h"

// Model 4, 81 keys: 75 % with Del and Home beside F12.
class Keyboard81Wgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 4;

    explicit Keyboard81Wgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
