/*
 * A KeyboardBaseWgt whose ModelId selects the layout plan that its constructor builds.
 */
#pragma once

#include "KeyboardBaseWgt.h"

// Model 2, 87 keys: tenkeyless.
class Keyboard87Wgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 2;

    explicit Keyboard87Wgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
