/*
 * Has buildLayout() draw model 25's 101 keys from the layout tables.
 */
#include "Keyboard99AWgt.h"

#include "KeyboardLayoutTables.h"

Keyboard99AWgt::Keyboard99AWgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
