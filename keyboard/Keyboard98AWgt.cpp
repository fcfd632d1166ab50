/*
 * Has buildLayout() draw model 23's 98 keys from the layout tables.
 */
#include "Keyboard98AWgt.h"

#include "KeyboardLayoutTables.h"

Keyboard98AWgt::Keyboard98AWgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
