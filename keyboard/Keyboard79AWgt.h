/*
 * A KeyboardBaseWgt whose ModelId selects the layout plan that its constructor builds.
 */
#pragma once

#include "KeyboardBaseWgt.h"

// Model 22, 79 keys: 75 % with a knob.
class Keyboard79AWgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 22;

    explicit Keyboard79AWgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
