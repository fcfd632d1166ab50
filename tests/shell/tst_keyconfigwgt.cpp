#include "AdvancedKeySetPageWgt.h"
#include "CustomKeySetPageWgt.h"
#include "GlobalState.h"
#include "KeyConfigWgt.h"
#include "PerformancePageWgt.h"
#include "ProfileManager.h"
#include "ResetEachCase.h"
#include "SignalObject.h"
#include "SoftwareConfig.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

// What the hub carried during a page switch, in order, with the shown page
// at the first signal and the stored current page at the last one.
class SwitchRecorder : public QObject
{
public:
    SwitchRecorder(SignalObject *hub, QStackedWidget *stack)
    {
        auto add = [this](const QString &event) { events << event; };
        connect(hub, &SignalObject::sigKeyBoardUpdate, this,
                [=] { add(QStringLiteral("KeyBoardUpdate shown=%1").arg(stack->currentIndex())); });
        connect(hub, &SignalObject::sigStopKeyTest, this, [=] { add(QStringLiteral("StopKeyTest")); });
        connect(hub, &SignalObject::sigStopAdjusting, this, [=] { add(QStringLiteral("StopAdjusting")); });
        connect(hub, &SignalObject::sigResetKeyText, this, [=] { add(QStringLiteral("ResetKeyText")); });
        connect(hub, &SignalObject::sigKeyOptional, this,
                [=](bool on) { add(QStringLiteral("KeyOptional(%1)").arg(on)); });
        connect(hub, &SignalObject::sigShowQuickTouchKeyBorder, this,
                [=](bool on) { add(QStringLiteral("QuickTouchKeyBorder(%1)").arg(on)); });
        connect(hub, &SignalObject::sigShowKRGBColor, this,
                [=](bool on) { add(QStringLiteral("KRGBColor(%1) mode=%2").arg(on).arg(getKRGBMode())); });
        connect(hub, &SignalObject::sigKeyConfigPage, this, [=](int page) {
            add(QStringLiteral("KeyConfigPage(%1) shown=%2 stored=%3")
                    .arg(page)
                    .arg(stack->currentIndex())
                    .arg(getKeyConfigPage()));
        });
    }
    QStringList events;
};

class tst_KeyConfigWgt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageSwitchSequence_data();
    void pageSwitchSequence();
    void unknownPageChangesNothing();
    void tabTextsFollowLanguage();
    void customKeyPageBuiltOnFirstShow();
    void resetAndClearReachThePages();

private:
    QStackedWidget *stack() const { return m_container->findChild<QStackedWidget *>("stackedWgt"); }
    QList<QAbstractButton *> tabs() const
    {
        return m_container->findChild<QButtonGroup *>(QString(), Qt::FindDirectChildrenOnly)->buttons();
    }

    std::unique_ptr<SignalObject> m_hub;
    std::unique_ptr<ProfileManager> m_profiles;
    std::unique_ptr<KeyConfigWgt> m_container;
};

// The custom-key page's picker labels its keys from the key-name table.
void tst_KeyConfigWgt::initTestCase() { initKeyNameMap(); }

void tst_KeyConfigWgt::init()
{
    SoftwareConfig::instance()->setKeyOptional(true);
    m_hub = std::make_unique<SignalObject>();
    m_profiles = std::make_unique<ProfileManager>();
    m_container = std::make_unique<KeyConfigWgt>(nullptr, nullptr, m_profiles.get(), m_hub.get());
}

void tst_KeyConfigWgt::cleanup()
{
    m_container.reset();
    m_profiles.reset();
    m_hub.reset();
}

