#pragma once

#include <QDialog>

class QToolButton;

// Base of the setting popups: subclasses fill contentWgt; OK and Cancel hide
// the dialog and report, neither deletes it.
class PopWindow : public QDialog
{
    Q_OBJECT

public:
    explicit PopWindow(QWidget *parent = nullptr);

    QWidget *contentWgt = nullptr;
    QWidget *btnWgt = nullptr;
    QToolButton *okBtn = nullptr;
    QToolButton *cancelBtn = nullptr;

signals:
    void sigCommit();
    void sigCancel();

protected:
    void paintEvent(QPaintEvent *event) override;
};
