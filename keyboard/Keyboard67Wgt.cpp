/*
 * Has buildLayout() draw model 5's 67 keys from the layout tables.
 */
#include "Keyboard67Wgt.h"

#include "KeyboardLayoutTables.h"

Keyboard67Wgt::Keyboard67Wgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
