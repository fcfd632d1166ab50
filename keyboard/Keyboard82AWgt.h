/*
 * A KeyboardBaseWgt whose ModelId selects the layout plan that its constructor builds.
 */
#pragma once

#include "KeyboardBaseWgt.h"

// Model 21, 82 keys: 75 % with a knob.
class Keyboard82AWgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 21;

    explicit Keyboard82AWgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
