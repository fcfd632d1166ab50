#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <vector>

// A line of the newest values, the newest at the right edge and the older
// ones moving left, over a fixed grid in a rounded white card with a title.
// It is drawn for live views: the card and the grid are drawn once per size,
// and a new value repaints only the plot, an opaque child, so nothing behind
// the chart is painted again.
class RollingLineChart : public QWidget
{
    Q_OBJECT

public:
    // Keeps the newest `capacity` values, shown from 0 to `maxValue`.
    RollingLineChart(int capacity, double maxValue, QWidget *parent = nullptr);
    ~RollingLineChart() override;

    void setTitle(const QString &title);
    QString title() const { return m_title; }

    void append(double value);
    int capacity() const { return m_capacity; }
    int count() const { return int(m_values.size()); }
    // Point i of the line, oldest first: x counts from 1 so that the newest
    // stands at capacity(), y is the value.
    QPointF point(int i) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Plot;

    // Where the plot lies in the chart, in the chart's own coordinates.
    QRectF plotArea() const;
    void paintPlot(QPainter &painter, const QRectF &area);
    void drawNewSegments(const QRectF &area, const QRect &plotRect, qreal ratio);

    int m_capacity;
    double m_maxValue;
    QString m_title;
    // A ring of the newest values: m_first is the oldest once it is full.
    std::vector<double> m_values;
    int m_first = 0;
    qint64 m_appended = 0;
    Plot *m_plot = nullptr;
    // The plot's white ground and grid, at the screen's pixel ratio.
    QPixmap m_grid;
    // The line, drawn a segment at a time; see drawNewSegments.
    QImage m_strip;
    qint64 m_stripFirst = 0;
    qint64 m_stripDrawn = 0;
};
