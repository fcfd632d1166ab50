#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

// Progress of a profile being sent to the keyboard. One instance for the
// whole run; closing only hides it.
class SendDataProgress : public QWidget
{
    Q_OBJECT

public:
    static SendDataProgress *instance();

    void setValue(int value);
    void setText(const QString &text);

public slots:
    void closeProgress();
    void sendTimeoutSlot();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    SendDataProgress();
    void armSendTimeout();

    QProgressBar *m_bar = nullptr;
    QLabel *m_label = nullptr;
    QTimer *m_closeTimer = nullptr;
    QTimer *m_sendTimeout = nullptr;
};
