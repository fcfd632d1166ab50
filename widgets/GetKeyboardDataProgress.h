#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// "Reading the keyboard" popup with a dot count that grows once a second.
// One instance for the whole run; closing only hides it.
class GetKeyboardDataProgress : public QWidget
{
    Q_OBJECT

public:
    static GetKeyboardDataProgress *instance();

    void startProgress();
    void stopProgress();

public slots:
    void addCount();

protected:
    void changeEvent(QEvent *event) override;

private:
    GetKeyboardDataProgress();

    QLabel *m_label = nullptr;
    QTimer *m_timer = nullptr;
    int m_count = 0;
};
