#include "GlobalState.h"
#include "PerformancePageWgt.h"
#include "SignalObject.h"
#include "SoftwareConfig.h"

#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

class tst_PerformancePage : public QObject
{
    Q_OBJECT

private slots:
    void subPageSwitch_data();
    void subPageSwitch();
};

void tst_PerformancePage::subPageSwitch_data()
{
    QTest::addColumn<int>("subPage");
    QTest::addColumn<bool>("selectable");
    QTest::addColumn<bool>("border");
    QTest::newRow("travel") << 0 << true << true;
    QTest::newRow("advanced") << 1 << false << true;
    QTest::newRow("calibration") << 2 << false << false;
}

void tst_PerformancePage::subPageSwitch()
{
    QFETCH(int, subPage);
    QFETCH(bool, selectable);
    QFETCH(bool, border);
    resetGlobalStateForTests();
    SignalObject hub;
    PerformancePageWgt page(nullptr, nullptr, nullptr, &hub);
    const QList<QToolButton *> menu = page.findChildren<QToolButton *>("PerformancePageMenuBtn");
    QCOMPARE(menu.size(), 3);
    QVERIFY(menu.at(0)->isChecked());
    // Start from the other end, so every value has to change.
    menu.at(subPage == 0 ? 2 : 0)->click();

    QSignalSpy optional(&hub, &SignalObject::sigKeyOptional);
    QSignalSpy tint(&hub, &SignalObject::sigShowQuickTouchKeyBorder);
    menu.at(subPage)->click();
    QCOMPARE(getPerformancePage(), subPage);
    QCOMPARE(page.findChild<QStackedWidget *>()->currentIndex(), subPage);
    QCOMPARE(SoftwareConfig::instance()->getKeyOptional(), selectable);
    QCOMPARE(optional.count(), 1);
    QCOMPARE(optional.at(0).at(0).toBool(), selectable);
    QCOMPARE(tint.count(), 1);
    QCOMPARE(tint.at(0).at(0).toBool(), border);
}

QTEST_MAIN(tst_PerformancePage)
#include "tst_performancepage.moc"
