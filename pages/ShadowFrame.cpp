#include "ShadowFrame.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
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
    if (m_shadow.isNull() || m_shadow.size() != full * ratio || m_shadow.devicePixelRatio() != ratio)
        m_shadow = renderShadow(m_content->size(), ratio);
    QPainter painter(this);
    if (m_backdrop.isValid())
        painter.fillRect(event->rect(), m_backdrop);
    painter.drawImage(m_content->pos() - QPoint(m_blurRadius, m_blurRadius), m_shadow);
}

// Qt's own drop shadow of the content's rounded outline, drawn once.
QImage ShadowFrame::renderShadow(const QSize &contentSize, qreal ratio) const
{
    const QSize full = contentSize + QSize(2 * m_blurRadius, 2 * m_blurRadius);
    QImage image(full * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);

    QGraphicsScene scene(QRectF(QPointF(0, 0), full));
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(m_blurRadius, m_blurRadius), contentSize), m_cornerRadius,
                           m_cornerRadius);
    QGraphicsPathItem *shape = scene.addPath(outline, Qt::NoPen, Qt::white);
    auto *shadow = new QGraphicsDropShadowEffect;
    shadow->setOffset(0, 0);
    shadow->setColor(m_color);
    shadow->setBlurRadius(m_blurRadius);
    shape->setGraphicsEffect(shadow);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), full), scene.sceneRect());
    return image;
}
