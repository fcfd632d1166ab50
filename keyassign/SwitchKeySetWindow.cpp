/*
 * Builds a window with a slot for one other key and, for a pair, the key itself beside it. The
 * kind is not stored: later calls tell a pair by ownKeyBtn being set. setKeyInfo() first fills the
 * slot from the key, a stored binding or a drop can then replace that, and commitRefusal() judges
 * what is in the slot at the end.
 */
#include "SwitchKeySetWindow.h"

#include "KeyDragBtn.h"
#include "KeyType.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

SwitchKeySetWindow::SwitchKeySetWindow(Kind kind, const QString &title, const QString &description)
    : AdvanceKeySetWindow(nullptr)
{
    initUI(kind, description);
    titleLabel->setText(title);
}

void SwitchKeySetWindow::initUI(Kind kind, const QString &description)
{
    auto *desc = new QLabel(description);
    desc->setWordWrap(true);
    desc->setFixedWidth(380);
    switchBtn = createSlot(60);

    auto *layout = new QVBoxLayout(centerWgt);
    layout->addWidget(desc);
    if (kind == ReleaseKey) {
        layout->addWidget(switchBtn, 0, Qt::AlignHCenter);
    } else {
        ownKeyBtn = new QToolButton;
        ownKeyBtn->setFixedSize(60, 60);
        ownKeyBtn->setStyleSheet(KeyDragBtn::slotStyleSheet());
        auto *link = new QLabel;
        link->setFixedSize(20, 20);
        link->setPixmap(QIcon(QStringLiteral(":/Resource/Icon/bind.png")).pixmap(link->size()));
        auto *row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(ownKeyBtn);
        row->addWidget(link);
        row->addWidget(switchBtn);
        row->addStretch();
        row->setSpacing(20);
        layout->addLayout(row);
    }
    layout->setSpacing(15);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    layout->setContentsMargins(40, 40, 40, 40);
}

void SwitchKeySetWindow::setKeyInfo(KeyInfo info)
{
    AdvanceKeySetWindow::setKeyInfo(info);
    switchBtn->setKeyType(info.keyType);
    if (ownKeyBtn)
        ownKeyBtn->setText(getKeyName(info.keyType));
}

QString SwitchKeySetWindow::commitRefusal() const
{
    // A release key has no such limits: an empty slot or the key itself is accepted.
    if (!ownKeyBtn)
        return QString();
    if (switchBtn->keyType() == KeyNone)
        return tr("请拖放一个按键作为配对按键。");
    // Compared with firstType, the value switchRecord() stores as the key, and not with the
    // keyType that setKeyInfo() shows.
    if (switchBtn->keyType() == keyInfo.firstType)
        return tr("配对按键不能是按键本身，请拖放另一个按键。");
    return QString();
}
