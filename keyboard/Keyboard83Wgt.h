/*
 * A KeyboardBaseWgt whose ModelId selects the layout plan that its constructor builds.
 */
#pragma once

#include "KeyboardBaseWgt.h"

// Model 12, 83 keys: 75 %.
class Keyboard83Wgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 12;

    explicit Keyboard83Wgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
