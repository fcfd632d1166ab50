/*
 * Has buildLayout() draw model 4's 81 keys from the layout tables.
 */
#include "Keyboard81Wgt.h"

#include "KeyboardLayoutTables.h"

Keyboard81Wgt::Keyboard81Wgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
