#include "PressColumn.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
const QColor kColumnColour(238, 238, 242);
const QColor kFillColour(249, 189, 16);
const QColor kReachedFillColour(108, 226, 108);
// Rows within this distance of the column's ends lie beside its corners.
constexpr int kCornerRows = int(PressColumn::kCornerRadius) + 1;
}

PressColumn::PressColumn(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pressColumn"));
    setFixedWidth(kWidth);
}

void PressColumn::setFill(int rows, bool reached)
{
    rows = std::clamp(rows, 0, height());
    if (rows == m_fillRows && reached == m_reached)
        return;
    // A new depth repaints only the rows between the old edge and the new
    // one, a new colour the whole fill. The edge is straight: rows the last
    // repaint sent to the X server are not painted again while the key moves
    // on, and Qt waits for the server before it paints such rows (a round trip
    // and two thread wake-ups, with every sample).
    const int top = reached != m_reached ? 0 : std::min(rows, m_fillRows);
    const int bottom = std::max(rows, m_fillRows);
    m_fillRows = rows;
    m_reached = reached;
    update(QRect(0, top, width(), bottom - top));
}

void PressColumn::resizeEvent(QResizeEvent *event)
{
    m_fillRows = std::min(m_fillRows, height());
    QWidget::resizeEvent(event);
}

// The fill is the column's own rounded shape down to the depth.
void PressColumn::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    paintRows(painter, rect(), kColumnColour, event->rect());
    if (m_fillRows > 0)
        paintRows(painter, QRect(0, 0, width(), m_fillRows), m_reached ? kReachedFillColour : kFillColour,
                  event->rect());
}

void PressColumn::paintRows(QPainter &painter, const QRect &rows, const QColor &colour, const QRect &dirty)
{
    const QRect part = rows & dirty;
    if (part.isEmpty())
        return;
    // Rows clear of the corners are plain colour: filled as such, the
    // outline is not traced down the whole column for a strip of rows. At a
    // scale such as 125 % a row's edge falls inside a pixel, and only the
    // outline gives that pixel its share.
    const QRect plain = rect().adjusted(0, kCornerRows, 0, -kCornerRows);
    const qreal ratio = devicePixelRatioF();
    if (plain.contains(part) && ratio == std::round(ratio)) {
        painter.fillRect(part, colour);
        return;
    }
    painter.save();
    painter.setClipRect(rows, Qt::IntersectClip);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.restore();
}
