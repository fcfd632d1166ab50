/*
 * A frameless, translucent dialog stacks a content panel over a button row, and paintEvent() draws
 * the rounded card behind whichever of the two is visible. The buttons hide the dialog first and
 * then emit their signal, so the outcome reaches the owner through sigCommit() or sigCancel().
 */
#include "PopWindow.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr qreal kRadius = 8;
}

PopWindow::PopWindow(QWidget *parent)
    : QDialog(parent)
{
    setStyleSheet(QStringLiteral(".QWidget{background:white;}"));

    // One white card under both parts, painted by the window: two rounded
    // panels would leave notches where they meet.
    const QString panelSheet = QStringLiteral(".QWidget{background:transparent;}");
    contentWgt = new QWidget(this);
    contentWgt->setStyleSheet(panelSheet);
    btnWgt = new QWidget(this);
    btnWgt->setStyleSheet(panelSheet);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(contentWgt);
    layout->addWidget(btnWgt);

    okBtn = new QToolButton(btnWgt);
    okBtn->setText(tr("确定"));
    okBtn->setFixedSize(90, 30);
    cancelBtn = new QToolButton(btnWgt);
    cancelBtn->setText(tr("取消"));
    cancelBtn->setFixedSize(90, 30);
    auto *buttons = new QHBoxLayout(btnWgt);
    buttons->setContentsMargins(0, 0, 15, 10);
    buttons->addStretch();
    buttons->addWidget(cancelBtn);
    buttons->addWidget(okBtn);

    // This replaces the whole flag set, Qt::Dialog included: with a parent, the popup becomes a
    // child widget inside it and not a window of its own.
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(Qt::gray);
    shadow->setBlurRadius(8);
    shadow->setOffset(0);
    setGraphicsEffect(shadow);

    connect(okBtn, &QToolButton::clicked, this, [this] {
        // Hidden before the signal, so that a directly connected slot may show the dialog again
        // without it being hidden afterwards.
        hide();
        emit sigCommit();
    });
    connect(cancelBtn, &QToolButton::clicked, this, [this] {
        hide();
        emit sigCancel();
    });
}

void PopWindow::paintEvent(QPaintEvent *)
{
    // The card: the parts that are shown, as one rounded rectangle.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // A null rectangle united with another gives the other, so the first visible part sets the
    // card and the second extends it.
    QRect card;
    for (const QWidget *part : {contentWgt, btnWgt}) {
        if (part->isVisible())
            card |= part->geometry();
    }
    painter.drawRoundedRect(QRectF(card), kRadius, kRadius);
}
