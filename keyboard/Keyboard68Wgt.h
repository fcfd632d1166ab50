/*
 * A KeyboardBaseWgt whose ModelId selects the layout plan that its constructor builds.
 */
#pragma once

#include "KeyboardBaseWgt.h"

// Model 6, 68 keys: 65 %.
class Keyboard68Wgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 6;

    explicit Keyboard68Wgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
