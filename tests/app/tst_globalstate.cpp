#include "GlobalState.h"

#include <QtTest>

class tst_GlobalState : public QObject
{
    Q_OBJECT

private:
    void checkInitialValues();

private slots:
    // Runs first: nothing has been set yet in this process.
    void initialValues();
    void sessionId();
    void resetRestoresInitialValues();
};

void tst_GlobalState::initialValues() { checkInitialValues(); }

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
    QVERIFY(!g_bindItemListFull);
    QVERIFY(g_baseLayerKeyInfos.isEmpty());
    const quint8 *id = getSessionId();
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(id), SessionIdSize), QByteArray(4, '\0'));

    // The rapid-trigger defaults are the float 0.3, not the double.
    QCOMPARE(getQuickTouchPressDis(), 0.30000001192092896);
    QCOMPARE(getQuickTouchUpDis(), 0.30000001192092896);
    QVERIFY(getQuickTouchPressDis() != 0.3);
}

void tst_GlobalState::sessionId()
{
    const quint8 bytes[SessionIdSize] = {0x12, 0x00, 0xFF, 0x7A};
    setSessionId(bytes);
    const quint8 *id = getSessionId();
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(id), SessionIdSize),
             QByteArray("\x12\x00\xFF\x7A", 4));
}

void tst_GlobalState::resetRestoresInitialValues()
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
    g_baseLayerKeyInfos.insert(5, KeyInfo(5));
    g_currentLayer = 2;
    g_currentKeyboardModel = 9;

    resetGlobalStateForTests();
    checkInitialValues();
    QCOMPARE(g_currentLayer, 0);
    QCOMPARE(g_currentKeyboardModel, 0);
}

QTEST_GUILESS_MAIN(tst_GlobalState)
#include "tst_globalstate.moc"
