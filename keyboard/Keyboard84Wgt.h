/*
 * A KeyboardBaseWgt whose ModelId selects the layout plan that its constructor builds.
 */
#pragma once

#include "KeyboardBaseWgt.h"

// Model 1, 84 keys: a compact 75 % board.
class Keyboard84Wgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 1;

    explicit Keyboard84Wgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
