/*
 * Builds the rows of slot, slider and travel entry, and copies bindings into and out of them. Row
 * i is button id i in bindBtnGroup and index i in sliderList and travelRows, and it pairs
 * bindKey[i] with triggerValue[i]. Since setKeyInfo writes slot 0, loadBindInfo must come after it
 * for a stored binding to show.
 */
#include "MPTSetWindow.h"

#include "KeyAssignLog.h"
#include "KeyDragBtn.h"
#include "TravelEntryRow.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>

MPTSetWindow::MPTSetWindow(QWidget *parent)
    : AdvanceKeySetWindow(parent)
{
    initUI();
    titleLabel->setText(tr("多点触发（MPT）"));
}

void MPTSetWindow::initUI()
{
    bindBtnGroup = new QButtonGroup(this);
    auto *grid = new QGridLayout(centerWgt);
    auto *desc = new QLabel(tr("单击按键可在三个不用的深度触发三个不同的按键。"));
    desc->setWordWrap(true);
    grid->addWidget(desc, 0, 0, 1, 3);
    for (int i = 0; i < kRows; ++i) {
        KeyDragBtn *slot = createSlot(50);
        bindBtnGroup->addButton(slot, i);
        auto *row = new TravelEntryRow(kStartIndex, centerWgt);
        row->slider->setFixedSize(200, 25);
        grid->addWidget(slot, i + 1, 0);
        grid->addWidget(row->slider, i + 1, 1);
        grid->addWidget(row->edit, i + 1, 2);
        grid->addWidget(row->unitLabel, i + 1, 3);
        sliderList.append(row->slider);
        travelRows.append(row);
    }
    grid->setSpacing(15);
    grid->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    grid->setContentsMargins(15, 25, 15, 25);
}

void MPTSetWindow::setKeyInfo(KeyInfo info)
{
    AdvanceKeySetWindow::setKeyInfo(info);
    // The key itself is the default for the first depth; the other slots keep what they had.
    slotAt(bindBtnGroup, 0)->setKeyType(info.keyType);
}

void MPTSetWindow::loadBindInfo(KeyInfo info)
{
    const MPTInfo &mpt = info.mptInfo;
    // The bound guards against short lists: with two stored keys, rows 0 and 1 are set and row 2
    // stays as it was.
    for (int i = 0; i < std::min<int>(kRows, mpt.bindKey.size()); ++i)
        slotAt(bindBtnGroup, i)->setKeyType(mpt.bindKey.at(i));
    for (int i = 0; i < std::min<int>(kRows, mpt.triggerValue.size()); ++i) {
        qCDebug(lcKeyAssign) << "绑定mpt：" << mpt.triggerValue.at(i);
        travelRows.at(i)->setTravelUm(mpt.triggerValue.at(i));
    }
}

MPTInfo MPTSetWindow::getMPTInfo() const
{
    MPTInfo mpt;
    mpt.key = keyInfo.firstType;
    for (int i = 0; i < kRows; ++i) {
        // Empty slots are stored as KeyNone, not left out, so positions still match the rows.
        mpt.bindKey.append(slotAt(bindBtnGroup, i)->keyType());
        const int um = travelRows.at(i)->travelUm();
        qCDebug(lcKeyAssign) << "提交保存mpt行程数据：" << um;
        mpt.triggerValue.append(um);
    }
    return mpt;
}
