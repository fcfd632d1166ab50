/*
 * Sets up the shared pair window for Rapid Switch and loads the stored partner into its slot.
 */
#include "RSSetWindow.h"

#include "KeyDragBtn.h"

RSSetWindow::RSSetWindow(QWidget *)
    : SwitchKeySetWindow(
        PartnerKey, tr("Rapid Switch（RS）"),
        tr("绑定两个按键，同时监测按压程度，按压更深的按键被触发。当两个按键触底时，同时触发。"))
{
}

void RSSetWindow::loadBindInfo(KeyInfo info) { switchBtn->setKeyType(info.rsInfo.switchType); }
