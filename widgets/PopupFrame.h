#pragma once

#include <QFrame>

class QVBoxLayout;

// The white card of the progress popups: makes its popup a fixed 450 x 200
// frameless, translucent window and sits in it with a shadow. addContent()
// stacks widgets between its two stretches.
class PopupFrame : public QFrame
{
    Q_OBJECT

public:
    explicit PopupFrame(QWidget *popup);

    void addContent(QWidget *widget);

private:
    QVBoxLayout *m_content = nullptr;
};
