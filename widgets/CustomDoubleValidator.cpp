/*
 * Judges decimal text as it is typed, by format first and range second, and lifts low values to
 * the lower bound in fixup.
 */
#include "CustomDoubleValidator.h"

#include "WidgetsLog.h"

#include <cmath>

CustomDoubleValidator::CustomDoubleValidator(double bottom, double top, int decimals, QObject *parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{
}

QValidator::State CustomDoubleValidator::validate(QString &input, int &) const
{
    if (input.isEmpty() || input == QLatin1String("0") || input == QLatin1String("0.")
        || input == QLatin1String("0.0"))
        return Intermediate;

    const int point = input.indexOf(QLatin1Char('.'));
    // With two decimals allowed, "1.234" has 5 - 1 - 1 = 3 digits after the point and is refused.
    if (point > 0 && input.size() - point - 1 > decimals())
        return Invalid;

    // Text that is no number would otherwise count as 0 and pass any range
    // that starts at 0.
    bool ok = false;
    const double value = input.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return Invalid;
    if (value > top() || value < bottom())
        return Invalid;
    return Acceptable;
}

void CustomDoubleValidator::fixup(QString &input) const
{
    qCDebug(lcWidgets) << "fixup============input==============" << input;
    // Text that is no number converts to 0, so it too is replaced when the lower bound is above 0.
    // Values over the top stay unchanged.
    if (input.toDouble() < bottom())
        input = QStringLiteral("%1").arg(bottom());
}

void CustomDoubleValidator::setRange(double bottom, double top, int decimals)
{
    QDoubleValidator::setRange(bottom, top, decimals);
}
