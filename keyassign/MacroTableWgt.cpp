/*
 * Lists the recorder's macros and reports the one clicked by its name. The panel creates its own
 * recorder and copies nothing back to it: the list is refilled at construction, after the recorder
 * closes, and when the owner calls reloadMacroList(). One signal carries a pick, the other tells
 * the owner that managing has ended.
 */
#include "MacroTableWgt.h"

#include "MacroManageWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpacerItem>
#include <QToolButton>

MacroTableWgt::MacroTableWgt(QWidget *parent)
    : QWidget(parent)
{
    initUI();
    connect(manageBtn, &QToolButton::clicked, this, &MacroTableWgt::onManageClicked);
    connect(macroList, &QListWidget::clicked, this, [this] {
        if (const QListWidgetItem *item = macroList->currentItem())
            emit sigMacroGroupInfo(item->text());
    });
}

// The recorder is a top-level dialog of its own; it goes with its panel.
MacroTableWgt::~MacroTableWgt() { delete macroManageWindow.data(); }

void MacroTableWgt::initUI()
{
    auto *title = new QLabel(tr("宏列表"));
    title->setStyleSheet(
        QStringLiteral("QLabel{padding-left:1px;font-size:20px;color:#333333;font-weight:bold;}"));
    manageBtn = new QToolButton;
    manageBtn->setFixedSize(200, 35);
    manageBtn->setText(tr("宏管理"));
    macroList = new QListWidget;
    macroList->setObjectName(QStringLiteral("MacroListShow"));
    macroList->setFixedWidth(500);
    macroList->setStyleSheet(QStringLiteral(
        "QListWidget#MacroListShow{  font-size:18px; outline:0px;}"
        "QListWidget#MacroListShow::item{height:45px; padding-left:10px; }"
        "QListWidget#MacroListShow::Item:hover{background-color:rgba(87, 99, 115, 1); color:white;  }"
        "QListWidget#MacroListShow::Item:selected{background-color:rgba(77, 87, 102, 1); color:white;}"
        "QListWidget#MacroListShow::Item:selected:!active{background-color:rgba(99,107,124, 1); color:white;}"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(title, 0, 0);
    grid->addItem(new QSpacerItem(1, 1), 0, 1);
    grid->addWidget(manageBtn, 0, 2);
    grid->addWidget(macroList, 1, 0, 1, 3, Qt::AlignHCenter);
    grid->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    grid->setSpacing(10);
    grid->setContentsMargins(10, 20, 30, 30);

    // Created without a parent, so the destructor has to delete it. It must exist before the first
    // reload, which returns at once without a recorder.
    macroManageWindow = new MacroManageWindow;
    reloadMacroList();
}

void MacroTableWgt::reloadMacroList()
{
    if (!macroManageWindow)
        return;
    // The recorder is the one list of macros: one deleted there is gone here.
    macroList->clear();
    for (QListWidgetItem *item : macroManageWindow->getMacroItems()) {
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // The list now owns the item, and the clear() of the next reload deletes it; keep no item
        // pointers across reloads.
        macroList->addItem(item);
    }
}

void MacroTableWgt::onManageClicked()
{
    // exec() returns only when the recorder is closed, so the reload sees its changes, and the
    // signal goes out last so that receivers find the new list.
    if (macroManageWindow)
        macroManageWindow->exec();
    reloadMacroList();
    emit sigMacroWindow();
}
