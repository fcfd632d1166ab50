/*
 * Has buildLayout() draw model 9's 64 keys from the layout tables.
 */
#include "Keyboard64Wgt.h"

#include "KeyboardLayoutTables.h"

Keyboard64Wgt::Keyboard64Wgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
