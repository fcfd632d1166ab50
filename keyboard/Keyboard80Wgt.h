/*
 * A KeyboardBaseWgt whose ModelId selects the layout plan that its constructor builds.
 */
#pragma once

#include "KeyboardBaseWgt.h"

// Model 17, 80 keys: 75 % with a knob.
class Keyboard80Wgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 17;

    explicit Keyboard80Wgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
