#include "PressColumn.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
const QColor kColumnColour(238, 238, 242);
const QColor kFillColour(249, 189, 16);
const QColor kReachedFillColour(108, 226, 108);
// The fill's lower corners reach this far up from its edge, a row more for
// the antialiasing at scales such as 125 %.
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
    // A new colour repaints the whole fill; a new depth the rows between the
    // two edges, the corners above the upper one and a row below the lower.
    const int top = reached != m_reached ? 0 : std::min(rows, m_fillRows) - kCornerRows;
    const int bottom = std::max(rows, m_fillRows) + 1;
    m_fillRows = rows;
    m_reached = reached;
    update(QRect(0, top, width(), bottom - top) & rect());
}

void PressColumn::resizeEvent(QResizeEvent *event)
{
    m_fillRows = std::min(m_fillRows, height());
    QWidget::resizeEvent(event);
}

void PressColumn::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    paintRounded(painter, rect(), kColumnColour, event->rect());
    if (m_fillRows > 0)
        paintRounded(painter, QRect(0, 0, width(), m_fillRows), m_reached ? kReachedFillColour : kFillColour,
                     event->rect());
}

void PressColumn::paintRounded(QPainter &painter, const QRect &area, const QColor &colour, const QRect &dirty)
{
    const QRect part = area & dirty;
    if (part.isEmpty())
        return;
    // Rows clear of the corners are plain colour: filled as such, the
    // outline is not traced down the whole column for a strip of rows. At a
    // scale such as 125 % a row's edge falls inside a pixel, and only the
    // outline gives that pixel its share.
    const QRect plain = area.adjusted(0, kCornerRows, 0, -kCornerRows);
    const qreal ratio = devicePixelRatioF();
    if (plain.contains(part) && ratio == std::round(ratio)) {
        painter.fillRect(part, colour);
        return;
    }
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(area), kCornerRadius, kCornerRadius);
}
