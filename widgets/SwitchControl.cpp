/*
 * A left click or setToggle() changes m_checked at once and starts the timer, whose ticks move m_x
 * towards the matching side. paintEvent() takes the track colour from m_checked and the knob's
 * place from m_x, so the colour switches immediately while the knob is still sliding.
 */
#include "SwitchControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {
const QColor kTrackOn(254, 187, 36);
const QColor kTrackOff(70, 74, 92);
constexpr int kStepMs = 10;
}

SwitchControl::SwitchControl(QWidget *parent)
    : QWidget(parent)
{
    m_x = m_margin;
    m_y = m_margin;
    setCursor(Qt::PointingHandCursor);
    m_timer = new QTimer(this);
    connect(m_timer, SIGNAL(timeout()), this, SLOT(onTimeout()));
}

void SwitchControl::setToggle(bool checked)
{
    // Emits no toggled(), so a state set from code does not come back as a user's click.
    m_checked = checked;
    m_timer->start(kStepMs);
}

bool SwitchControl::isToggled() const { return m_checked; }

QSize SwitchControl::sizeHint() const { return minimumSizeHint(); }

QSize SwitchControl::minimumSizeHint() const
{
    // With a height of 24 and a margin of 4 this is 56 x 32.
    return QSize(2 * (m_height + m_margin), m_height + 2 * m_margin);
}

void SwitchControl::onToggled(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    update();
}

void SwitchControl::onTimeout()
{
    if (m_checked) {
        // At a width of 56 the limit is 28, so the knob stops at 29.
        if (m_x > width() - m_margin - m_height)
            m_timer->stop();
        else
            m_x += 1;
    } else {
        // On the way back it reaches the margin, 4, and then rests one pixel inside it, at 5.
        if (m_x <= m_margin) {
            m_x += 1;
            m_timer->stop();
        } else {
            m_x -= 1;
        }
    }
    update();
}

void SwitchControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(1.0);

    QPainterPath track;
    track.addRoundedRect(QRectF(m_margin, m_margin, width() - 2 * m_margin, height() - 2 * m_margin),
                         m_radius, m_radius);
    painter.setBrush(m_checked ? kTrackOn : kTrackOff);
    painter.drawPath(track.simplified());

    // A widget 32 high gets a knob of 20, two pixels inside the track at top and bottom.
    const qreal knob = height() - 2 * m_margin - 4;
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(QRectF(m_x + 2, m_y + 2, knob, knob));
}

void SwitchControl::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    // Accepting the press makes this widget receive the release that toggles it; other buttons are
    // passed on to the parent.
    if (event->buttons() & Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void SwitchControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    if (event->type() == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton) {
        event->accept();
        m_checked = !m_checked;
        m_timer->start(kStepMs);
        emit toggled(m_checked);
    } else {
        event->ignore();
    }
}

void SwitchControl::resizeEvent(QResizeEvent *event) { QWidget::resizeEvent(event); }
