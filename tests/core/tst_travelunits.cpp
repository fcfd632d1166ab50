/*
 * Checks the conversions between millimetres, whole micrometres and the 1-based index of a travel
 * step. applyTouchDisPrecision sets the step and the limits that the index functions and the
 * clamps then use, so the cases that depend on them apply their own report first. Values outside
 * the limits are pulled to the nearest end.
 */
#include "ResetEachCase.h"
#include "SessionState.h"
#include "TravelUnits.h"

#include <QtTest>

class tst_TravelUnits : public QObject
{
    Q_OBJECT

private slots:
    void mmToUm_data();
    void mmToUm();
    void precisionReport_data();
    void precisionReport();
    void badPrecisionReportKeepsValues();
    void typedTravelGivesItsIndex_data();
    void typedTravelGivesItsIndex();
    void indexOutsideRange();
    void clampsToReportedRange();
};

void tst_TravelUnits::mmToUm_data()
{
    QTest::addColumn<double>("mm");
    QTest::addColumn<int>("um");

    // As a double, 2.01 * 1000 falls just short of 2010, so cutting off the fraction would give
    // 2009.
    QTest::newRow("2.01 rounds up") << 2.01 << 2010;
    QTest::newRow("1.005") << 1.005 << 1005;
    QTest::newRow("0.29 (0.28999...)") << 0.29 << 290;
    // A float 0.3 widened to double is about 0.30000001 and must still give 300.
    QTest::newRow("float 0.3") << getQuickTouchPressDis() << 300;
    QTest::newRow("0.007") << 0.007 << 7;
    QTest::newRow("4.0") << 4.0 << 4000;
    QTest::newRow("zero") << 0.0 << 0;
}

void tst_TravelUnits::mmToUm()
{
    QFETCH(double, mm);
    QFETCH(int, um);
    // The leading :: is needed because the test slot of the same name hides the free function.
    QCOMPARE(::mmToUm(mm), um);
    QCOMPARE(::mmToUm(umToMm(um)), um);
}

void tst_TravelUnits::precisionReport_data()
{
    QTest::addColumn<int>("stepUm");
    QTest::addColumn<int>("minUm");
    QTest::addColumn<int>("maxUm");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("decimals");

    // Steps count both ends: (4000 - 100) / 10 + 1 = 391. The decimals are those needed to write
    // the step in millimetres, 0.01 here.
    QTest::newRow("10 um") << 10 << 100 << 4000 << 391 << 2;
    QTest::newRow("25 um, exact") << 25 << 100 << 4000 << 157 << 3;
    // 3900 / 7 leaves a remainder: 557 whole steps reach 3999, index 558, and one shorter step to
    // 4000 makes 559.
    QTest::newRow("7 um, remainder") << 7 << 100 << 4000 << 559 << 3;
    QTest::newRow("30 um") << 30 << 100 << 4000 << 131 << 2;
    // Limits away from the start-up values, so that each lands in its own.
    QTest::newRow("20 um, 0.15..3.85") << 20 << 150 << 3850 << 186 << 2;
}

void tst_TravelUnits::precisionReport()
{
    QFETCH(int, stepUm);
    QFETCH(int, minUm);
    QFETCH(int, maxUm);
    QFETCH(int, steps);
    QFETCH(int, decimals);

    QVERIFY(applyTouchDisPrecision(stepUm, minUm, maxUm));
    QCOMPARE(getTouchDisPrecision(), stepUm / 1000.0);
    QCOMPARE(getMinTouchDis(), minUm / 1000.0);
    QCOMPARE(getMaxTouchDis(), maxUm / 1000.0);
    QCOMPARE(getTouchDisStepCount(), steps);
    QCOMPARE(travelDecimalsForStep(stepUm), decimals);
    // Indexes start at 1, and the last one gives the maximum itself, even where the step does not
    // divide the range.
    QCOMPARE(indexToTouchDis(steps), maxUm / 1000.0);
    QCOMPARE(indexToTouchDis(1), minUm / 1000.0);
}

