/*
 * Checks a row that keeps a slider of whole positions and a text field in millimetres in
 * agreement. The tests type into the field key by key, so its validator filters the text before
 * Return acts on it, and then compare position, shown text and travel in micrometres. Position 1
 * is the minimum travel, and position i stands for minimum + step * (i - 1), capped at the
 * maximum. Step, range and decimals are shared settings, so a test that needs others applies them
 * before it builds its row.
 */
#include "ResetEachCase.h"
#include "SetWindowTestKit.h"
#include "TravelEntryRow.h"

#include <QLineEdit>
#include <QSlider>
#include <QValidator>
#include <QWidget>
#include <QtTest>

namespace {

// Types the text into the entry as a user would and presses Return.
void typeAndReturn(QLineEdit *edit, const QString &text)
{
    // The keys pass the validator one at a time, which setText() would bypass, so a refused
    // character is missing when Return is pressed: typing 0.119 leaves 0.11.
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Asks the validator directly, because typing cannot tell Intermediate from Acceptable. The text
// is taken by value since validate() gets it, like the position, by non-const reference.
QValidator::State check(const QLineEdit *edit, QString text)
{
    int pos = text.size();
    return edit->validator()->validate(text, pos);
}

} // namespace

class TestTravelEntryRow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void typedTextToPosition_data();
    void typedTextToPosition();
    void everyPositionComesBackFromItsText();
    void validatorFollowsTheKeyboard_data();
    void validatorFollowsTheKeyboard();
    void threeDecimals();
    void travelsStayWithinTheMaximum();
    void minimumAboveOneCanBeTyped();
};

// QtTest calls this before each test function and each data row, so the other steps and ranges
// applied further down do not carry over.
void TestTravelEntryRow::init() { useTypicalTravel(); }

void TestTravelEntryRow::typedTextToPosition_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    // With a 10 um step from 100 um, 1.4 is 1400 um and (1400 - 100) / 10 + 1 = 131.
    QTest::newRow("1.4") << "1.4" << 131 << "1.40";
    // Truncating 2.01 * 1000 would give 2009 um and position 191 (2.00).
    QTest::newRow("2.01") << "2.01" << 192 << "2.01";
    QTest::newRow("4 is the last position") << "4" << 391 << "4.00";
    QTest::newRow("0.05 is raised to the minimum") << "0.05" << 1 << "0.10";
    QTest::newRow("empty is raised to the minimum") << "" << 1 << "0.10";
    QTest::newRow("0.119 is cut to two decimals") << "0.119" << 2 << "0.11";
    QTest::newRow(".5 keeps the position") << ".5" << 5 << "0.14";
    QTest::newRow("1. keeps the position") << "1." << 5 << "0.14";
    // The 5 is refused and "4." stays behind, which on Return keeps the starting position 5, or
    // 140 um.
    QTest::newRow("4.5 cannot be typed past 4.") << "4.5" << 5 << "0.14";
}

void TestTravelEntryRow::typedTextToPosition()
{
    QFETCH(QString, typed);
    QFETCH(int, index);
    QFETCH(QString, shown);
    QWidget owner;
    TravelEntryRow row(5, &owner);
    QCOMPARE(row.slider->minimum(), 1);
    QCOMPARE(row.slider->maximum(), 391);
    QCOMPARE(row.edit->text(), QStringLiteral("0.14"));

    typeAndReturn(row.edit, typed);
    QCOMPARE(row.index(), index);
    QCOMPARE(row.edit->text(), shown);
}

// What the entry shows for a position, typed back, returns to it.
void TestTravelEntryRow::everyPositionComesBackFromItsText()
{
    QWidget owner;
    TravelEntryRow row(1, &owner);
    for (int i = 1; i <= row.slider->maximum(); ++i) {
        row.setIndex(i);
        const QString text = row.edit->text();
        // Moves away first; otherwise the index would already be i and the check would pass even
        // if typing did nothing.
        row.setIndex(i == 1 ? 2 : 1);
        typeAndReturn(row.edit, text);
        QVERIFY2(row.index() == i, qPrintable(text));
        QCOMPARE(row.travelUm(), std::min(4000, 100 + 10 * (i - 1)));
    }
}

