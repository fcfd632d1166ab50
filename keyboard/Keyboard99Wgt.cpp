/*
 * Has buildLayout() draw model 3's 93 keys from the layout tables.
 */
#include "Keyboard99Wgt.h"

#include "KeyboardLayoutTables.h"

Keyboard99Wgt::Keyboard99Wgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
