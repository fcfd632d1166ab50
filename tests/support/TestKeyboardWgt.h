#pragma once

#include "KeyboardBaseWgt.h"

// A small keyboard picture for tests and the gallery: five rows of matrix
// rows 1-5 (Esc, W A S D, Fn and the arrows among them), a knob and the
// keypad block beside them, 46 keys in all.
class TestKeyboardWgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int KeyCount = 46;

    explicit TestKeyboardWgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});

    static KeyboardLayoutPlan layoutPlan();
};