void TestTravelEntryRow::validatorFollowsTheKeyboard_data()
{
    // Invalid makes the field refuse the key, while Intermediate lets it in although the text is
    // not yet a usable travel.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::newRow("in range") << "1.4" << int(QValidator::Acceptable);
    QTest::newRow("maximum") << "4" << int(QValidator::Acceptable);
    QTest::newRow("above the maximum") << "4.5" << int(QValidator::Invalid);
    QTest::newRow("three decimals") << "1.234" << int(QValidator::Invalid);
    QTest::newRow("below the minimum, may grow") << "0.05" << int(QValidator::Intermediate);
    QTest::newRow("empty") << "" << int(QValidator::Intermediate);
    QTest::newRow("letters") << "abc" << int(QValidator::Invalid);
    QTest::newRow("negative") << "-1" << int(QValidator::Invalid);
    QTest::newRow("exponent") << "1e0" << int(QValidator::Invalid);
}

void TestTravelEntryRow::validatorFollowsTheKeyboard()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    QWidget owner;
    TravelEntryRow row(1, &owner);
    QCOMPARE(int(check(row.edit, text)), state);
}

// A keyboard with a 5 um step shows and takes three decimals.
void TestTravelEntryRow::threeDecimals()
{
    QVERIFY(applyTouchDisPrecision(5, 100, 4000));
    setTouchDisDecimals(3);
    QWidget owner;
    TravelEntryRow row(1, &owner);
    QCOMPARE(row.edit->text(), QStringLiteral("0.100"));
    QCOMPARE(int(check(row.edit, QStringLiteral("1.235"))), int(QValidator::Acceptable));
    QCOMPARE(int(check(row.edit, QStringLiteral("1.2345"))), int(QValidator::Invalid));
    typeAndReturn(row.edit, QStringLiteral("1.235"));
    // (1235 - 100) / 5 + 1 = 228.
    QCOMPARE(row.index(), 228);
    QCOMPARE(row.edit->text(), QStringLiteral("1.235"));
    QCOMPARE(row.travelUm(), 1235);
}

// When the step does not divide the range, the last position is the
// maximum, not one step beyond it.
void TestTravelEntryRow::travelsStayWithinTheMaximum()
{
    QVERIFY(applyTouchDisPrecision(70, 100, 4000));
    QWidget owner;
    TravelEntryRow row(1, &owner);
    // 3900 / 70 is about 55.7, so position 56 reaches 3950 um and one more covers the rest. A full
    // step would end at 4020 um, which is capped to 4000.
    QCOMPARE(row.slider->maximum(), 57);
    row.setIndex(57);
    QCOMPARE(row.travelUm(), 4000);
    QCOMPARE(row.edit->text(), QStringLiteral("4.00"));
    row.setIndex(56);
    QCOMPARE(row.travelUm(), 3950);
    // Rounding 55.7 down would give position 56, so the maximum has to find its own way to 57.
    row.setTravelUm(4000);
    QCOMPARE(row.index(), 57);
    // ".5" shows the travel of the position, also at the end.
    typeAndReturn(row.edit, QStringLiteral(".5"));
    QCOMPARE(row.edit->text(), QStringLiteral("4.00"));
}

// "1" on the way to "1.6" is below a minimum of 1.5 and must not be refused.
void TestTravelEntryRow::minimumAboveOneCanBeTyped()
{
    QVERIFY(applyTouchDisPrecision(10, 1500, 4000));
    QWidget owner;
    TravelEntryRow row(1, &owner);
    typeAndReturn(row.edit, QStringLiteral("1.6"));
    QCOMPARE(row.edit->text(), QStringLiteral("1.60"));
    QCOMPARE(row.index(), 11);
    // 1.2 can be typed just as "1" can, but Return raises it to the minimum.
    typeAndReturn(row.edit, QStringLiteral("1.2"));
    QCOMPARE(row.index(), 1);
    QCOMPARE(row.edit->text(), QStringLiteral("1.50"));
}

TANDRY_TEST_MAIN(TestTravelEntryRow)
#include "tst_travelentryrow.moc"
