#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

// The hold time of the MT and TGL windows: a slider in milliseconds, its
// value and "重置", which goes back to the default.
class HoldTimeRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMinMs = 10;
    static constexpr int kMaxMs = 1000;
    static constexpr int kDefaultMs = 200;

    explicit HoldTimeRow(QWidget *parent = nullptr);

    int delay() const;
    // Clamped into kMinMs..kMaxMs.
    void setDelay(int ms);

    QSlider *delaySlider = nullptr;
    QLabel *valueLabel = nullptr;
    QToolButton *resetBtn = nullptr;

private:
    void showDelay(int ms);
};
