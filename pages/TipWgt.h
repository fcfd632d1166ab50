#pragma once

#include <QWidget>

class QLabel;

// A titled row: a grey caption and, beside it, a fixed-width area that the
// owner fills with its own layout and controls.
class TipWgt : public QWidget
{
public:
    explicit TipWgt(QWidget *parent = nullptr);

    QLabel *tipLabel = nullptr;
    QWidget *contentWgt = nullptr;
};
