#include "LiveChartLine.h"

#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include <algorithm>

using namespace QtCharts;

namespace {
// Where the chart stacks a line series: over its background, shades, grid
// and axes.
constexpr qreal kLineSeriesZ = 4;
}

LiveChartLine::LiveChartLine(QChart *chart, QXYSeries *series)
    : QGraphicsObject(chart)
    , m_chart(chart)
    , m_series(series)
{
    setZValue(kLineSeriesZ);
    connect(chart, &QChart::plotAreaChanged, this, &LiveChartLine::place);
    for (QAbstractAxis *axis : chart->axes(Qt::Horizontal | Qt::Vertical, series)) {
        if (auto *values = qobject_cast<QValueAxis *>(axis))
            connect(values, &QValueAxis::rangeChanged, this, &LiveChartLine::place);
    }
    place();
}

void LiveChartLine::setPoints(const QVector<QPointF> &points)
{
    m_points = points;
    place();
}

QRectF LiveChartLine::boundingRect() const { return m_bounds; }

// The points in the plot area's pixels, in the chart's own steps, so that
// the line falls on the same pixels as the series' would; the bounds are the
// line's own, so that a new line repaints what the old and the new cover,
// not the whole plot area.
void LiveChartLine::place()
{
    setPos(m_chart->plotArea().topLeft());
    m_placed.clear();
    const auto *axisX = qobject_cast<QValueAxis *>(m_chart->axes(Qt::Horizontal, m_series).value(0));
    const auto *axisY = qobject_cast<QValueAxis *>(m_chart->axes(Qt::Vertical, m_series).value(0));
    const QSizeF size = m_chart->plotArea().size();
    if (axisX && axisY && m_points.size() > 1) {
        const qreal deltaX = size.width() / (axisX->max() - axisX->min());
        const qreal deltaY = size.height() / (axisY->max() - axisY->min());
        m_placed.reserve(m_points.size());
        for (const QPointF &p : m_points)
            m_placed.append(
                QPointF((p.x() - axisX->min()) * deltaX, (p.y() - axisY->min()) * -deltaY + size.height()));
    }
    m_clip = clipArea(size);
    // A wide pen reaches past the points by up to its width.
    const qreal reach = m_series->pen().widthF();
    const QRectF bounds = m_placed.isEmpty() ? QRectF()
                                             : m_placed.boundingRect()
                                                   .adjusted(-reach, -reach, reach, reach)
                                                   .intersected(m_clip.adjusted(-1, -1, 1, 1));
    if (bounds != m_bounds) {
        prepareGeometryChange();
        m_bounds = bounds;
    }
    update();
}

// The plot area, its edges moved out to whole pixels as the chart's series
// clip theirs, so that a line along an edge is drawn whole and none reaches
// past the next pixel.
QRectF LiveChartLine::clipArea(const QSizeF &size) const
{
    QRectF area(QPointF(), size);
    const qreal left = pos().x() - int(pos().x());
    const qreal top = pos().y() - int(pos().y());
    const qreal right = (area.width() + 0.5) - int(area.width() + 0.5);
    const qreal bottom = (area.height() + 0.5) - int(area.height() + 0.5);
    area.adjust(-left, -top, std::max(left, right), std::max(top, bottom));
    return area;
}

void LiveChartLine::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_placed.size() < 2)
        return;
    painter->save();
    painter->setPen(m_series->pen());
    painter->setClipRect(m_clip);
    for (int i = 1; i < m_placed.size(); ++i)
        painter->drawLine(m_placed.at(i - 1), m_placed.at(i));
    painter->restore();
}
