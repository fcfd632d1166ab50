/*
 * Works out the wheel's layout from the widget size and answers hit tests, colour values and
 * marker positions from it. hueAt and hueMarkerCentre undo each other up to rounding, as do
 * saturationValueAt and saturationValueMarkerCentre, so a change to one of a pair needs its match
 * in the other. For a 300 by 200 widget the side is 200, the offset (50, 0), the ring 20 wide, the
 * inner radius 80, and squareRect starts at (93, 43) with side 113.
 */
#include "ColorWheelGeometry.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kRingShare = 0.1;
constexpr qreal kSqrt2 = 1.4142135623730951;
}

// Each initialiser uses members set before it, so their order in the class matters. A default
// QSize is -1 by -1 and becomes 0 by 0 here.
ColorWheelGeometry::ColorWheelGeometry(const QSize &size)
    : m_size(size.expandedTo(QSize(0, 0)))
    , m_side(std::min(m_size.width(), m_size.height()))
    , m_ringWidth(int(m_side * kRingShare))
    , m_offset((m_size.width() - m_side) / 2, (m_size.height() - m_side) / 2)
{
}

QPointF ColorWheelGeometry::centre() const { return QPointF(m_offset) + QPointF(m_side, m_side) / 2.0; }

qreal ColorWheelGeometry::outerRadius() const { return m_side / 2.0; }

qreal ColorWheelGeometry::innerRadius() const { return outerRadius() - m_ringWidth; }

// The square's diagonal is the inner circle's diameter, so its side is 2r / sqrt(2) = r * sqrt(2).
qreal ColorWheelGeometry::squareSide() const { return std::max<qreal>(0.0, innerRadius() * kSqrt2); }

QPointF ColorWheelGeometry::squareCorner() const
{
    const qreal inset = m_side / 2.0 - squareSide() / 2.0;
    return QPointF(m_offset) + QPointF(inset, inset);
}

QRect ColorWheelGeometry::squareRect() const
{
    const QPointF corner = squareCorner();
    const int side = int(squareSide());
    return QRect(int(corner.x()), int(corner.y()), side, side);
}

bool ColorWheelGeometry::ringContains(const QPoint &point) const
{
    const QPointF d = QPointF(point) + QPointF(0.5, 0.5) - centre();
    const qreal distance = std::hypot(d.x(), d.y());
    return m_ringWidth > 0 && distance >= innerRadius() && distance <= outerRadius();
}

bool ColorWheelGeometry::squareContains(const QPoint &point) const { return squareRect().contains(point); }

std::optional<int> ColorWheelGeometry::hueAt(const QPoint &point) const
{
    const QPointF d = QPointF(point) + QPointF(0.5, 0.5) - centre();
    // Happens only with an odd side, where the centre is the middle of a pixel.
    if (d.isNull())
        return std::nullopt;
    // Screen y grows downwards; hues grow counter-clockwise.
    qreal degrees = qRadiansToDegrees(std::atan2(-d.y(), d.x()));
    if (degrees < 0)
        degrees += 360.0;
    // 359.6 rounds to 360, which is hue 0 again.
    return qRound(degrees) % 360;
}

QPoint ColorWheelGeometry::clampToSquare(const QPoint &point) const
{
    const QRect square = squareRect();
    // An empty QRect has right() below left(), bounds that std::clamp does not accept.
    if (square.isEmpty())
        return square.topLeft();
    return QPoint(std::clamp(point.x(), square.left(), square.right()),
                  std::clamp(point.y(), square.top(), square.bottom()));
}

QPointF ColorWheelGeometry::saturationValueAt(const QPoint &point) const
{
    const qreal side = squareSide();
    if (side <= 0)
        return QPointF();
    const QPoint inside = clampToSquare(point);
    const QRect square = squareRect();
    // With a side of 113.1 the last pixel gives 112 / 113.1, about 0.99.
    return QPointF((inside.x() - square.left()) / side, (inside.y() - square.top()) / side);
}

QPointF ColorWheelGeometry::hueMarkerCentre(int hue) const
{
    const qreal radius = outerRadius() - m_ringWidth / 2.0;
    const qreal angle = qDegreesToRadians(qreal(hue));
    // The sine is negated because screen y grows downwards: hue 90 lies above the centre.
    return centre() + QPointF(radius * std::cos(angle), -radius * std::sin(angle));
}

QPointF ColorWheelGeometry::saturationValueMarkerCentre(qreal saturation, qreal value) const
{
    const QRect square = squareRect();
    return QPointF(square.left() + saturation * squareSide(), square.top() + value * squareSide());
}
