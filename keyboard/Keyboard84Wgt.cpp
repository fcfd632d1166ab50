/*
 * Has buildLayout() draw model 1's 84 keys from the layout tables.
 */
#include "Keyboard84Wgt.h"

#include "KeyboardLayoutTables.h"

Keyboard84Wgt::Keyboard84Wgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
