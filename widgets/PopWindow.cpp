#include "PopWindow.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

PopWindow::PopWindow(QWidget *parent)
    : QDialog(parent)
{
    setStyleSheet(QStringLiteral(".QWidget{background:white;}"));

    const QString panelSheet = QStringLiteral(".QWidget{background:white;border-radius:8px;}");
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

    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(Qt::gray);
    shadow->setBlurRadius(8);
    shadow->setOffset(0);
    setGraphicsEffect(shadow);

    connect(okBtn, &QToolButton::clicked, this, [this] {
        hide();
        emit sigCommit();
    });
    connect(cancelBtn, &QToolButton::clicked, this, [this] {
        hide();
        emit sigCancel();
    });
}

void PopWindow::paintEvent(QPaintEvent *event) { QDialog::paintEvent(event); }
