#pragma once

#include "ColorWheelGeometry.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

// Colour picker: a hue ring around a saturation/value square. A drag keeps
// to the part it started in, wherever the pointer goes; every change of the
// current colour is reported with colorChanged.
class ColorWheel : public QWidget
{
    Q_OBJECT

public:
    explicit ColorWheel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void colorChanged(const QColor &color);

public slots:
    void setColor(const QColor &color);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void hueChanged(int hue);
    void svChanged(const QColor &newcolor);

private:
    enum class DragMode {
        None,
        Ring,
        Square
    };

    void renderHueRing();
    void renderSvSquare(int hue);
    void dragTo(const QPoint &point);
    QColor colorAtSquarePoint(const QPoint &point) const;

    ColorWheelGeometry m_geometry;
    QPixmap m_ring;
    QImage m_square;
    int m_squareHue = -1;
    // The hue the square is to show.
    int m_squareHueShown = 0;
    QColor m_color;
    bool m_buttonHeld = false;
    DragMode m_mode = DragMode::None;
};
