/*
 * A KeyboardBaseWgt whose ModelId selects the layout plan that its constructor builds.
 */
#pragma once

#include "KeyboardBaseWgt.h"

// Model 9, 64 keys: 60 % with arrows.
class Keyboard64Wgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 9;

    explicit Keyboard64Wgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
