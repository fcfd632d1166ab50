/*
 * Has buildLayout() draw model 19's 81 keys from the layout tables.
 */
#include "Keyboard81AWgt.h"

#include "KeyboardLayoutTables.h"

Keyboard81AWgt::Keyboard81AWgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
