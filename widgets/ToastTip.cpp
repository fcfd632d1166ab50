/*
 * Builds a framed icon-and-text toast, places it once inside its parent, and later fades it out
 * and destroys it. The constructor lays out and sizes the widget, then arms a one-shot delay that
 * starts the repeating fade timer. Each tick of that timer lowers the stored opacity, until the
 * slot closes the toast.
 */
#include "ToastTip.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kMargin = 20;
constexpr int kFadeStepMs = 20;
constexpr qreal kFadeStep = 0.1;

// The icon at its own size, from its @2x file on high-density screens.
QPixmap iconPixmap(const QString &path)
{
    if (qApp->devicePixelRatio() > 1.0) {
        QString sharp = path;
        sharp.insert(sharp.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
        const QPixmap pixmap(sharp);
        if (!pixmap.isNull())
            return pixmap;
    }
    return QPixmap(path);
}
}

ToastTip::ToastTip(ToastType type, ToastPosition position, const QString &text, int msecs, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ToastTip"));
    setMinimumHeight(60);
    setStyleSheet(QStringLiteral("QWidget#ToastTip {background: transparent;}"));
    // Leaves 10 pixels around the frame for the shadow, whose blur radius is also 10.
    setContentsMargins(10, 10, 10, 10);
    // Neither flag includes Qt::Window, so a toast with a parent stays a child widget and move()
    // below takes parent coordinates.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setStyleSheet(
        QStringLiteral("border: 0px; background-color: white; color: black; border-radius: 3px;"));
    auto *shadow = new QGraphicsDropShadowEffect(m_frame);
    shadow->setColor(Qt::darkGray);
    shadow->setBlurRadius(10);
    shadow->setOffset(0);
    m_frame->setGraphicsEffect(shadow);
    outer->addWidget(m_frame);

    auto *row = new QHBoxLayout(m_frame);
    row->setContentsMargins(20, 10, 20, 10);
    auto *icon = new QLabel(m_frame);
    icon->setMinimumSize(20, 20);
    const QString path = iconPath(type);
    if (!path.isEmpty())
        icon->setPixmap(iconPixmap(path));
    auto *label = new QLabel(m_frame);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    row->addWidget(icon);
    row->addWidget(label);

    outer->setSizeConstraint(QLayout::SetFixedSize);
    // Settles the size first, since placeFor() subtracts it from the parent's.
    adjustSize();
    if (parentWidget())
        move(placeFor(position, parentWidget()->size(), size()));

    m_fadeTimer = new QTimer(this);
    m_fadeTimer->setInterval(kFadeStepMs);
    connect(m_fadeTimer, &QTimer::timeout, this, &ToastTip::hideTimerSlot);
    // The timer is the context object, so destroying the toast early cancels the delayed start.
    // The start() without arguments keeps the 20 ms interval set above.
    QTimer::singleShot(msecs, m_fadeTimer, qOverload<>(&QTimer::start));
    m_opacityEffect = new QGraphicsOpacityEffect(m_frame);
}

QPoint ToastTip::placeFor(ToastPosition position, const QSize &area, const QSize &toast)
{
    // An 800x600 parent and a 200x60 toast give right 580, bottom 520 and centreX 300. A toast
    // larger than its parent can get negative coordinates.
    const int right = area.width() - toast.width() - kMargin;
    const int bottom = area.height() - toast.height() - kMargin;
    const int centreX = (area.width() - toast.width()) / 2;
    switch (position) {
    case ToastPosition::TopLeft: return {kMargin, kMargin};
    case ToastPosition::TopRight: return {right, kMargin};
    case ToastPosition::BottomLeft: return {kMargin, bottom};
    case ToastPosition::BottomRight: return {right, bottom};
    case ToastPosition::Center: return {centreX, (area.height() - toast.height()) / 2};
    case ToastPosition::TopCenter: return {centreX, kMargin};
    case ToastPosition::BottomCenter: return {centreX, bottom};
    }
    return {0, 0};
}

QString ToastTip::iconPath(ToastType type)
{
    switch (type) {
    case ToastType::Success: return QStringLiteral(":/Resource/Icon/success.png");
    case ToastType::Info: return QStringLiteral(":/Resource/Icon/info.png");
    case ToastType::Warning: return QStringLiteral(":/Resource/Icon/warn.png");
    case ToastType::Error: return QStringLiteral(":/Resource/Icon/error.png");
    }
    // Reached for a value outside the four cases; the constructor then leaves the icon label
    // blank.
    return {};
}

void ToastTip::hideTimerSlot()
{
    m_opacity -= kFadeStep;
    m_opacityEffect->setOpacity(m_opacity);
    // Replaces (and frees) the drop shadow on the first step.
    m_frame->setGraphicsEffect(m_opacityEffect);
    // Ten subtractions of 0.1 from 1.0 can leave a tiny rounding remainder, so the test is against
    // 0.01 and not zero.
    if (m_opacity < 0.01) {
        m_fadeTimer->stop();
        close();
        // Nothing else holds a toast; a hidden one would stay under its parent forever.
        deleteLater();
    }
}
