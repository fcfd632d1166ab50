/*
 * Has buildLayout() draw model 18's 98 keys from the layout tables.
 */
#include "Keyboard98Wgt.h"

#include "KeyboardLayoutTables.h"

Keyboard98Wgt::Keyboard98Wgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
