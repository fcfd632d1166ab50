#include "RollingLineChart.h"

#include "GlobalState.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

namespace {

const QColor kBorder(226, 228, 231);
const QColor kGround(239, 239, 239);
const QColor kCard(Qt::white);
const QColor kGridLine(226, 226, 226);
const QColor kTitle(64, 64, 68);
const QColor kLine(32, 159, 223);
constexpr qreal kBorderRadius = 8;
constexpr qreal kCardRadius = 5;
constexpr qreal kLineWidth = 2;
constexpr int kTitlePt = 10;
constexpr int kGridSections = 4;
// The line's strip is this many plots wide, with room for a cap at each end.
constexpr int kStripScreens = 2;
constexpr int kStripPad = 2;
// The card inside the border, and the plot inside the chart: room for the
// title above and an even frame of white around the grid.
const QMarginsF kCardMargins(10, 10, 8, 8);
const QMarginsF kPlotMargins(69, 66, 49, 59);
// The title is centred over all but the first pixel column.
const QMarginsF kTitleMargins(1, 31, 0, 0);

} // namespace

// The plot: white ground, grid and line. Opaque, so that a new value
// repaints it alone.
class RollingLineChart::Plot : public QWidget
{
public:
    explicit Plot(RollingLineChart *chart)
        : QWidget(chart)
        , m_chart(chart)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.translate(-pos());
        m_chart->paintPlot(painter, m_chart->plotArea());
    }

private:
    RollingLineChart *m_chart;
};

RollingLineChart::RollingLineChart(int capacity, double maxValue, QWidget *parent)
    : QWidget(parent)
    , m_capacity(std::max(1, capacity))
    , m_maxValue(maxValue > 0 ? maxValue : 1)
    , m_plot(new Plot(this))
{
    m_values.reserve(size_t(m_capacity));
}

RollingLineChart::~RollingLineChart() = default;

void RollingLineChart::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    update();
}

void RollingLineChart::append(double value)
{
    if (count() < m_capacity) {
        m_values.push_back(value);
    } else {
        m_values[size_t(m_first)] = value;
        m_first = (m_first + 1) % m_capacity;
    }
    ++m_appended;
    m_plot->update();
}

QPointF RollingLineChart::point(int i) const
{
    if (i < 0 || i >= count())
        return {};
    return {qreal(m_capacity - count() + i + 1), m_values[size_t((m_first + i) % m_capacity)]};
}

QRectF RollingLineChart::plotArea() const { return QRectF(rect()).marginsRemoved(kPlotMargins); }

void RollingLineChart::resizeEvent(QResizeEvent *event)
{
    // A pixel of white around the grid, so its lines are drawn whole.
    m_plot->setGeometry(plotArea().toAlignedRect().adjusted(-1, -1, 1, 1));
    m_grid = QPixmap();
    m_strip = QImage();
    QWidget::resizeEvent(event);
}

void RollingLineChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kBorder, 1));
    painter.setBrush(kGround);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBorderRadius, kBorderRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kCard);
    painter.drawRoundedRect(QRectF(rect()).marginsRemoved(kCardMargins), kCardRadius, kCardRadius);
    painter.setPen(kTitle);
    painter.setFont(QFont(programFontFamily(), kTitlePt));
    painter.drawText(QRectF(rect()).marginsRemoved(kTitleMargins), Qt::AlignHCenter | Qt::AlignTop, m_title);
}

void RollingLineChart::paintPlot(QPainter &painter, const QRectF &area)
{
    const QRect plotRect = m_plot->geometry();
    const qreal ratio = m_plot->devicePixelRatioF();
    if (m_grid.isNull() || !qFuzzyCompare(m_grid.devicePixelRatio(), ratio)) {
        m_grid = QPixmap(plotRect.size() * ratio);
        m_grid.setDevicePixelRatio(ratio);
        m_grid.fill(kCard);
        QPainter grid(&m_grid);
        grid.setRenderHint(QPainter::Antialiasing);
        grid.translate(-plotRect.topLeft());
        grid.setPen(QPen(kGridLine, 1));
        for (int i = 0; i <= kGridSections; ++i) {
            const qreal x = area.left() + area.width() * i / kGridSections;
            const qreal y = area.top() + area.height() * i / kGridSections;
            grid.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
            grid.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        }
    }
    painter.drawPixmap(plotRect.topLeft(), m_grid);

    drawNewSegments(area, plotRect, ratio);
    // Each value moves left by a step at every new one: the strip of the
    // line moves with it, rounded to whole pixels.
    const qreal step = area.width() / m_capacity;
    const qreal left = area.left() + (m_capacity - m_appended + 1 + m_stripFirst) * step - kStripPad;
    painter.setClipRect(area);
    painter.drawImage(QPointF(left, plotRect.top()), m_strip);
}

// The strip holds the line from the sample m_stripFirst on, each sample a
// step to the right of the one before; a new value draws only its segment.
// When it is full, it starts again from the oldest value kept.
void RollingLineChart::drawNewSegments(const QRectF &area, const QRect &plotRect, qreal ratio)
{
    const qreal step = area.width() / m_capacity;
    const qint64 oldest = m_appended - count();
    const qint64 newest = m_appended - 1;
    const bool full = newest - m_stripFirst >= kStripScreens * m_capacity;
    if (m_strip.isNull() || !qFuzzyCompare(m_strip.devicePixelRatio(), ratio) || full) {
        const int width = qCeil(kStripScreens * m_capacity * step) + 2 * kStripPad;
        m_strip = QImage(QSize(width, plotRect.height()) * ratio, QImage::Format_ARGB32_Premultiplied);
        m_strip.setDevicePixelRatio(ratio);
        m_strip.fill(Qt::transparent);
        m_stripFirst = oldest;
        m_stripDrawn = oldest;
    }
    const qint64 from = std::max(m_stripDrawn, oldest) + 1;
    if (from > newest)
        return;
    QPainter painter(&m_strip);
    painter.setRenderHint(QPainter::Antialiasing);
    // Segment by segment, as the line always was: the stroke of one long
    // polyline with its joins costs several times as much.
    painter.setPen(QPen(kLine, kLineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const qreal dy = area.height() / m_maxValue;
    auto at = [&](qint64 sample) {
        const double value = point(int(sample - oldest)).y();
        return QPointF(kStripPad + (sample - m_stripFirst) * step, area.bottom() - plotRect.top() - value * dy);
    };
    for (qint64 sample = from; sample <= newest; ++sample)
        painter.drawLine(at(sample - 1), at(sample));
    m_stripDrawn = newest;
}
