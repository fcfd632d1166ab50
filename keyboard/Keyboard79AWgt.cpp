/*
 * Has buildLayout() draw model 22's 79 keys from the layout tables.
 */
#include "Keyboard79AWgt.h"

#include "KeyboardLayoutTables.h"

Keyboard79AWgt::Keyboard79AWgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
