/*
 * A KeyboardBaseWgt whose ModelId selects the layout plan that its constructor builds.
 */
#pragma once

#include "KeyboardBaseWgt.h"

// Model 10, 61 keys: 60 %.
class Keyboard61Wgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 10;

    explicit Keyboard61Wgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
