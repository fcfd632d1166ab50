#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

// A soft shadow around a widget, the look of a drop-shadow effect with
// offset 0, drawn by a sibling just under the widget from a picture blurred
// once per size. It follows the widget's place, size and visibility and
// takes no room in its layout. An effect on the widget itself would render
// and blur the widget again at each of its repaints (a hovered button, a
// new list entry).
class DropShadow : public QWidget
{
    Q_OBJECT

public:
    // `target` must have a parent: the shadow is drawn in it.
    DropShadow(QWidget *target, int blurRadius, const QColor &color, qreal cornerRadius);

    // The shadow of a rounded rectangle of `contentSize` (white inside), with
    // `blurRadius` of room on every side, at the given pixel ratio.
    static QImage picture(const QSize &contentSize, int blurRadius, const QColor &color, qreal cornerRadius,
                          qreal ratio);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    QPointer<QWidget> m_target;
    int m_blurRadius;
    QColor m_color;
    qreal m_cornerRadius;
    QImage m_picture;
};
