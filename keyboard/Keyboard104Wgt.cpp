/*
 * Has buildLayout() draw model 0's 104 keys from the layout tables.
 */
#include "Keyboard104Wgt.h"

#include "KeyboardLayoutTables.h"

Keyboard104Wgt::Keyboard104Wgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
