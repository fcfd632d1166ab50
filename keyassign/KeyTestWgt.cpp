/*
 * Shows the hook's key events as buttons placed by hand, without a layout, so placeKeys must
 * follow each change of m_order. A press adds a button to m_order and m_shown; the release moves
 * it from m_shown to m_fading under a one-shot timer, whose timeout deletes it.
 */
#include "KeyTestWgt.h"

#include <QFontMetrics>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {
constexpr QSize kStripSize(350, 50);
constexpr QSize kKeySize(40, 40);
constexpr int kMargin = 5;
constexpr int kSpacing = 5;
// Border and a little air on each side of a label.
constexpr int kLabelPadding = 4;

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
}

void KeyTestWgt::placeKeys()
{
    QPoint at(kMargin, kMargin);
    for (QToolButton *button : qAsConst(m_order)) {
        // The usable edge is 350 - 5 = 345. Buttons 40 wide start at 5, 50 and so on; the seventh
        // ends at 315, and an eighth would end at 360, so it wraps. The first test keeps an
        // over-wide button from leaving an empty row.
        if (at.x() > kMargin && at.x() + button->width() > width() - kMargin)
            at = QPoint(kMargin, at.y() + kKeySize.height() + kSpacing);
        button->move(at);
        at.rx() += button->width() + kSpacing;
    }
    setFixedHeight(std::max(kStripSize.height(), at.y() + kKeySize.height() + kMargin));
}

void KeyTestWgt::keyPressType(Hook::Type type)
{
    if (m_shown.contains(type))
        return;
    auto *button = new QToolButton(this);
    button->setStyleSheet(heldStyle());
    button->setText(Hook::label(type));
    // Applies the style sheet's font now, as the label is measured on the next line.
    button->ensurePolished();
    const int labelWidth = button->fontMetrics().horizontalAdvance(button->text()) + 2 * kLabelPadding;
    button->setFixedSize(std::max(kKeySize.width(), labelWidth), kKeySize.height());
    m_order.append(button);
    placeKeys();
    button->show(); // at once, not on the next pass of the event loop
    m_shown.insert(type, button);
}

void KeyTestWgt::keyUpType(Hook::Type type)
{
    // The key leaves m_shown at once, so pressing it again during the fade adds a second button.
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
    // This runs inside the timer's own signal, so the timer must not be deleted directly.
    timer->deleteLater();
    m_order.removeOne(button);
    delete button;
    placeKeys();
}
