/*
 * Edits a toggle binding, made of the key to trigger and a delay. setKeyInfo() fills the slot from
 * the key, loadBindInfo() puts a stored binding over it, and getTGLInfo() reads both values
 * straight from the widgets.
 */
#include "TGLSetWindow.h"

#include "HoldTimeRow.h"
#include "KeyDragBtn.h"

#include <QLabel>
#include <QVBoxLayout>

TGLSetWindow::TGLSetWindow(QWidget *)
    : AdvanceKeySetWindow(nullptr)
{
    initUI();
    titleLabel->setText(tr("切换开关（TGL）"));
}

void TGLSetWindow::initUI()
{
    auto *desc = new QLabel(tr(
        "单击按键可切换开启或关闭持续触发。按住按键则为正常触发行为。拖放按键到您想要的键位上即可绑定切换开关键。"));
    desc->setWordWrap(true);
    desc->setFixedWidth(380);
    switchBtn = createSlot(60);
    holdTimeRow = new HoldTimeRow;
    // Only a shortcut to the row's own slider; the row keeps it.
    delaySlider = holdTimeRow->delaySlider;

    auto *layout = new QVBoxLayout(centerWgt);
    layout->addWidget(desc);
    layout->addWidget(switchBtn, 0, Qt::AlignHCenter);
    layout->addWidget(holdTimeRow);
    layout->setSpacing(15);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    layout->setContentsMargins(40, 40, 40, 40);
}

void TGLSetWindow::setKeyInfo(KeyInfo info)
{
    AdvanceKeySetWindow::setKeyInfo(info);
    switchBtn->setKeyType(info.keyType);
}

void TGLSetWindow::loadBindInfo(KeyInfo info)
{
    // Has to run after setKeyInfo(), which would overwrite the stored key in the slot.
    switchBtn->setKeyType(info.tglInfo.switchType);
    holdTimeRow->setDelay(info.tglInfo.delay);
}

TGLInfo TGLSetWindow::getTGLInfo() const
{
    TGLInfo tgl;
    tgl.key = keyInfo.firstType;
    tgl.switchType = switchBtn->keyType();
    tgl.delay = holdTimeRow->delay();
    return tgl;
}
