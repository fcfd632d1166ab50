#include "PressProgressBar.h"

#include "PagesLog.h"
#include "PressColumn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kScaleHeight = 240;
constexpr int kScaleWidth = 100;
constexpr double kPixelsPerMm = 60.0;
constexpr double kScaleTravelUm = 4000.0;
}

PressProgressBar::PressProgressBar(QWidget *parent)
    : QWidget(parent)
{
    m_column = new PressColumn(this);
    m_column->setFixedHeight(kScaleHeight);

    // The ruler is drawn for 60 px per mm at 240 px high; render it at the
    // screen's pixel density so its ticks stay sharp at 200 %.
    m_scale = new QLabel(this);
    m_scale->setObjectName(QStringLiteral("pressScale"));
    m_scale->setFixedSize(kScaleWidth, kScaleHeight);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_column, 0, Qt::AlignTop);
    layout->addWidget(m_scale, 0, Qt::AlignTop);
}

void PressProgressBar::showEvent(QShowEvent *event)
{
    // Decoding the ruler's picture costs as much as building a page: it
    // waits until the bar is first shown.
    if (!m_rulerShown) {
        m_rulerShown = true;
        const qreal ratio = devicePixelRatioF();
        QPixmap ruler = QPixmap(QStringLiteral(":/Resource/Icon/kedu.png"))
                            .scaledToHeight(qRound(kScaleHeight * ratio), Qt::SmoothTransformation);
        ruler.setDevicePixelRatio(ratio);
        m_scale->setPixmap(ruler);
    }
    QWidget::showEvent(event);
}

void PressProgressBar::setBackdrop(const QColor &color)
{
    m_backdrop = color;
    setAttribute(Qt::WA_OpaquePaintEvent, color.isValid() && color.alpha() == 255);
    update();
}

void PressProgressBar::paintEvent(QPaintEvent *event)
{
    if (!m_backdrop.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), m_backdrop);
}

void PressProgressBar::setMaxTravel(quint16 maxTravelUm)
{
    m_column->setFixedHeight(int(maxTravelUm / kScaleTravelUm * kScaleHeight));
}

void PressProgressBar::setValue(double depthMm, bool reached)
{
    qCDebug(lcPages) << "组件高度数据：" << depthMm << depthMm * kPixelsPerMm;
    double pixels = depthMm * kPixelsPerMm;
    if (!std::isfinite(pixels) || pixels < 0 || pixels > QWIDGETSIZE_MAX) {
        qCWarning(lcPages) << "PressProgressBar: depth" << depthMm << "mm cannot be shown, showing 0";
        pixels = 0;
    }
    m_column->setFill(int(pixels), reached);
}
