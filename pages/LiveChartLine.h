#pragma once

#include <QGraphicsObject>
#include <QPolygonF>
#include <QVector>

namespace QtCharts {
class QChart;
class QXYSeries;
}

// The line of a chart whose points all change many times a second, drawn
// over the chart's plot area in the place, pen and order of the series it
// stands for, which itself stays empty: a series traces the outline of its
// whole line again with every change of its points, for hit testing this
// chart does not use, and that cost as much as drawing the line.
class LiveChartLine : public QGraphicsObject
{
    Q_OBJECT

public:
    // The series gives the axes' ranges and the pen; it must belong to the
    // chart and hold no points.
    LiveChartLine(QtCharts::QChart *chart, QtCharts::QXYSeries *series);

    // Points in the axes' values, drawn as lines from each to the next.
    void setPoints(const QVector<QPointF> &points);
    const QVector<QPointF> &points() const { return m_points; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void place();
    QRectF clipArea(const QSizeF &plotSize) const;

    QtCharts::QChart *m_chart;
    QtCharts::QXYSeries *m_series;
    QVector<QPointF> m_points;
    // The points in the item's pixels, the item at the plot area's corner.
    QPolygonF m_placed;
    QRectF m_clip;
    QRectF m_bounds;
};
