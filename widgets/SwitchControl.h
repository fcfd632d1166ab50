#pragma once

#include <QWidget>

class QTimer;

// Animated on/off switch: a rounded track with a knob that slides one pixel
// per 10 ms towards the side of the current state.
class SwitchControl : public QWidget
{
    Q_OBJECT

public:
    explicit SwitchControl(QWidget *parent = nullptr);

    void setToggle(bool checked);
    bool isToggled() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void toggled(bool checked);

public slots:
    void onToggled(bool checked);
    void onTimeout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_checked = false;
    qreal m_radius = 12.0;
    qreal m_x = 4;
    qreal m_y = 4;
    qint16 m_height = 24;
    qint16 m_margin = 4;
    QTimer *m_timer = nullptr;
};
