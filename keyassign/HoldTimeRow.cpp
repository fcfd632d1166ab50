/*
 * Lets the user pick a time in milliseconds with a slider, a text beside it and a button back to
 * the default. The slider holds the only copy of the value: `delay()` reads it, `setDelay()` and
 * the button write it, and its change signal refreshes the text.
 */
#include "HoldTimeRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

HoldTimeRow::HoldTimeRow(QWidget *parent)
    : QWidget(parent)
{
    delaySlider = new QSlider(Qt::Horizontal);
    delaySlider->setRange(kMinMs, kMaxMs);
    delaySlider->setValue(kDefaultMs);
    delaySlider->setFixedSize(200, 25);
    valueLabel = new QLabel;
    valueLabel->setFixedWidth(70);
    // Filled by hand because the slider got its value before the signal was connected; otherwise
    // the label would stay blank until the first change.
    showDelay(kDefaultMs);
    resetBtn = new QToolButton;
    resetBtn->setText(tr("重置"));
    resetBtn->setFixedSize(50, 30);
    resetBtn->setStyleSheet(QStringLiteral(
        "QToolButton{color:white;font-size:16px;border:none;border-radius:4px;background:rgb(68, 74, 86);}"
        "QToolButton:hover{color:white;background:rgb(40, 44, 55);}"));

    // Left-aligned by the stretch, not by the layout's alignment, which
    // would place the fixed 30 px button in a row of its 27 px size hint.
    auto *row = new QHBoxLayout(this);
    row->addWidget(delaySlider, 0, Qt::AlignVCenter);
    row->addWidget(valueLabel, 0, Qt::AlignVCenter);
    row->addWidget(resetBtn, 0, Qt::AlignVCenter);
    row->addStretch();
    row->setContentsMargins(0, 0, 0, 0);

    connect(delaySlider, &QSlider::valueChanged, this, &HoldTimeRow::showDelay);
    connect(resetBtn, &QToolButton::clicked, this, [this] { setDelay(kDefaultMs); });
}

int HoldTimeRow::delay() const { return delaySlider->value(); }

// QSlider does the clamping: 5 becomes 10 and 1500 becomes 1000.
void HoldTimeRow::setDelay(int ms) { delaySlider->setValue(ms); }

void HoldTimeRow::showDelay(int ms) { valueLabel->setText(QStringLiteral("%1ms").arg(ms)); }
