/*
 * An event filter on the target keeps the shadow in step: a move or resize goes through follow(),
 * which places the shadow just beneath the target and one blur radius beyond it on each side, and
 * a show or hide is mirrored. paintEvent() draws a cached image and has picture() render a new one
 * when the pixel size or ratio has changed.
 */
#include "DropShadow.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QPainter>

DropShadow::DropShadow(QWidget *target, int blurRadius, const QColor &color, qreal cornerRadius)
    : QWidget(target->parentWidget())
    , m_target(target)
    , m_blurRadius(blurRadius)
    , m_color(color)
    , m_cornerRadius(cornerRadius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    target->installEventFilter(this);
    follow();
    // isHidden() is false for a target that only waits for its parent to be shown, so the shadow
    // then appears together with it.
    setVisible(!target->isHidden());
}

QImage DropShadow::picture(const QSize &contentSize, int blurRadius, const QColor &color, qreal cornerRadius,
                           qreal ratio)
{
    const QSize full = contentSize + QSize(2 * blurRadius, 2 * blurRadius);
    QImage image(full * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised pixels, and the scene does not cover them all.
    image.fill(Qt::transparent);

    QGraphicsScene scene(QRectF(QPointF(0, 0), full));
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(blurRadius, blurRadius), contentSize), cornerRadius, cornerRadius);
    QGraphicsPathItem *shape = scene.addPath(outline, Qt::NoPen, Qt::white);
    auto *shadow = new QGraphicsDropShadowEffect;
    shadow->setOffset(0, 0);
    shadow->setColor(color);
    shadow->setBlurRadius(blurRadius);
    shape->setGraphicsEffect(shadow);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), full), scene.sceneRect());
    return image;
}

void DropShadow::follow()
{
    if (!m_target)
        return;
    // A 100 x 40 target at (50, 50) with a blur radius of 10 gives a 120 x 60 shadow at (40, 40).
    setGeometry(m_target->geometry().adjusted(-m_blurRadius, -m_blurRadius, m_blurRadius, m_blurRadius));
    stackUnder(m_target);
}

bool DropShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize: follow(); break;
        case QEvent::ShowToParent:
            follow();
            show();
            break;
        case QEvent::HideToParent: hide(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DropShadow::paintEvent(QPaintEvent *)
{
    if (!m_target)
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize content = m_target->size();
    // Must be computed as in picture(), in device pixels, or the cache would never match and each
    // paint would blur again.
    const QSize full = (content + QSize(2 * m_blurRadius, 2 * m_blurRadius)) * ratio;
    if (m_picture.isNull() || m_picture.size() != full || m_picture.devicePixelRatio() != ratio)
        m_picture = picture(content, m_blurRadius, m_color, m_cornerRadius, ratio);
    QPainter(this).drawImage(0, 0, m_picture);
}
