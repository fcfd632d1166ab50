#pragma once

#include <QColor>
#include <QWidget>

class PressColumn;
class QLabel;

// Key-depth gauge: a grey column whose height is the keyboard's maximum
// travel, filled from the top to the depth of the key, with a ruler beside
// it. 60 pixels stand for one millimetre.
class PressProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit PressProgressBar(QWidget *parent = nullptr);

    void setMaxTravel(quint16 maxTravelUm);
    void setValue(double depthMm, bool reached);
    // The plain colour behind the bar: painted under it, so that the bar
    // covers its whole rectangle and what lies behind is not painted again
    // with every depth sample.
    void setBackdrop(const QColor &color);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    PressColumn *m_column = nullptr;
    QLabel *m_scale = nullptr;
    bool m_rulerShown = false;
    QColor m_backdrop;
};
