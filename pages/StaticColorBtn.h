#pragma once

#include <QToolButton>

class QLabel;

// A static-colour button of the lighting page: a caption with a colour swatch
// at its right. Clicking the swatch lets the user pick a new colour.
class StaticColorBtn : public QToolButton
{
    Q_OBJECT

public:
    explicit StaticColorBtn(QWidget *parent = nullptr);

    void setLabelText(const QString &text);
    void setColor(int red, int green, int blue);
    void setIndex(int index);
    void setEditHidden(bool hidden);

signals:
    void colorChanged(int index, int red, int green, int blue);

private:
    void pickColor();

    QLabel *m_label = nullptr;
    QToolButton *m_editBtn = nullptr;
    int m_index = 0;
};
