/*
 * Has buildLayout() draw model 20's 68 keys from the layout tables.
 */
#include "Keyboard68AWgt.h"

#include "KeyboardLayoutTables.h"

Keyboard68AWgt::Keyboard68AWgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
