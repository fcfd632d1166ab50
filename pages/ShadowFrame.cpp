/*
 * Keeps one shadow picture between repaints and draws it behind the content, in the margin the
 * layout leaves on every side. paintEvent rebuilds the picture when the content's size or the
 * screen's pixel ratio no longer fits it.
 */
#include "ShadowFrame.h"

#include "DropShadow.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>

ShadowFrame::ShadowFrame(QWidget *content, int blurRadius, const QColor &color, qreal cornerRadius,
                         QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_blurRadius(blurRadius)
    , m_color(color)
    , m_cornerRadius(cornerRadius)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(blurRadius, blurRadius, blurRadius, blurRadius);
    layout->addWidget(content);
}

void ShadowFrame::setBackdrop(const QColor &color)
{
    m_backdrop = color;
    setAttribute(Qt::WA_OpaquePaintEvent, color.isValid() && color.alpha() == 255);
    update();
}

void ShadowFrame::paintEvent(QPaintEvent *event)
{
    const qreal ratio = devicePixelRatioF();
    const QSize full = m_content->size() + QSize(2 * m_blurRadius, 2 * m_blurRadius);
    // The picture is measured in device pixels: content of 100 × 50 with blur radius 10 needs 120
    // × 70, which at ratio 1.5 is 180 × 105.
    if (m_shadow.isNull() || m_shadow.size() != full * ratio || m_shadow.devicePixelRatio() != ratio)
        m_shadow = DropShadow::picture(m_content->size(), m_blurRadius, m_color, m_cornerRadius, ratio);
    QPainter painter(this);
    if (m_backdrop.isValid())
        painter.fillRect(event->rect(), m_backdrop);
    painter.drawImage(m_content->pos() - QPoint(m_blurRadius, m_blurRadius), m_shadow);
}
