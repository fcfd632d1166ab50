#pragma once

#include "KeyboardBaseWgt.h"

// Model 5, 67 keys: 65 %, arrows at the right end of the bottom row.
class Keyboard67Wgt : public KeyboardBaseWgt
{
    Q_OBJECT

public:
    static constexpr int ModelId = 5;

    explicit Keyboard67Wgt(QWidget *parent = nullptr, const KeyboardViewLinks &links = {});
};
