/*
 * Builds the switch-key window for a key sent on release and shows a loaded binding's type on its
 * button.
 */
#include "ENDSetWindow.h"

#include "KeyDragBtn.h"

ENDSetWindow::ENDSetWindow(QWidget *)
    : SwitchKeySetWindow(
        ReleaseKey, tr("释放触发（END）"),
        tr("单击按键可在松开时发送另一个按键。按住按键则为正常触发行为。拖放按键到您想要的键位上即可绑定切换开关键。"))
{
}

void ENDSetWindow::loadBindInfo(KeyInfo info) { switchBtn->setKeyType(info.endInfo.switchType); }
