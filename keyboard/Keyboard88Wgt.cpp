/*
 * Has buildLayout() draw model 11's 88 keys from the layout tables.
 */
#include "Keyboard88Wgt.h"

#include "KeyboardLayoutTables.h"

Keyboard88Wgt::Keyboard88Wgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
