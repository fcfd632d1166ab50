/*
 * Checks the application's process-wide settings, reached through free get and set functions and a
 * few g_ variables. The values outlive a test function, so order matters: start-up values are
 * checked before the tests set anything, and cleanup resets the state afterwards. One helper holds
 * the expected start-up values, another sets different ones, and the tests combine them to show
 * that setters reach their own getters and that a reset works.
 */
#include "GlobalState.h"

#include "OffThreadCall.h"
#include "ResetEachCase.h"

#include <QtTest>

#include <functional>

using Call = std::function<void()>;
// Lets the data table below carry a Call inside a QVariant, which addColumn and QFETCH rely on.
Q_DECLARE_METATYPE(Call)

class tst_GlobalState : public QObject
{
    Q_OBJECT

private:
    void checkInitialValues();
    void setEveryValue();

private slots:
    // Before any test function: nothing has been set yet in this process.
    void initTestCase() { checkInitialValues(); }
    void cleanup() { resetGlobalStateForTests(); }

    void sessionId();
    void valuesKeepTheirOwn();
    void resetRestoresInitialValues();
    void guiOnlyValuesAssert_data();
    void guiOnlyValuesAssert();
};

// Shared by the start-up check and the reset test, so one list of values defines both. A failed
// QCOMPARE returns from this helper alone, not from its caller, so a caller should not have later
// steps that depend on success.
void tst_GlobalState::checkInitialValues()
{
    QCOMPARE(getTouchDisPrecision(), 0.01);
    QCOMPARE(getMinTouchDis(), 0.1);
    QCOMPARE(getMaxTouchDis(), 4.0);
    QCOMPARE(getTouchDisStepCount(), 800);
    QCOMPARE(getTouchDisDecimals(), 2);
    QCOMPARE(int(getRateOfReturnIndex()), 0);
    QCOMPARE(getGlobalTouchDis(), 1.5);
    QCOMPARE(getCurrentColor(), QColor(245, 247, 250, 255));
    QVERIFY(getKRGBMode());
    QVERIFY(!getAdjustingState());
    QCOMPARE(getKeyConfigPage(), 0);
    QCOMPARE(getLightingMode(), 0);
    QCOMPARE(getPerformancePage(), 0);
    QCOMPARE(g_currentLayer, 0);
    QCOMPARE(g_currentKeyboardModel, 0);
    QVERIFY(!g_bindItemListFull);
    QVERIFY(g_baseLayerKeyInfos.isEmpty());
    const quint8 *id = getSessionId();
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(id), SessionIdSize), QByteArray(4, '\0'));

    // The rapid-trigger defaults are the float 0.3, not the double.
    QCOMPARE(getQuickTouchPressDis(), 0.30000001192092896);
    // The float 0.3 widened to double lies about 1.2e-8 above the double 0.3, far more than
    // QCOMPARE tolerates between doubles.
    QCOMPARE(getQuickTouchUpDis(), 0.30000001192092896);
    QVERIFY(getQuickTouchPressDis() != 0.3);
}

// A value of its own for each, none the start-up value, so that an accessor
// wired to another value shows.
void tst_GlobalState::setEveryValue()
{
    const quint8 bytes[SessionIdSize] = {1, 2, 3, 4};
    setSessionId(bytes);
    setTouchDisPrecision(0.005);
    setMinTouchDis(0.2);
    setMaxTouchDis(3.5);
    setTouchDisStepCount(12);
    setTouchDisDecimals(3);
    setRateOfReturnIndex(5);
    setGlobalTouchDis(2.2);
    setCurrentColor(Qt::red);
    setKRGBMode(false);
    setAdjustingState(true);
    setKeyConfigPage(3);
    setLightingMode(15);
    setPerformancePage(2);
    g_bindItemListFull = true;
    // Gives the reset something to remove, as checkInitialValues expects this container to be
    // empty.
    g_baseLayerKeyInfos.insert(5, KeyInfo(5));
    g_currentLayer = 1;
    g_currentKeyboardModel = 9;
}

void tst_GlobalState::sessionId()
{
    const quint8 bytes[SessionIdSize] = {0x12, 0x00, 0xFF, 0x7A};
    setSessionId(bytes);
    const quint8 *id = getSessionId();
    // The length is passed because the second byte is zero and would end a C string after 0x12.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(id), SessionIdSize),
             QByteArray("\x12\x00\xFF\x7A", 4));
}

void tst_GlobalState::valuesKeepTheirOwn()
{
    setEveryValue();
    QCOMPARE(getTouchDisPrecision(), 0.005);
    QCOMPARE(getMinTouchDis(), 0.2);
    QCOMPARE(getMaxTouchDis(), 3.5);
    QCOMPARE(getTouchDisStepCount(), 12);
    QCOMPARE(getTouchDisDecimals(), 3);
    QCOMPARE(int(getRateOfReturnIndex()), 5);
    QCOMPARE(getGlobalTouchDis(), 2.2);
    QCOMPARE(getCurrentColor(), QColor(Qt::red));
    QVERIFY(!getKRGBMode());
    QVERIFY(getAdjustingState());
    QCOMPARE(getKeyConfigPage(), 3);
    QCOMPARE(getLightingMode(), 15);
    QCOMPARE(getPerformancePage(), 2);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(getSessionId()), SessionIdSize),
             QByteArray("\x01\x02\x03\x04", 4));
}

void tst_GlobalState::resetRestoresInitialValues()
{
    setEveryValue();
    resetGlobalStateForTests();
    checkInitialValues();
}

void tst_GlobalState::guiOnlyValuesAssert_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<Call>("call");
    // A bare lambda has a type of its own that does not match the column, hence the wrapping in
    // Call. The rows cover one setter and two getters, as reading off the GUI thread is to be
    // reported too.
    QTest::newRow("widget side") << "setKRGBMode" << Call([] { setKRGBMode(false); });
    QTest::newRow("picked colour") << "getCurrentColor" << Call([] { getCurrentColor(); });
    QTest::newRow("travel model") << "getTouchDisStepCount" << Call([] { getTouchDisStepCount(); });
}

void tst_GlobalState::guiOnlyValuesAssert()
{
    QFETCH(QString, where);
    QFETCH(Call, call);
    expectWrongThreadReport(where, call);
}

TANDRY_TEST_GUILESS_MAIN(tst_GlobalState)
#include "tst_globalstate.moc"
