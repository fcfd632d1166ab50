#pragma once

#include <QObject>

class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

// One travel as a slider position, an entry in millimetres and the unit
// label; the owner lays the three widgets out. Positions, travels and the
// entry's limits and decimals follow the keyboard's travel model
// (TravelUnits.h), so a travel typed or stored on the keyboard's grid comes
// back at its own position, and no travel leaves the keyboard's range.
class TravelEntryRow : public QObject
{
    Q_OBJECT

public:
    // The widgets start as children of owner, at slider position startIndex.
    TravelEntryRow(int startIndex, QWidget *owner);

    int index() const;
    void setIndex(int index);
    // Position of a travel on the slider.
    void setTravelUm(int um);
    // Travel of the current position, within the keyboard's limits.
    int travelUm() const;
    double travelMm() const;

    QSlider *slider = nullptr;
    QLineEdit *edit = nullptr;
    QLabel *unitLabel = nullptr;

private:
    void showTravel();
    void onReturnPressed();
};
