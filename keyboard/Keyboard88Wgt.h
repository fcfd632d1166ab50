#pragma once

#include "KeyboardBaseWgt.h"

// Model 11, 88 keys: tenkeyless with a second Fn key in the function row.
class Keyboard88Wgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 11;

    explicit Keyboard88Wgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
