#pragma once

#include <QPixmap>
#include <QtCharts/QChartView>

// A chart view for a chart that changes many times a second. What lies
// behind its viewport (its own frame and whatever its parents paint there,
// such as a shadow) is kept as a picture, taken whenever the viewport is
// painted whole, and copied under the chart at the viewport's other paints;
// the viewport counts as opaque, so a new sample repaints the viewport
// alone, not the frame and the parents beneath it as well.
class LiveChartView : public QtCharts::QChartView
{
    Q_OBJECT

public:
    explicit LiveChartView(QtCharts::QChart *chart, QWidget *parent = nullptr);

protected:
    bool viewportEvent(QEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    // On a screen whose scale puts the viewport between device pixels, a
    // picture would not line up with what the parents paint: the viewport
    // is then painted as any other, over its parents.
    void followScale();
    // The viewport's rectangle as this view and its parents paint it, down
    // to the first that paints all of its own rectangle.
    QPixmap paintedBehind() const;

    QPixmap m_behind;
    bool m_drawBehind = false;
};
