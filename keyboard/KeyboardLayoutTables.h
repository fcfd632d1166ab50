#pragma once

#include "KeyboardLayoutPlan.h"

// The pictures of the keyboard models, by model id (the top byte of the board
// id): rows of keys, gaps, keypad block, knob and their places in the view's
// grid. Every key's KeyType and matrix position is stored as it ends up, the
// keys of a row in their matrix-column order.
class KeyboardLayoutTables
{
public:
    static bool hasLayout(int model);
    // The picture of a model; an empty one for an id without a layout.
    static const KeyboardLayoutPlan &plan(int model);
};
