/*
 * Keeps seven on/off cells beside their fixed outlines in two lists that share the cell index.
 * Clicks and setActionText write the cells, while painting and actionText read them, and each
 * write asks for a repaint. No signal tells of a change, so the owner has to fetch the result with
 * actionText.
 */
#include "DKSSetWgt.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kLit(244, 167, 33);

} // namespace

DKSSetWgt::DKSSetWgt(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(360, 40);
    for (int k = 0; k < kCells; ++k) {
        // Centres run from 30 to 330 in steps of 50, which puts the circles (even cells) 100 px
        // apart.
        const int x = 30 + 50 * k;
        QPainterPath path;
        if (k % 2 == 0)
            path.addEllipse(QPointF(x, 20), 12, 12);
        else
            path.addRoundedRect(QRectF(x - 12, 8, 24, 24), 8, 8);
        shapes.append(path);
        cells.append(0);
    }
}

QString DKSSetWgt::actionText() const
{
    QString text;
    for (int cell : cells)
        text += QString::number(cell);
    return text;
}

// Any non-zero digit is on for the keyboard; it is kept as 1, so what is lit
// is what the keyboard does.
void DKSSetWgt::setActionText(const QString &text)
{
    // Loops over the cells, not the text, so all seven are overwritten: "1x5" becomes 1010000.
    for (int k = 0; k < kCells; ++k) {
        const QChar c = k < text.size() ? text.at(k) : QLatin1Char('0');
        cells[k] = c.isDigit() && c.digitValue() != 0 ? 1 : 0;
    }
    update();
}

void DKSSetWgt::mousePressEvent(QMouseEvent *event)
{
    for (int k = 0; k < kCells; ++k) {
        // The hit area is the 24 px square around a shape, so a circle's corners count too. Cells
        // stand 50 px apart and their squares never overlap, hence the break at the first match.
        if (shapes.at(k).boundingRect().contains(event->pos())) {
            cells[k] = cells.at(k) == 0 ? 1 : 0;
            update();
            break;
        }
    }
    QWidget::mousePressEvent(event);
}

void DKSSetWgt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < kCells; ++k) {
        // The bar to the next cell is drawn before either of the shapes it joins, so both cover
        // its ends. The last cell has no neighbour to join.
        if (k < kCells - 1) {
            const QColor colour = isLit(k) && isLit(k + 1) ? kLit : QColor(Qt::gray);
            painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawLine(shapes.at(k).boundingRect().center(), shapes.at(k + 1).boundingRect().center());
        }
        painter.setPen(Qt::NoPen);
        painter.fillPath(shapes.at(k), isLit(k) ? kLit : QColor(Qt::gray));
    }
}
