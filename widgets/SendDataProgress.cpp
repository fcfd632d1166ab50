#include "SendDataProgress.h"

#include "PopupFrame.h"
#include "WidgetsLog.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {
constexpr int kDone = 100;
constexpr int kCloseDelayMs = 300;
// Long enough to read a message that ends the send.
constexpr int kMessageMs = 2500;
constexpr int kSendTimeoutMs = 30000;
}

SendDataProgress *SendDataProgress::instance()
{
    static SendDataProgress *popup = new SendDataProgress;
    return popup;
}

SendDataProgress::SendDataProgress()
{
    auto *frame = new PopupFrame(this);
    m_bar = new QProgressBar(frame);
    m_bar->setFixedHeight(20);
    m_bar->setRange(0, kDone);
    m_bar->setAlignment(Qt::AlignCenter);
    m_bar->setStyleSheet(
        QStringLiteral("QProgressBar {border-radius: 10px;background-color: #fada91;}"
                       "QProgressBar::chunk {border-radius: 10px;background-color: #febb24;}"));
    m_label = new QLabel(frame);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    frame->addContent(m_bar);
    frame->addContent(m_label);

    m_closeTimer = new QTimer(this);
    m_closeTimer->setObjectName(QStringLiteral("closeTimer"));
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, &SendDataProgress::closeProgress);

    m_sendTimeout = new QTimer(this);
    m_sendTimeout->setObjectName(QStringLiteral("sendTimeoutTimer"));
    m_sendTimeout->setSingleShot(true);
    m_sendTimeout->setInterval(kSendTimeoutMs);
    connect(m_sendTimeout, &QTimer::timeout, this, &SendDataProgress::sendTimeoutSlot);
}

void SendDataProgress::setValue(int value)
{
    if (value == kDone) {
        if (!m_closeTimer->isActive())
            m_closeTimer->start(kCloseDelayMs);
        m_sendTimeout->stop();
    } else {
        m_closeTimer->stop();
        if (isVisible())
            armSendTimeout();
    }
    // Painted with the next update, not at once: a profile is applied on
    // this thread in one go, and an immediate repaint would render the
    // popup's shadow and the keyboard under it again at every step.
    m_bar->setUpdatesEnabled(false);
    m_bar->setValue(value);
    m_bar->setUpdatesEnabled(true);
}

void SendDataProgress::setText(const QString &text) { m_label->setText(text); }

int SendDataProgress::value() const { return m_bar->value(); }

QString SendDataProgress::text() const { return m_label->text(); }

void SendDataProgress::closeProgress()
{
    qCDebug(lcWidgets) << "关闭进度条定时器触发";
    close();
}

void SendDataProgress::sendTimeoutSlot() { finishWithMessage(tr("配置下发超时，请稍后重试！")); }

void SendDataProgress::finishWithMessage(const QString &text)
{
    m_sendTimeout->stop();
    m_label->setText(text);
    m_closeTimer->start(kMessageMs);
}

void SendDataProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_bar->value() < kDone)
        armSendTimeout();
}

void SendDataProgress::hideEvent(QHideEvent *event)
{
    m_sendTimeout->stop();
    QWidget::hideEvent(event);
}

// A send that stalls must end with a message rather than a popup that never
// goes away; every step of progress gives it another full period.
void SendDataProgress::armSendTimeout() { m_sendTimeout->start(); }
