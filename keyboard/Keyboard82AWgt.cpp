/*
 * Has buildLayout() draw model 21's 82 keys from the layout tables.
 */
#include "Keyboard82AWgt.h"

#include "KeyboardLayoutTables.h"

Keyboard82AWgt::Keyboard82AWgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(KeyboardLayoutTables::plan(ModelId));
}
