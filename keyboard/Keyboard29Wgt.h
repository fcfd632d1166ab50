#pragma once

#include "KeyboardBaseWgt.h"

// Model 8, 34 keys: the left-hand block of a board, with four low keys under
// the bottom row.
class Keyboard29Wgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 8;

    explicit Keyboard29Wgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
