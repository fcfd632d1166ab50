#pragma once

#include <QList>
#include <QPainterPath>
#include <QWidget>

// One bound key's actions along the travel of a DKS binding: seven cells,
// circles under the four trigger points and rounded squares between them,
// each switched on or off by a click. Lit neighbours are joined by a bar.
class DKSSetWgt : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCells = 7;

    explicit DKSSetWgt(QWidget *parent = nullptr);

    // The cells as a string of "0" and "1", cell 0 first.
    QString actionText() const;
    // A non-zero digit lights its cell, as the keyboard reads it; anything
    // else and missing characters are off, characters after the seventh are
    // ignored.
    void setActionText(const QString &text);

    bool isLit(int cell) const { return cells.at(cell) != 0; }
    const QPainterPath &shape(int cell) const { return shapes.at(cell); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QPainterPath> shapes;
    QList<int> cells;
};