void tst_KeyConfigWgt::pageSwitchSequence_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("calibrating");
    QTest::addColumn<int>("lightingMode");
    QTest::addColumn<int>("subPage");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("keyColours");

    const QString stop1 = QStringLiteral("StopKeyTest");
    const QString stop2 = QStringLiteral("StopAdjusting");
    const QString reset = QStringLiteral("ResetKeyText");
    const auto update = [](int shown) { return QStringLiteral("KeyBoardUpdate shown=%1").arg(shown); };
    const auto page = [](int p, int stored) {
        return QStringLiteral("KeyConfigPage(%1) shown=%1 stored=%2").arg(p).arg(stored);
    };
    const QString offOff[] = {QStringLiteral("KeyOptional(0)"), QStringLiteral("QuickTouchKeyBorder(0)")};

    QTest::newRow("lighting, mode 14")
        << 3 << 0 << false << 14 << 0
        << QStringList{update(3), reset, offOff[0], offOff[1], QStringLiteral("KRGBColor(0) mode=0"),
                       page(0, 3)}
        << false;
    QTest::newRow("lighting, mode 15, calibrating")
        << 3 << 0 << true << 15 << 0 << QStringList{update(3),
                                                    stop1,
                                                    stop2,
                                                    reset,
                                                    offOff[0],
                                                    offOff[1],
                                                    QStringLiteral("KRGBColor(1) mode=1"),
                                                    page(0, 3)}
        << true;
    QTest::newRow("lighting again")
        << 0 << 0 << false << 20 << 0
        << QStringList{update(0), reset, offOff[0], offOff[1], QStringLiteral("KRGBColor(1) mode=1"),
                       page(0, 0)}
        << true;
    // Calibration runs on the performance page: switching to it stops nothing.
    QTest::newRow("performance, travel, calibrating")
        << 3 << 1 << true << 20 << 0
        << QStringList{update(3), reset, QStringLiteral("KeyOptional(1)"),
                       QStringLiteral("QuickTouchKeyBorder(1)"), page(1, 3)}
        << false;
    QTest::newRow("performance, advanced")
        << 3 << 1 << false << 0 << 1
        << QStringList{update(3), reset, QStringLiteral("KeyOptional(0)"),
                       QStringLiteral("QuickTouchKeyBorder(1)"), page(1, 3)}
        << false;
    QTest::newRow("performance, calibration")
        << 3 << 1 << false << 0 << 2 << QStringList{update(3), reset, offOff[0], offOff[1], page(1, 3)}
        << false;
    QTest::newRow("custom keys") << 0 << 2 << false << 20 << 0
                                 << QStringList{update(0), offOff[0], offOff[1], page(2, 0)} << false;
    QTest::newRow("custom keys, calibrating")
        << 0 << 2 << true << 20 << 0 << QStringList{update(0), stop1, stop2, offOff[0], offOff[1], page(2, 0)}
        << false;
    QTest::newRow("advanced keys") << 0 << 3 << false << 20 << 0
                                   << QStringList{update(0), reset, offOff[0], offOff[1], page(3, 0)}
                                   << false;
    QTest::newRow("advanced keys, calibrating")
        << 1 << 3 << true << 20 << 0
        << QStringList{update(1), stop1, stop2, reset, offOff[0], offOff[1], page(3, 1)} << false;
}

void tst_KeyConfigWgt::pageSwitchSequence()
{
    QFETCH(int, from);
    QFETCH(int, page);
    QFETCH(bool, calibrating);
    QFETCH(int, lightingMode);
    QFETCH(int, subPage);
    QFETCH(QStringList, expected);
    QFETCH(bool, keyColours);

    // The performance page's own sub-menu sets the sub-page and key selection
    // (the key picker's tabs share the object name, for the style sheet).
    QList<QToolButton *> subMenu;
    auto *performance = m_container->findChild<PerformancePageWgt *>();
    for (QToolButton *button : performance->findChildren<QToolButton *>("PerformancePageMenuBtn"))
        subMenu << button;
    QCOMPARE(subMenu.size(), 3);
    subMenu[subPage]->click();
    QCOMPARE(getPerformancePage(), subPage);

    emit m_hub->sigChangePage(from);
    setAdjustingState(calibrating);
    setLightingMode(lightingMode);
    setKRGBMode(!keyColours);

    SwitchRecorder recorder(m_hub.get(), stack());
    emit m_hub->sigChangePage(page);
    QCOMPARE(recorder.events, expected);
    QCOMPARE(getKRGBMode(), keyColours);
    QCOMPARE(getKeyConfigPage(), page);
    QCOMPARE(stack()->currentIndex(), page);
    // The hidden tabs keep their selection.
    QVERIFY(tabs().at(0)->isChecked());
}

