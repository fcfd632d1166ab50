/*
 * Has buildLayout() draw model 15's 21 keys from the layout tables.
 */
#include "Keyboard21Wgt.h"

#include "KeyboardLayoutTables.h"

Keyboard21Wgt::Keyboard21Wgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
