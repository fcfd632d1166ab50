/*
 * Builds a small frameless dialog for one travel value. TravelEntryRow keeps slider and entry in
 * step, so this class only arranges the widgets and exposes them.
 */
#include "TouchDisModifyWindow.h"

#include "TravelEntryRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

TouchDisModifyWindow::TouchDisModifyWindow(QWidget *parent)
    : PopWindow(parent)
{
    // Stays a window of its own when it has a parent.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    initUI();
    setFixedSize(350, 200);
}

void TouchDisModifyWindow::initUI()
{
    titleLabel = new QLabel(tr("设置DKS动作的触发点"));
    titleLabel->setWordWrap(true);
    // The row is no widget but a QObject owned by contentWgt, so its parts are laid out one by one
    // below. It starts at 1, the slider's lowest position.
    travelRow = new TravelEntryRow(1, contentWgt);
    slider = travelRow->slider;
    slider->setFixedSize(200, 30);

    auto *row = new QHBoxLayout;
    row->addWidget(slider);
    row->addSpacing(10);
    row->addWidget(travelRow->edit);
    row->addWidget(travelRow->unitLabel);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);

    auto *layout = new QVBoxLayout(contentWgt);
    layout->addWidget(titleLabel);
    layout->addLayout(row);
    layout->setSpacing(15);
    layout->setAlignment(Qt::AlignCenter);
}
