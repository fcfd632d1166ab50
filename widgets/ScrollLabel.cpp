/*
 * updateScroll() measures the text and, if it is wider than the label, starts a timer whose ticks
 * advance m_offset; paintEvent() then draws the text shifted left by that offset. Other content is
 * painted by QLabel. The timer id doubles as the scrolling state, with -1 for no timer.
 */
#include "ScrollLabel.h"

#include "WidgetsLog.h"

#include <QPainter>
#include <QTextDocument>
#include <QTimerEvent>

namespace {
// The text restarts from the right edge this many pixels before its end.
constexpr int kRestartBefore = 20;
}

ScrollLabel::ScrollLabel(QWidget *parent)
    : QLabel(parent)
{
    // Shows keyboard names: never interpret them as markup.
    setTextFormat(Qt::PlainText);
}

ScrollLabel::~ScrollLabel() { stopTimer(); }

void ScrollLabel::setText(const QString &txt)
{
    m_scroll = !Qt::mightBeRichText(txt);
    // Stored before updateScroll(), which measures text().
    QLabel::setText(txt);
    updateScroll();
}

void ScrollLabel::setPixmap(const QPixmap &pix)
{
    m_scroll = false;
    QLabel::setPixmap(pix);
}

void ScrollLabel::setspeed(int sp, int st)
{
    m_step = sp;
    m_interval = st;
    updateScroll();
}

void ScrollLabel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId || !isVisible()) {
        QLabel::timerEvent(event);
        return;
    }
    m_offset += m_step;
    // With a text of 200, a blank of 4, a width of 100 and a step of 10, the offset reaches 190,
    // as 190 + 20 exceeds 204, and becomes -99: the text enters again at x = 99.
    if (m_offset + kRestartBefore > m_blankWidth + m_textWidth)
        m_offset = 1 - width();
    update();
}

void ScrollLabel::paintEvent(QPaintEvent *event)
{
    if (!m_scroll) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    QRect area = rect();
    area.setLeft(area.left() - m_offset);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, m_blank + text());
}

void ScrollLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateScroll();
}

void ScrollLabel::updateScroll()
{
    m_textWidth = fontMetrics().horizontalAdvance(text());
    if (m_scroll && m_textWidth > width()) {
        m_offset = 0;
        m_blank = QStringLiteral(" ");
        m_blankWidth = fontMetrics().horizontalAdvance(m_blank);
        // The old timer must go before its id is overwritten, or it could no longer be killed; a
        // new one also picks up a changed interval.
        stopTimer();
        m_timerId = startTimer(m_interval, Qt::CoarseTimer);
        qCDebug(lcWidgets) << "OK!";
    } else {
        qCDebug(lcWidgets) << "no OK!";
        m_scroll = false;
        stopTimer();
    }
}

void ScrollLabel::stopTimer()
{
    if (m_timerId != -1) {
        killTimer(m_timerId);
        m_timerId = -1;
    }
}
