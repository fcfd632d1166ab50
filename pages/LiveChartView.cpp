#include "LiveChartView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

LiveChartView::LiveChartView(QtCharts::QChart *chart, QWidget *parent)
    : QChartView(chart, parent)
{
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

bool LiveChartView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        // Painted as opaque, this time at least: its parents left the
        // viewport's rectangle to it.
        m_drawBehind = viewport()->testAttribute(Qt::WA_OpaquePaintEvent);
        followScale();
        const qreal ratio = viewport()->devicePixelRatioF();
        const bool whole = (QRegion(viewport()->rect()) - static_cast<QPaintEvent *>(event)->region()).isEmpty();
        // A paint of the whole viewport follows a change behind it (a show,
        // a new size or style, a repaint of a parent): the picture is taken
        // again then.
        if (m_drawBehind
            && (whole || m_behind.isNull() || m_behind.devicePixelRatio() != ratio
                || m_behind.size() != viewport()->size() * ratio))
            m_behind = paintedBehind();
    }
    return QChartView::viewportEvent(event);
}

void LiveChartView::followScale()
{
    const qreal ratio = viewport()->devicePixelRatioF();
    const QPoint at = viewport()->mapTo(window(), QPoint(0, 0));
    const auto whole = [ratio](int logical) {
        const qreal pixels = logical * ratio;
        return std::abs(pixels - std::round(pixels)) < 1e-6;
    };
    const bool aligned =
        whole(at.x()) && whole(at.y()) && whole(viewport()->width()) && whole(viewport()->height());
    if (aligned == viewport()->testAttribute(Qt::WA_OpaquePaintEvent))
        return;
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, aligned);
    // The frame and the parents paint under the viewport again.
    if (!aligned)
        update();
}

QPixmap LiveChartView::paintedBehind() const
{
    QList<QWidget *> behind;
    for (QWidget *w = const_cast<LiveChartView *>(this); w; w = w->parentWidget()) {
        behind.prepend(w);
        if (w->isWindow() || w->testAttribute(Qt::WA_OpaquePaintEvent))
            break;
    }
    const qreal ratio = viewport()->devicePixelRatioF();
    QPixmap picture(viewport()->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    for (QWidget *w : behind) {
        const QRect area(viewport()->mapTo(w, QPoint(0, 0)), viewport()->size());
        // As on the screen: the window's background under a window, none
        // under a widget that does not fill its own.
        w->render(&picture, QPoint(0, 0), area,
                  w->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
    }
    // The viewport's own background, as a widget that is not opaque paints
    // it under its contents.
    QPainter painter(&picture);
    if (viewport()->autoFillBackground())
        painter.fillRect(viewport()->rect(), viewport()->palette().brush(viewport()->backgroundRole()));
    if (viewport()->testAttribute(Qt::WA_StyledBackground)) {
        QStyleOption option;
        option.initFrom(viewport());
        viewport()->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, viewport());
    }
    return picture;
}

void LiveChartView::drawBackground(QPainter *painter, const QRectF &rect)
{
    if (m_drawBehind) {
        painter->save();
        painter->resetTransform();
        painter->drawPixmap(0, 0, m_behind);
        painter->restore();
    }
    QChartView::drawBackground(painter, rect);
}
