/*
 * A KeyboardBaseWgt whose ModelId selects the layout plan that its constructor builds.
 */
#pragma once

#include "KeyboardBaseWgt.h"

// Model 14, 66 keys: 65 % with a knob.
class Keyboard66AWgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 14;

    explicit Keyboard66AWgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
