/*
 * Sets up the shared pair window for SOCD and loads the stored partner into its slot.
 */
#include "SOCDSetWindow.h"

#include "KeyDragBtn.h"

SOCDSetWindow::SOCDSetWindow(QWidget *)
    : SwitchKeySetWindow(PartnerKey, tr("SOCD（SOCD）"),
                         tr("绑定两个按键，后按下的按键会强制释放前一个按键，同一时刻只会触发一个按键。"))
{
}

void SOCDSetWindow::loadBindInfo(KeyInfo info) { switchBtn->setKeyType(info.socdInfo.switchType); }
