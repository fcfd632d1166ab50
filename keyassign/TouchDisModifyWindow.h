#pragma once

#include "PopWindow.h"

class QLabel;
class QSlider;
class TravelEntryRow;

// The DKS window's popup for the travel of the first and last trigger
// point.
class TouchDisModifyWindow : public PopWindow
{
    Q_OBJECT

public:
    explicit TouchDisModifyWindow(QWidget *parent = nullptr);

    QLabel *titleLabel = nullptr;
    TravelEntryRow *travelRow = nullptr;
    QSlider *slider = nullptr;

private:
    void initUI();
};
