#pragma once

#include <QWidget>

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

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_column = nullptr;
    QLabel *m_fill = nullptr;
    QLabel *m_scale = nullptr;
    bool m_rulerShown = false;
};
