/*
 * Has buildLayout() draw model 17's 80 keys from the layout tables.
 */
#include "Keyboard80Wgt.h"

#include "KeyboardLayoutTables.h"

Keyboard80Wgt::Keyboard80Wgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
