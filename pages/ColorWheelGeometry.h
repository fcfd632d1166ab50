#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <optional>

// Where the hue ring and the saturation/value square of a colour wheel lie in
// a widget of a given size, and what a point on them stands for. The wheel
// fills the largest square that fits, centred; the square is inscribed in the
// ring's inner circle. Points are widget pixels as mouse events give them;
// hit tests and angles use the pixel's centre.
class ColorWheelGeometry
{
public:
    explicit ColorWheelGeometry(const QSize &size = QSize());

    QSize size() const { return m_size; }
    int side() const { return m_side; }
    int ringWidth() const { return m_ringWidth; }
    QPoint offset() const { return m_offset; }
    QPointF centre() const;
    qreal outerRadius() const;
    qreal innerRadius() const;
    // Side and top-left corner of the square, unrounded and in whole pixels.
    qreal squareSide() const;
    QPointF squareCorner() const;
    QRect squareRect() const;

    bool ringContains(const QPoint &point) const;
    bool squareContains(const QPoint &point) const;

    // Hue 0..359 at the pixel's angle about the centre, counter-clockwise
    // from 3 o'clock, rounded to the nearest degree; none at the centre.
    std::optional<int> hueAt(const QPoint &point) const;
    // Saturation (x) and value (y) from 0 at the square's left and top
    // edges; below 1 on its right and bottom pixels. Points off the square
    // count as the nearest square pixel.
    QPointF saturationValueAt(const QPoint &point) const;
    QPoint clampToSquare(const QPoint &point) const;

    // Marker centres: on the ring's middle line at the hue's angle, and in
    // the square at the saturation and value (0..1).
    QPointF hueMarkerCentre(int hue) const;
    QPointF saturationValueMarkerCentre(qreal saturation, qreal value) const;

private:
    QSize m_size;
    int m_side = 0;
    int m_ringWidth = 0;
    QPoint m_offset;
};
