/*
 * startProgress() arms a one-second timer, addCount() updates the dots and arms it again, and
 * stopProgress() ends the cycle and closes the popup. Showing the popup is left to the caller.
 */
#include "GetKeyboardDataProgress.h"

#include "PopupFrame.h"
#include "WidgetsLog.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

GetKeyboardDataProgress *GetKeyboardDataProgress::instance()
{
    static GetKeyboardDataProgress *popup = new GetKeyboardDataProgress;
    return popup;
}

GetKeyboardDataProgress::GetKeyboardDataProgress()
{
    qCDebug(lcWidgets) << "GetKeyboardDataProgress初始化...";
    auto *frame = new PopupFrame(this);
    m_label = new QLabel(tr("键盘数据读取中"), frame);
    m_label->setAlignment(Qt::AlignCenter);
    frame->addContent(m_label);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &GetKeyboardDataProgress::addCount);
}

void GetKeyboardDataProgress::startProgress()
{
    // A running timer is not restarted, so repeated calls reset the dots without delaying the next
    // tick.
    if (!m_timer->isActive())
        m_timer->start();
    m_count = 0;
}

void GetKeyboardDataProgress::stopProgress()
{
    m_timer->stop();
    close();
}

void GetKeyboardDataProgress::addCount()
{
    ++m_count;
    // Counts 1, 2 and 3 show as many dots, 4 shows none, and 5 starts again with one.
    m_label->setText(tr("键盘数据读取中") + QString(m_count % 4, QLatin1Char('.')));
    m_timer->start();
}

void GetKeyboardDataProgress::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        m_label->setText(tr("键盘数据读取中"));
    QWidget::changeEvent(event);
}
