/*
 * Lays out a hold slot, a click slot and a hold-time row, and copies an MTInfo into and out of
 * them. Since setKeyInfo writes the key itself into the hold slot, loadBindInfo must come after it
 * for a stored hold key to show.
 */
#include "MTSetWindow.h"

#include "HoldTimeRow.h"
#include "KeyDragBtn.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

MTSetWindow::MTSetWindow(QWidget *)
    : AdvanceKeySetWindow(nullptr)
{
    initUI();
    titleLabel->setText(tr("按住/单击（MT）"));
    setStyleSheet(QStringLiteral("QLabel{color:#666666;font-size:18px;}"));
}

void MTSetWindow::initUI()
{
    auto *desc = new QLabel(tr("单个按键实现2种功能:按住按键为一种，单击按键为另一种。"));
    desc->setWordWrap(true);
    auto *holdLabel = new QLabel(tr("按住"));
    holdLabel->setAlignment(Qt::AlignCenter);
    auto *clickLabel = new QLabel(tr("单击"));
    clickLabel->setAlignment(Qt::AlignCenter);
    holdBtn = createSlot(60);
    clickBtn = createSlot(60);
    holdTimeRow = new HoldTimeRow;
    // A shortcut to the row's own slider, not a second control.
    delaySlider = holdTimeRow->delaySlider;

    auto *grid = new QGridLayout(centerWgt);
    grid->addWidget(desc, 0, 0, 1, 4);
    // This spacer and its twin in column 3 share the spare width, which keeps the two slots
    // together in the middle.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding), 1, 0);
    grid->addWidget(holdLabel, 1, 1);
    grid->addWidget(clickLabel, 1, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding), 1, 3);
    grid->addWidget(holdBtn, 2, 1);
    grid->addWidget(clickBtn, 2, 2);
    // The row was created without a parent; adding it to centerWgt's layout makes centerWgt its
    // owner.
    grid->addWidget(holdTimeRow, 3, 0, 1, 4);
    grid->setSpacing(15);
    grid->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    grid->setContentsMargins(40, 40, 40, 40);
}

void MTSetWindow::setKeyInfo(KeyInfo info)
{
    AdvanceKeySetWindow::setKeyInfo(info);
    // The click slot is left as it was.
    holdBtn->setKeyType(info.keyType);
}

void MTSetWindow::loadBindInfo(KeyInfo info)
{
    holdBtn->setKeyType(info.mtInfo.pressType);
    clickBtn->setKeyType(info.mtInfo.clickType);
    holdTimeRow->setDelay(info.mtInfo.delay);
}

MTInfo MTSetWindow::getMTInfo() const
{
    MTInfo mt;
    mt.key = keyInfo.firstType;
    mt.pressType = holdBtn->keyType();
    mt.clickType = clickBtn->keyType();
    mt.delay = holdTimeRow->delay();
    return mt;
}
