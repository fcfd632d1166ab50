/*
 * Checks how CustomDoubleValidator judges a typed number and how it repairs one. Each table row
 * gets a fresh validator, so no row depends on another. The validate table also varies the lower
 * bound, while the fixup table keeps to 0.1.
 */
#include "CustomDoubleValidator.h"
#include "ResetEachCase.h"

#include <QtTest>

class TestCustomDoubleValidator : public QObject
{
    Q_OBJECT

private slots:
    void validate_data();
    void validate();
    void fixup_data();
    void fixup();
};

void TestCustomDoubleValidator::validate_data()
{
    QTest::addColumn<double>("bottom");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");
    // The states go through the table as int, which Qt's meta-type system knows without a
    // declaration; validate() casts its result to match.
    const int intermediate = QValidator::Intermediate;
    const int invalid = QValidator::Invalid;
    const int acceptable = QValidator::Acceptable;
    // Top 4.0 and 2 decimals throughout.
    QTest::newRow("empty") << 0.1 << "" << intermediate;
    // Zero is below 0.1, yet it must not be Invalid: a line edit refuses Invalid input, so nobody
    // could type "0.5" past its first character.
    QTest::newRow("0") << 0.1 << "0" << intermediate;
    QTest::newRow("0.") << 0.1 << "0." << intermediate;
    QTest::newRow("0.0") << 0.1 << "0.0" << intermediate;
    QTest::newRow("below bottom") << 0.1 << "0.05" << invalid;
    QTest::newRow("above top") << 0.1 << "4.01" << invalid;
    QTest::newRow("too many decimals") << 0.1 << "1.234" << invalid;
    QTest::newRow("letters") << 0.1 << "abc" << invalid;
    QTest::newRow("in range") << 0.1 << "1.23" << acceptable;
    QTest::newRow("leading point") << 0.1 << ".5" << acceptable;
    QTest::newRow("bottom") << 0.1 << "0.1" << acceptable;
    QTest::newRow("top") << 0.1 << "4" << acceptable;
    QTest::newRow("trailing point") << 0.1 << "2." << acceptable;
    // A failed conversion to double yields 0, which a bottom of 0.1 rejects anyway but a bottom of
    // 0 lets in. Only these rows show that the text itself is checked. "nan" and "inf" even
    // convert successfully in Qt.
    QTest::newRow("letters, bottom 0") << 0.0 << "abc" << invalid;
    QTest::newRow("two points, bottom 0") << 0.0 << "1..2" << invalid;
    QTest::newRow("nan, bottom 0") << 0.0 << "nan" << invalid;
    QTest::newRow("inf, bottom 0") << 0.0 << "inf" << invalid;
    QTest::newRow("number, bottom 0") << 0.0 << "0.25" << acceptable;
}

void TestCustomDoubleValidator::validate()
{
    QFETCH(double, bottom);
    QFETCH(QString, input);
    QFETCH(int, state);
    CustomDoubleValidator validator(bottom, 4.0, 2);
    int pos = input.size();
    QCOMPARE(int(validator.validate(input, pos)), state);
}

void TestCustomDoubleValidator::fixup_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0.") << "0."
                        << "0.1";
    QTest::newRow("empty") << ""
                           << "0.1";
    QTest::newRow("below") << "0.05"
                           << "0.1";
    QTest::newRow("in range") << "1.5"
                              << "1.5";
    // Only values that are too small are replaced by the bottom; 5 is over the top of 4 and is not
    // pulled down.
    QTest::newRow("above top stays") << "5"
                                     << "5";
}

void TestCustomDoubleValidator::fixup()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    CustomDoubleValidator validator(0.1, 4.0, 2);
    // Changes the string in place, so input holds the result afterwards.
    validator.fixup(input);
    QCOMPARE(input, expected);
}

TANDRY_TEST_MAIN(TestCustomDoubleValidator)
#include "tst_customdoublevalidator.moc"
