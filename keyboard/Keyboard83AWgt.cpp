/*
 * Has buildLayout() draw model 13's 83 keys from the layout tables.
 */
#include "Keyboard83AWgt.h"

#include "KeyboardLayoutTables.h"

Keyboard83AWgt::Keyboard83AWgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