void tst_KeyConfigWgt::unknownPageChangesNothing()
{
    emit m_hub->sigChangePage(2);
    SwitchRecorder recorder(m_hub.get(), stack());
    emit m_hub->sigChangePage(4);
    emit m_hub->sigChangePage(-1);
    QVERIFY(recorder.events.isEmpty());
    QCOMPARE(getKeyConfigPage(), 2);
    QCOMPARE(stack()->currentIndex(), 2);
}

void tst_KeyConfigWgt::tabTextsFollowLanguage()
{
    QCOMPARE(stack()->count(), 4);
    QVERIFY(qobject_cast<PerformancePageWgt *>(stack()->widget(1)));
    QVERIFY(qobject_cast<AdvancedKeySetPageWgt *>(stack()->widget(3)));
    auto texts = [this] {
        QStringList out;
        for (QAbstractButton *tab : tabs())
            out << tab->text();
        return out;
    };
    QCOMPARE(texts(), (QStringList{"灯光设置", "快速触发", "自定义键", "高级键"}));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(m_container.get(), &change);
    QCOMPARE(texts(), (QStringList{"灯光设置", "性能设置", "自定义键", "高级键"}));
}

void tst_KeyConfigWgt::customKeyPageBuiltOnFirstShow()
{
    QVERIFY(m_container->findChildren<CustomKeySetPageWgt *>().isEmpty());
    emit m_hub->sigChangePage(2);
    auto *page = qobject_cast<CustomKeySetPageWgt *>(stack()->currentWidget());
    QVERIFY(page);
    QCOMPARE(stack()->count(), 4);
    QCOMPARE(stack()->indexOf(page), 2);
    emit m_hub->sigChangePage(0);
    emit m_hub->sigChangePage(2);
    QCOMPARE(stack()->currentWidget(), page);
    QCOMPARE(m_container->findChildren<CustomKeySetPageWgt *>().size(), 1);
}

void tst_KeyConfigWgt::resetAndClearReachThePages()
{
    // KeyInfo and the preset table are not meta-types: plain receivers.
    QList<QPair<int, QMap<KeyType, KeyType>>> presets;
    connect(m_hub.get(), &SignalObject::sigResetCustomKeyType, this,
            [&](int id, const QMap<KeyType, KeyType> &table) {
                presets.append({id, table});
            });
    m_container->resetCustomKeyPage();
    QCOMPARE(presets.size(), 1);
    QCOMPARE(presets.at(0).first, 0);
    const QMap<KeyType, KeyType> table = presets.at(0).second;
    QCOMPARE(table.size(), 25);
    QCOMPARE(int(table.value(KeyType(0))), 140);  // Esc -> Reset
    QCOMPARE(int(table.value(KeyType(77))), 149); // L-Win -> LockWin
    QCOMPARE(int(table.value(KeyType(86))), 146); // right arrow -> Spd+
    QVERIFY(!table.contains(KeyType(51)));

    auto *advanced = qobject_cast<AdvancedKeySetPageWgt *>(stack()->widget(3));
    for (int key : {35, 51, 52})
        emit m_hub->sigDeviceAdvanceBind(KeyInfo(key), BindEND);
    QCOMPARE(advanced->rowCount(), 3);
    QList<int> deleted;
    connect(m_hub.get(), &SignalObject::sigDeleteKeyBind, this,
            [&](const KeyInfo &info) { deleted << info.firstType; });
    m_container->clearAdvancedKeys();
    QCOMPARE(advanced->rowCount(), 0);
    QCOMPARE(deleted, (QList<int>{35, 51, 52}));
}

TANDRY_TEST_MAIN(tst_KeyConfigWgt)
#include "tst_keyconfigwgt.moc"
