/*
 * Has buildLayout() draw model 2's 87 keys from the layout tables.
 */
#include "Keyboard87Wgt.h"

#include "KeyboardLayoutTables.h"

Keyboard87Wgt::Keyboard87Wgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
