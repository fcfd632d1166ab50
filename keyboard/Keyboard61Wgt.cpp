/*
 * Has buildLayout() draw model 10's 61 keys from the layout tables.
 */
#include "Keyboard61Wgt.h"

#include "KeyboardLayoutTables.h"

Keyboard61Wgt::Keyboard61Wgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
