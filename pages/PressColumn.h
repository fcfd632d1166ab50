#pragma once

#include <QWidget>

class QPainter;

// The key-depth gauge's column: grey with rounded corners, filled from the
// top to the key's depth, yellow, green once the keyboard counts the key as
// pressed. It keeps its size while the depth changes 60 times a second: a new
// depth repaints the rows between the old and the new one.
class PressColumn : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 40;
    static constexpr qreal kCornerRadius = 4;

    explicit PressColumn(QWidget *parent = nullptr);

    // Rows filled from the top, clamped to the column's height.
    void setFill(int rows, bool reached);
    int fillRows() const { return m_fillRows; }
    bool reached() const { return m_reached; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The column's shape within `rows`, as far as it lies in `dirty`.
    void paintRows(QPainter &painter, const QRect &rows, const QColor &colour, const QRect &dirty);

    int m_fillRows = 0;
    bool m_reached = false;
};
