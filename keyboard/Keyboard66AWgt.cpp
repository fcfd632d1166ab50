/*
 * Has buildLayout() draw model 14's 66 keys from the layout tables.
 */
#include "Keyboard66AWgt.h"

#include "KeyboardLayoutTables.h"

Keyboard66AWgt::Keyboard66AWgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
