#include "KeyTestWgt.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

namespace {
constexpr QSize kStripSize(350, 50);
constexpr QSize kKeySize(40, 40);

const QString &heldStyle()
{
    static const QString style = QStringLiteral(
        "QToolButton{color:black;font-size:12px;border:1px solid rgb(160, 170, 184);border-radius:4px;"
        "background:rgb(78, 201, 176);}");
    return style;
}

const QString &releasedStyle()
{
    static const QString style = QStringLiteral("QToolButton{color:black;font-size:12px;border:1px solid "
                                                "rgb(160, 170, 184);border-radius:4px;background:white;}");
    return style;
}
} // namespace

KeyTestWgt::KeyTestWgt(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kStripSize);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "KeyTestWgt{background:rgb(216, 218, 221);border:0px solid rgb(160, 170, 184);border-radius:8px;}"));
    m_layout = new QHBoxLayout(this);
    m_layout->setAlignment(Qt::AlignLeft);
    m_layout->setSpacing(5);
    m_layout->setContentsMargins(5, 5, 5, 5);
}

void KeyTestWgt::keyPressType(Hook::Type type)
{
    if (m_shown.contains(type))
        return;
    auto *button = new QToolButton(this);
    button->setFixedSize(kKeySize);
    button->setStyleSheet(heldStyle());
    button->setText(Hook::label(type));
    m_layout->addWidget(button);
    button->show(); // at once, not on the next pass of the event loop
    m_shown.insert(type, button);
}

void KeyTestWgt::keyUpType(Hook::Type type)
{
    QToolButton *button = m_shown.take(type);
    if (!button)
        return;
    button->setStyleSheet(releasedStyle());
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(m_fadeMs);
    m_fading.insert(timer, button);
    connect(timer, &QTimer::timeout, this, [this, timer] { removeFaded(timer); });
    timer->start();
}

void KeyTestWgt::removeFaded(QTimer *timer)
{
    QToolButton *button = m_fading.take(timer);
    timer->deleteLater();
    m_layout->removeWidget(button);
    delete button;
}
