/*
 * Declares the three-depth window, whose button group, slider list and row list share one row
 * index.
 */
#pragma once

#include "AdvanceKeySetWindow.h"

#include <QList>

class QButtonGroup;
class QSlider;
class TravelEntryRow;

// Multi-point trigger: three keys sent at three depths of one key.
class MPTSetWindow : public AdvanceKeySetWindow
{
    Q_OBJECT

public:
    static constexpr int kRows = 3;
    // Handed to each TravelEntryRow when it is built.
    static constexpr int kStartIndex = 5;

    explicit MPTSetWindow(QWidget *parent = nullptr);

    void setKeyInfo(KeyInfo info) override;
    void loadBindInfo(KeyInfo info) override;
    MPTInfo getMPTInfo() const;

    // Null until initUI runs in the constructor.
    QButtonGroup *bindBtnGroup = nullptr;
    QList<QSlider *> sliderList;
    QList<TravelEntryRow *> travelRows;

private:
    void initUI();
};
