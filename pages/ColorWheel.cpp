/*
 * Turns mouse drags and setColor calls into one current colour, held in HSV, and paints the wheel
 * that shows it. A press picks the ring or the square, and dragTo then passes each move to
 * hueChanged or svChanged, which store the colour and, while the wheel is visible, repaint and
 * emit. Ring and square are cached images: the ring depends on size and pixel ratio, the square on
 * the hue alone, so paintEvent renders only what is out of date.
 */
#include "ColorWheel.h"

#include "PagesLog.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace {
constexpr int kMinimumSide = 128;
constexpr int kSquareSteps = 255;
constexpr int kMarkerRadius = 5;
constexpr int kMarkerPen = 3;

// Dark markers where the ring is light (yellow to cyan), light ones elsewhere.
QColor hueMarkerColor(int hue) { return hue >= 21 && hue <= 199 ? Qt::black : Qt::white; }

// Light markers on dark or saturated ground, dark ones on pale ground.
QColor svMarkerColor(const QColor &color)
{
    // A grey of value 200 gets a black marker; the same grey at value 40 gets a white one.
    return color.hsvSaturation() > 30 || color.value() < 50 ? Qt::white : Qt::black;
}
}

ColorWheel::ColorWheel(QWidget *parent)
    : QWidget(parent)
    , m_geometry(size())
    , m_color(QColor(Qt::red).toHsv())
{
    renderHueRing();
    // Going through setColor replaces the red in m_color and also sets the hue the square is to
    // show, here 240.
    setColor(QColor(0, 0, 255).darker(400));
}

QSize ColorWheel::sizeHint() const { return QSize(height(), height()); }

QSize ColorWheel::minimumSizeHint() const { return QSize(kMinimumSide, kMinimumSide); }

void ColorWheel::setColor(const QColor &color)
{
    if (!color.isValid()) {
        qCWarning(lcPages) << "ColorWheel: ignored an invalid colour";
        return;
    }
    if (color == m_color)
        return;
    // Hue and saturation/value are applied in turn. While the wheel is visible each step emits
    // too, so one call can give up to three signals, the first with the new hue but the old
    // saturation and value; while hidden only the last one is sent.
    if (color.hsvHue() != m_color.hsvHue())
        hueChanged(color.hsvHue());
    if (color.hsvSaturation() != m_color.hsvSaturation() || color.value() != m_color.value())
        svChanged(color);
    update();
    emit colorChanged(color);
}

void ColorWheel::hueChanged(int hue)
{
    // Greys carry hue -1: they keep the hue the wheel shows.
    if (hue < 0 || hue > 359)
        return;
    m_color = QColor::fromHsv(hue, m_color.hsvSaturation(), m_color.value(), 255);
    // Must be set before repaint(), which paints at once and renders the square for this hue.
    m_squareHueShown = hue;
    if (isVisible()) {
        repaint();
        emit colorChanged(m_color);
    }
}

// Takes only saturation and value from the argument; the hue stays, so picking black or a grey
// leaves the ring marker in place.
void ColorWheel::svChanged(const QColor &newcolor)
{
    m_color = QColor::fromHsv(m_color.hsvHue(), newcolor.hsvSaturation(), newcolor.value(), 255);
    if (isVisible()) {
        repaint();
        emit colorChanged(m_color);
    }
}

void ColorWheel::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->pos();
    if (m_geometry.ringContains(point)) {
        m_mode = DragMode::Ring;
        dragTo(point);
    } else if (m_geometry.squareContains(point)) {
        m_mode = DragMode::Square;
        dragTo(point);
    }
    // A press elsewhere still holds the button: its drag changes nothing.
    m_buttonHeld = true;
}

void ColorWheel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_buttonHeld)
        dragTo(event->pos());
}

void ColorWheel::mouseReleaseEvent(QMouseEvent *)
{
    m_buttonHeld = false;
    m_mode = DragMode::None;
}

void ColorWheel::dragTo(const QPoint &point)
{
    switch (m_mode) {
    case DragMode::Ring:
        // Off the ring the pointer's angle still counts.
        if (const std::optional<int> hue = m_geometry.hueAt(point))
            hueChanged(*hue);
        break;
    case DragMode::Square: svChanged(colorAtSquarePoint(point)); break;
    case DragMode::None: break;
    }
}

QColor ColorWheel::colorAtSquarePoint(const QPoint &point) const
{
    const QPointF sv = m_geometry.saturationValueAt(point);
    return QColor::fromHsvF(m_color.hsvHueF(), sv.x(), sv.y(), 1.0);
}

void ColorWheel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The square image needs no new rendering here, as paintEvent scales it to the new rectangle.
    m_geometry = ColorWheelGeometry(size());
    renderHueRing();
    update();
}

void ColorWheel::renderHueRing()
{
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels but painted in widget coordinates: a 200 by 200 widget at ratio 2
    // gets a 400 by 400 image.
    QImage image(m_geometry.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    if (m_geometry.ringWidth() > 0) {
        // The gradient runs counter-clockwise from 3 o'clock with 60 degrees between stops, so
        // green, stop 2, lies at 2/6 of the circle, the angle that hueAt reads as 120.
        QConicalGradient gradient(0, 0, 0);
        const QColor stops[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta};
        for (int i = 0; i < 6; ++i)
            gradient.setColorAt(i / 6.0, stops[i]);
        gradient.setColorAt(1.0, Qt::red);

        QPainterPath ring;
        // With odd-even filling the inner circle cuts a hole, leaving the middle transparent for
        // the square.
        ring.setFillRule(Qt::OddEvenFill);
        ring.addEllipse(QPointF(), m_geometry.outerRadius(), m_geometry.outerRadius());
        ring.addEllipse(QPointF(), m_geometry.innerRadius(), m_geometry.innerRadius());

        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(m_geometry.centre());
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawPath(ring);
    }
    m_ring = QPixmap::fromImage(image);
}

void ColorWheel::renderSvSquare(int hue)
{
    if (hue == m_squareHue && !m_square.isNull())
        return;
    // Saturation grows to the right, value downwards.
    QImage square(kSquareSteps, kSquareSteps, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kSquareSteps; ++y) {
        auto *line = reinterpret_cast<QRgb *>(square.scanLine(y));
        for (int x = 0; x < kSquareSteps; ++x)
            line[x] = QColor::fromHsv(hue, x, y).rgb();
    }
    m_square = square;
    m_squareHue = hue;
}

void ColorWheel::paintEvent(QPaintEvent *)
{
    // The pixel ratio can change without a resize, for example when the window moves to another
    // screen.
    if (!qFuzzyCompare(m_ring.devicePixelRatioF(), devicePixelRatioF()))
        renderHueRing();
    // Rendered when painted: hues set before (several while the page is
    // built) cost nothing.
    renderSvSquare(m_squareHueShown);

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // Style sheets decorate the background; the wheel goes on top.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    painter.drawPixmap(0, 0, m_ring);
    painter.drawImage(QRectF(m_geometry.squareRect()), m_square);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(hueMarkerColor(m_color.hsvHue()), kMarkerPen));
    painter.drawEllipse(m_geometry.hueMarkerCentre(m_color.hsvHue()), kMarkerRadius, kMarkerRadius);

    painter.setPen(QPen(svMarkerColor(m_color), kMarkerPen));
    painter.drawEllipse(m_geometry.saturationValueMarkerCentre(m_color.hsvSaturationF(), m_color.valueF()),
                        kMarkerRadius, kMarkerRadius);
}
