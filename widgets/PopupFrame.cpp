/*
 * The constructor takes over the popup it is given, setting its size, flags and layout, so the
 * popup must not have a layout of its own beforehand.
 */
#include "PopupFrame.h"

#include <QGraphicsDropShadowEffect>
#include <QVBoxLayout>

PopupFrame::PopupFrame(QWidget *popup)
    : QFrame(popup)
{
    popup->setFixedSize(450, 200);
    popup->setWindowFlags(Qt::FramelessWindowHint);
    popup->setAttribute(Qt::WA_TranslucentBackground);

    setStyleSheet(QStringLiteral("QFrame{background:white;border-radius: 8px;}"));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(Qt::darkGray);
    shadow->setBlurRadius(10);
    shadow->setOffset(0);
    setGraphicsEffect(shadow);

    auto *outer = new QVBoxLayout(popup);
    // The margins leave the 10 pixel blur room inside the window, which would otherwise cut it
    // off.
    outer->setContentsMargins(20, 10, 20, 10);
    outer->addWidget(this);

    m_content = new QVBoxLayout(this);
    m_content->setContentsMargins(30, 30, 30, 30);
    // The two stretches centre the content vertically: the first widget is inserted at index 1,
    // the second at index 2.
    m_content->addStretch();
    m_content->addStretch();
}

void PopupFrame::addContent(QWidget *widget)
{
    // Keep the closing stretch last.
    m_content->insertWidget(m_content->count() - 1, widget);
}
