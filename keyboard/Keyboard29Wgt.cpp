/*
 * Has buildLayout() draw model 8's 34 keys from the layout tables.
 */
#include "Keyboard29Wgt.h"

#include "KeyboardLayoutTables.h"

Keyboard29Wgt::Keyboard29Wgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
