/*
 * A KeyboardBaseWgt whose ModelId selects the layout plan that its constructor builds.
 */
#pragma once

#include "KeyboardBaseWgt.h"

// Model 19, 81 keys: 75 %.
class Keyboard81AWgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 19;

    explicit Keyboard81AWgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