void tst_TravelUnits::badPrecisionReportKeepsValues()
{
    QVERIFY(applyTouchDisPrecision(10, 100, 4000));
    // A step of 0, equal limits and swapped limits are each refused, and the good report before
    // them stays in force.
    QVERIFY(!applyTouchDisPrecision(0, 100, 4000));
    QVERIFY(!applyTouchDisPrecision(10, 4000, 4000));
    QVERIFY(!applyTouchDisPrecision(10, 4000, 100));
    QCOMPARE(getTouchDisPrecision(), 0.01);
    QCOMPARE(getTouchDisStepCount(), 391);
    // A step of 0 gives the first index instead of a division by zero.
    QCOMPARE(travelIndex(500, 100, 4000, 0), 1);
}

void tst_TravelUnits::typedTravelGivesItsIndex_data()
{
    QTest::addColumn<int>("stepUm");
    QTest::newRow("0.01 mm") << 10;
    QTest::newRow("0.005 mm") << 5;
    QTest::newRow("0.007 mm") << 7;
    QTest::newRow("0.03 mm") << 30;
}

void tst_TravelUnits::typedTravelGivesItsIndex()
{
    QFETCH(int, stepUm);
    QVERIFY(applyTouchDisPrecision(stepUm, 100, 4000));
    // The decimals have to suit the step: with 0.007 mm, two decimals would turn both 0.107 and
    // 0.114 into 0.11, and the index could not be told from the text.
    setTouchDisDecimals(travelDecimalsForStep(stepUm));

    double previous = 0.0;
    for (int i = 1; i <= getTouchDisStepCount(); ++i) {
        const double mm = indexToTouchDis(i);
        // Strict growth means that no two indexes share a travel.
        QVERIFY2(mm > previous, qPrintable(QString::number(i)));
        previous = mm;
        const QString typed = touchDisText(mm);
        QVERIFY2(touchDisToIndex(typed.toDouble()) == i, qPrintable(typed));
    }
}

void tst_TravelUnits::indexOutsideRange()
{
    QVERIFY(applyTouchDisPrecision(10, 100, 4000));
    QCOMPARE(touchDisToIndex(0.0), 1);
    QCOMPARE(touchDisToIndex(0.105), 1);
    // Between two steps the lower one counts: 0.119 is nearer to 0.12, index 3, yet it gives index
    // 2, which is 0.11.
    QCOMPARE(touchDisToIndex(0.119), 2);
    QCOMPARE(touchDisToIndex(9.0), 391);
    QCOMPARE(indexToTouchDis(0), 0.1);
    QCOMPARE(indexToTouchDis(1000), 4.0);
}

void tst_TravelUnits::clampsToReportedRange()
{
    // Limits unlike those of the other cases show that the clamps use the reported range and not
    // fixed numbers.
    QVERIFY(applyTouchDisPrecision(10, 200, 3500));
    QCOMPARE(clampToTravelRange(0), 200);
    QCOMPARE(clampToTravelRange(199), 200);
    QCOMPARE(clampToTravelRange(200), 200);
    QCOMPARE(clampToTravelRange(1230), 1230);
    QCOMPARE(clampToTravelRange(3501), 3500);
    QCOMPARE(clampToTravelRange(65535), 3500);
    // Rapid-trigger distances are not travel: below the minimum travel they
    // stay as they are.
    QCOMPARE(clampToDistanceRange(0), 1);
    // The distance clamp shares the upper limit of 3500 but has 1 as its lower one.
    QCOMPARE(clampToDistanceRange(50), 50);
    QCOMPARE(clampToDistanceRange(199), 199);
    QCOMPARE(clampToDistanceRange(3501), 3500);
}

TANDRY_TEST_GUILESS_MAIN(tst_TravelUnits)
#include "tst_travelunits.moc"
