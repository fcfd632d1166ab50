#pragma once

#include <QLabel>

// A label whose plain text, set through its own setText, scrolls sideways
// like a marquee while it is wider than the label.
class ScrollLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ScrollLabel(QWidget *parent = nullptr);
    ~ScrollLabel() override;

    // Whether the text is wider than the label and runs across it.
    bool isScrolling() const { return m_timerId != -1; }

public slots:
    void setText(const QString &txt);
    void setPixmap(const QPixmap &pix);
    void setspeed(int sp = 10, int st = 300);

protected slots:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateScroll();
    void stopTimer();

    int m_timerId = -1;
    int m_textWidth = 0;
    int m_interval = 80;
    int m_step = 10;
    int m_offset = 0;
    QString m_blank;
    int m_blankWidth = 0;
    bool m_scroll = false;
};
