#include "TravelEntryRow.h"

#include "CustomDoubleValidator.h"
#include "SessionState.h"
#include "TravelUnits.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSlider>

namespace {

// The keyboard's limits and decimals. A travel below the minimum may still
// be the start of a valid one ("1" on the way to "1.6" with a minimum of
// 1.5), so it stays open; Return raises it to the minimum.
class TravelValidator : public CustomDoubleValidator
{
public:
    using CustomDoubleValidator::CustomDoubleValidator;

    State validate(QString &input, int &pos) const override
    {
        static const QRegularExpression plain(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
        if (!plain.match(input).hasMatch())
            return Invalid;
        const State state = CustomDoubleValidator::validate(input, pos);
        if (state != Invalid)
            return state;
        const int point = input.indexOf(QLatin1Char('.'));
        const bool decimalsFit = point < 0 || input.size() - point - 1 <= decimals();
        return decimalsFit && input.toDouble() < bottom() ? Intermediate : Invalid;
    }
};

const QString kEditSheet = QStringLiteral(
    "QLineEdit{font-size:13px;border:1px solid rgb(160, 170, 184);border-radius:4px;background:white;}"
    "QLineEdit:hover{font-size:13px;border:1px solid rgb(163, 199, 216);border-radius:4px;background:white;}"
    "QLineEdit:focus{font-size:13px;border:2px solid rgb(163, 199, 216);border-radius:4px;background:white;}");

} // namespace

TravelEntryRow::TravelEntryRow(int startIndex, QWidget *owner)
    : QObject(owner)
{
    slider = new QSlider(Qt::Horizontal, owner);
    slider->setRange(1, qMax(1, getTouchDisStepCount()));
    edit = new QLineEdit(owner);
    edit->setFixedWidth(40);
    edit->setStyleSheet(kEditSheet);
    auto *validator = new TravelValidator(getMinTouchDis(), getMaxTouchDis(), getTouchDisDecimals(), edit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    edit->setValidator(validator);
    unitLabel = new QLabel(QStringLiteral("mm"), owner);
    // At least 30 px; wider where the font needs it.
    unitLabel->setMinimumWidth(30);

    slider->setValue(startIndex);
    showTravel();
    connect(slider, &QSlider::valueChanged, this, &TravelEntryRow::showTravel);
    connect(edit, &QLineEdit::returnPressed, this, &TravelEntryRow::onReturnPressed);
}

int TravelEntryRow::index() const { return slider->value(); }

void TravelEntryRow::setIndex(int index) { slider->setValue(index); }

void TravelEntryRow::setTravelUm(int um) { slider->setValue(touchDisToIndex(umToMm(um))); }

int TravelEntryRow::travelUm() const { return mmToUm(travelMm()); }

double TravelEntryRow::travelMm() const { return indexToTouchDis(slider->value()); }

void TravelEntryRow::showTravel() { edit->setText(touchDisText(travelMm())); }

// Only an acceptable text gets here (the validator's fix-up has raised a
// travel below the minimum). ".5" and "1." only show the current travel again.
void TravelEntryRow::onReturnPressed()
{
    const QString text = edit->text();
    if (!text.startsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('.')))
        slider->setValue(touchDisToIndex(text.toDouble()));
    showTravel();
}
