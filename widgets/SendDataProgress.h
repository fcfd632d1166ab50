#pragma once

#include "ProfileProgress.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

// Progress of a profile being sent to the keyboard. One instance for the
// whole run; closing only hides it. The profile manager reports through it.
class SendDataProgress
    : public QWidget
    , public ProfileProgress
{
    Q_OBJECT

public:
    static SendDataProgress *instance();

    void setValue(int value) override;
    void setText(const QString &text) override;
    int value() const;
    QString text() const;
    // Shows `text` long enough to read it, then closes.
    void finishWithMessage(const QString &text) override;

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
