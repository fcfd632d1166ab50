#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// Holds one widget and draws a soft shadow around it, the look of a drop-
// shadow effect with offset 0. The shadow is blurred once per size and then
// only drawn: an effect on the widget itself would render and blur it again
// at each of its repaints, which live views make many times a second.
class ShadowFrame : public QWidget
{
    Q_OBJECT

public:
    // The frame is the widget's size plus the blur radius on every side.
    ShadowFrame(QWidget *content, int blurRadius, const QColor &color, qreal cornerRadius,
                QWidget *parent = nullptr);

    // The colour behind the frame, where it is known and plain: the frame
    // paints it under its shadow and covers its whole rectangle, so what
    // lies behind is not painted again with every repaint of the content.
    void setBackdrop(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
    int m_blurRadius;
    QColor m_color;
    qreal m_cornerRadius;
    QColor m_backdrop;
    QImage m_shadow;
};
