/*
 * A KeyboardBaseWgt whose ModelId selects the layout plan that its constructor builds.
 */
#pragma once

#include "KeyboardBaseWgt.h"

// Model 16, 67 keys: 65 % with a knob.
class Keyboard67AWgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 16;

    explicit Keyboard67AWgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
