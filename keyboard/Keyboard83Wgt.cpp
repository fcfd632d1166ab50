/*
 * Has buildLayout() draw model 12's 83 keys from the layout tables.
 */
#include "Keyboard83Wgt.h"

#include "KeyboardLayoutTables.h"

Keyboard83Wgt::Keyboard83Wgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
