#pragma once

#include <QDialog>

class QLineEdit;

// Asks for a profile name. On OK the name goes into the caller's string;
// on Cancel the string is left as it was.
class inputWindow : public QDialog
{
    Q_OBJECT

public:
    explicit inputWindow(QString *result, QWidget *parent = nullptr);

signals:
    void textSubmitted(QString text);

private slots:
    void onSubmitClicked();
    void onCancelClicked();

private:
    QString *m_result = nullptr;
    QLineEdit *m_edit = nullptr;
};
