/*
 * Has buildLayout() draw model 16's 67 keys from the layout tables.
 */
#include "Keyboard67AWgt.h"

#include "KeyboardLayoutTables.h"

Keyboard67AWgt::Keyboard67AWgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
