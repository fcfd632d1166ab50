/*
 * Has buildLayout() draw model 6's 68 keys from the layout tables.
 */
#include "Keyboard68Wgt.h"

#include "KeyboardLayoutTables.h"

Keyboard68Wgt::Keyboard68Wgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
