#pragma once

#include <QDoubleValidator>

// Decimal input with a range and a number of decimals that lets partial
// input such as "0." through while the user types.
class CustomDoubleValidator : public QDoubleValidator
{
    Q_OBJECT

public:
    CustomDoubleValidator(double bottom, double top, int decimals, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    void setRange(double bottom, double top, int decimals = 0) override;
};
