// The performance page in the real main window against the simulated
// keyboard: global travel, per-key travel and rapid trigger on W A S D, dead
// zones and super-response set by the user reach the keyboard, and a fresh
// read-out shows all of them again, also when the keyboard answers late or
// loses a reply.

#include "KeyboardActionTestKit.h"
#include "MainWindowTestKit.h"
#include "PagesTestSteps.h"
#include "PerformancePageWgt.h"
#include "ResetEachCase.h"
#include "SendDataProgress.h"
#include "SessionState.h"
#include "SoftwareConfig.h"
#include "SwitchControl.h"
#include "TestKeyIds.h"
#include "TravelUnits.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

namespace {

const QList<int> kWasd{kW, kA, kS, kD};

constexpr int kRapidTriggerFlag = 0x20;
constexpr int kOwnTravelFlag = 0x10;
constexpr int kSuperResponseBit = 0x10;

// What a key of the simulated keyboard holds: travel, work mode (rapid
// trigger includes a travel of its own), press and release distances.
QString keyState(int keyType)
{
    const uint8_t index = SimKeyboardWriter::indexOf(keyType);
    const int mode = SimKbdControl::keyParam(index, KB2ParamKeyMode);
    return QStringLiteral("%1 %2 %3/%4")
        .arg(SimKbdControl::keyParam(index, KB2ParamTravel))
        .arg(mode & kRapidTriggerFlag ? "rapid"
             : mode & kOwnTravelFlag  ? "own"
                                      : "-")
        .arg(SimKbdControl::keyParam(index, 20))
        .arg(SimKbdControl::keyParam(index, 21));
}

// The same, as the layer-0 view shows it after a read-out.
QString shownKeyState(const MainWindowTestKit &kit, int keyType)
{
    const KeyInfo info = kit.view(0)->keyButton(keyType)->getKeyInfo();
    return QStringLiteral("%1 %2 %3/%4")
        .arg(mmToUm(info.keyTouchDis))
        .arg(info.isQuickTouch    ? "rapid"
             : info.isTouchDisSet ? "own"
                                  : "-")
        .arg(mmToUm(info.quickTouchPressDis))
        .arg(mmToUm(info.quickTouchUpDis));
}

QString id(int keyType) { return QString::number(keyType); }

QJsonObject touchEntry(int mode, int travel, int press, int release)
{
    return {{QStringLiteral("work-mode"), mode},
            {QStringLiteral("keyTouchDis"), travel},
            {QStringLiteral("quickTouchPressDis"), press},
            {QStringLiteral("quickTouchUpDis"), release}};
}

// Stores a profile with this global travel and these "KeyTouchDB" members,
// for the window to list when it starts.
bool storeTravelProfile(const QString &name, int globalUm, const QJsonObject &touch)
{
    QJsonObject profile = ProfileManager::CreateDefaultProfile();
    QJsonObject performance = profile.value(QStringLiteral("KeyPerformance")).toObject();
    performance.insert(QStringLiteral("global-key-touch"), globalUm);
    profile.insert(QStringLiteral("KeyPerformance"), performance);
    profile.insert(QStringLiteral("KeyTouchDB"), touch);
    return storeProfile(name, profile);
}

// A click on the stored profile's row, the window's question answered Yes;
// true once the keyboard has answered everything it was sent.
bool applyStored(MainWindowTestKit &kit, const QString &name)
{
    kit.answer(QMessageBox::Yes);
    chooseProfile(kit, kit.profiles()->ProfileIdForFile(name + QStringLiteral(".kb")));
    // The popup ends once the keyboard has answered every record. A name
    // query queued now would be answered before the profile's own requests,
    // which are queued when the window's apply runs.
    return QTest::qWaitFor([] { return SendDataProgress::instance()->value() == 100; }, kWaitMs);
}

bool keysHold(const QString &state)
{
    for (const int key : kWasd) {
        if (keyState(key) != state)
            return false;
    }
    return true;
}

} // namespace

class tst_MainWindowPerformance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard (LD_LIBRARY_PATH)");
        initKeyNameMap();
    }
    void settingsReachTheKeyboardAndComeBack_data();
    void settingsReachTheKeyboardAndComeBack();
    void keysFollowTheProfilesGlobalTravel();
    void rapidTriggerDistancesKeepTheirRange();
    void calibrationEndsWithTheWindowOrTheKeyboard_data();
    void calibrationEndsWithTheWindowOrTheKeyboard();
};

void tst_MainWindowPerformance::calibrationEndsWithTheWindowOrTheKeyboard_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("window closed") << QStringLiteral("close");
    QTest::newRow("keyboard unplugged and back") << QStringLiteral("replug");
}

// However calibration ends, the keyboard is told: a keyboard that went away
// while calibrating and stayed powered gets the stop when it is back.
void tst_MainWindowPerformance::calibrationEndsWithTheWindowOrTheKeyboard()
{
    QFETCH(QString, how);
    MainWindowTestKit kit;
    QVERIFY(startShown(kit));
    choosePage(kit, PerformancePageId);
    auto *page = kit.pages()->findChild<PerformancePageWgt *>();
    QTest::mouseClick(
        page->findChildren<QToolButton *>(QStringLiteral("PerformancePageMenuBtn")).at(CalibrationSubPageId),
        Qt::LeftButton);
    QTest::mouseClick(namedChild<QToolButton>(page, "AdjustingBtn"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(SimKbdControl::value("calibrating"), 1LL, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(kit.worker()->isCalibrating(), kWaitMs);

    if (how == QLatin1String("close")) {
        kit.window()->close();
    } else {
        kit.unplug();
        QCOMPARE(SimKbdControl::value("calibrating"), 1LL);
        SimKbdControl::clearLog();
        kit.plug();
        QVERIFY(kit.waitForReadOut());
    }
    QTRY_COMPARE_WITH_TIMEOUT(SimKbdControl::value("calibrating"), 0LL, kWaitMs);
    QVERIFY(kit::systemRequests(KB2ItemCalibrationEnd) >= 1);
    QVERIFY(!getAdjustingState());
}

void tst_MainWindowPerformance::settingsReachTheKeyboardAndComeBack_data()
{
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<int>("lostReply"); // command whose next reply is lost; -1 none
    QTest::newRow("prompt") << 0 << -1;
    QTest::newRow("replies 10 ms late") << 10 << -1;
    QTest::newRow("a sensitivity reply lost") << 0 << 0x29;
    QTest::newRow("a per-key reply lost") << 0 << 0x23;
}

void tst_MainWindowPerformance::settingsReachTheKeyboardAndComeBack()
{
    QFETCH(int, latencyMs);
    QFETCH(int, lostReply);
    MainWindowTestKit kit;
    QVERIFY(startShown(kit));
    QVERIFY(!kit.readOutFailed());
    auto *page = kit.pages()->findChild<PerformancePageWgt *>();
    QVERIFY(page);
    const auto edit = [page](const char *name) { return namedChild<QLineEdit>(page, name); };
    const auto toggle = [page](const char *name) { return namedChild<SwitchControl>(page, name); };

    // What the simulated keyboard holds when it starts.
    QCOMPARE(edit("globalEdit")->text(), QStringLiteral("2.00"));
    QCOMPARE(edit("pressDeadZoneEdit")->text(), QStringLiteral("0.10"));
    QCOMPARE(edit("releaseDeadZoneEdit")->text(), QStringLiteral("0.10"));
    QVERIFY(!toggle("superSwitch")->isToggled());

    SimKbdControl::setLatency(latencyMs);
    QueuedSignalSpy failures(kit.worker(), &KeyboardAction::sigKB2RequestFailed);
    ToastLog toasts;
    if (lostReply >= 0)
        SimKbdControl::addFault(lostReply, SimKbdControl::NoReply, 0, 1);

    choosePage(kit, PerformancePageId);
    QVERIFY(page->isVisible());
    typeAndReturn(edit("globalEdit"), QStringLiteral("1.37"));
    QTRY_COMPARE_WITH_TIMEOUT(SimKbdControl::value("gdBi"), 1370, kWaitMs);

    // W A S D checked on the view, then their travel and rapid trigger.
    QList<QToolButton *> column = page->findChildren<QToolButton *>(QStringLiteral("SelectAllBtn"));
    QCOMPARE(column.size(), 4);
    QTest::mouseClick(column.at(0), Qt::LeftButton);
    for (const int key : kWasd)
        QVERIFY2(kit.view(0)->keyButton(key)->isKeyChecked(), qPrintable(getKeyName(key)));
    typeAndReturn(edit("singleEdit"), QStringLiteral("0.85"));
    QTRY_VERIFY2_WITH_TIMEOUT(keysHold(QStringLiteral("850 own 300/300")), qPrintable(keyState(kW)), kWaitMs);
    QVERIFY(!toggle("quickTouchSwitch")->isToggled());
    QTest::mouseClick(toggle("quickTouchSwitch"), Qt::LeftButton);
    QTRY_VERIFY2_WITH_TIMEOUT(keysHold(QStringLiteral("850 rapid 300/300")), qPrintable(keyState(kW)),
                              kWaitMs);
    typeAndReturn(edit("pressEdit"), QStringLiteral("0.25"));
    typeAndReturn(edit("releaseEdit"), QStringLiteral("0.40"));
    QTRY_VERIFY2_WITH_TIMEOUT(keysHold(QStringLiteral("850 rapid 250/400")), qPrintable(keyState(kW)),
                              kWaitMs);

    // The advanced sub-page: dead zones and super-response.
    QList<QToolButton *> menu = page->findChildren<QToolButton *>(QStringLiteral("PerformancePageMenuBtn"));
    QTest::mouseClick(menu.at(AdvancedSubPageId), Qt::LeftButton);
    QTest::mouseClick(toggle("triggerOptSwitch"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(SimKbdControl::value("dt_dB"), 200, kWaitMs);
    typeAndReturn(edit("releaseDeadZoneEdit"), QStringLiteral("0.35"));
    QTRY_COMPARE_WITH_TIMEOUT(SimKbdControl::value("dt_RdB"), 350, kWaitMs);
    QTest::mouseClick(toggle("superSwitch"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(SimKbdControl::value("bitmap") & kSuperResponseBit, kWaitMs);
    QVERIFY(SoftwareConfig::instance()->getSuperLightSpeed());

    // A lost reply is told; what the keyboard did stays done.
    verifyOnlyLossTold(kit, failures, toasts, lostReply);

    // Whatever was shown before, a fresh read-out shows the keyboard.
    QVERIFY(readOutAgain(kit));
    QCOMPARE(edit("globalEdit")->text(), QStringLiteral("1.37"));
    QCOMPARE(namedChild<QSlider>(page, "pressDeadZoneSlider")->value(), 20);
    QCOMPARE(namedChild<QSlider>(page, "releaseDeadZoneSlider")->value(), 35);
    QCOMPARE(edit("releaseDeadZoneEdit")->text(), QStringLiteral("0.35"));
    QVERIFY(toggle("superSwitch")->isToggled());
    for (const int key : kWasd)
        QCOMPARE(shownKeyState(kit, key), QStringLiteral("850 rapid 250/400"));
    QCOMPARE(shownKeyState(kit, 37), QStringLiteral("1370 - 300/300")); // R: the global travel

    const QJsonObject profile = kit.profiles()->currentProfile();
    const QJsonObject performance = profile.value(QStringLiteral("KeyPerformance")).toObject();
    QCOMPARE(performance.value(QStringLiteral("global-key-touch")).toInt(), 1370);
    QCOMPARE(performance.value(QStringLiteral("deadSpacePress")).toInt(), 200);
    QCOMPARE(performance.value(QStringLiteral("deadSpaceRelease")).toInt(), 350);
    QCOMPARE(performance.value(QStringLiteral("super-light-speed")).toBool(), true);
    const QJsonObject touch = profile.value(QStringLiteral("KeyTouchDB")).toObject();
    for (const int key : kWasd) {
        const QJsonObject entry = touch.value(QString::number(key)).toObject();
        QCOMPARE(entry.value(QStringLiteral("keyTouchDis")).toInt(), 850);
        QCOMPARE(entry.value(QStringLiteral("quickTouchPressDis")).toInt(), 250);
        QCOMPARE(entry.value(QStringLiteral("quickTouchUpDis")).toInt(), 400);
        QCOMPARE(entry.value(QStringLiteral("work-mode")).toInt(), 2);
    }
}

// A profile whose global travel differs from the keyboard's: afterwards
// every key either follows the new global travel or has the travel of its
// own that the profile names, on the keyboard and on the screen, also once
// the user switched rapid trigger on and off.
void tst_MainWindowPerformance::keysFollowTheProfilesGlobalTravel()
{
    MainWindowTestKit kit;
    // The keyboard is at 2.00 mm. The profile: 1.20 mm; W a travel of its
    // own of 2.00 mm, Q the global travel, the other keys not named.
    QVERIFY(storeTravelProfile(
        QStringLiteral("travel"), 1200,
        {{id(kW), touchEntry(1, 2000, 300, 300)}, {id(kQ), touchEntry(0, 2000, 300, 300)}}));
    QVERIFY(startShown(kit));
    QVERIFY(applyStored(kit, QStringLiteral("travel")));

    QCOMPARE(int(SimKbdControl::value("gdBi")), 1200);
    QCOMPARE(keyState(kW), QStringLiteral("2000 own 300/300"));
    for (const int key : {kQ, kR})
        QCOMPARE(keyState(key), QStringLiteral("1200 - 300/300"));
    QTRY_COMPARE_WITH_TIMEOUT(getGlobalTouchDis(), 1.2, kWaitMs);
    QCOMPARE(shownKeyState(kit, kW), QStringLiteral("2000 own 300/300"));
    for (const int key : {kQ, kR})
        QCOMPARE(shownKeyState(kit, key), QStringLiteral("1200 - 300/300"));

    // Rapid trigger on and off: Q goes back to the global travel.
    choosePage(kit, PerformancePageId);
    auto *page = kit.pages()->findChild<PerformancePageWgt *>();
    KeyboardBtn *q = kit.view(0)->keyButton(kQ);
    QTest::mouseClick(q, Qt::LeftButton);
    QVERIFY(q->isKeyChecked());
    QCOMPARE(namedChild<QLineEdit>(page, "singleEdit")->text(), QStringLiteral("1.20"));
    auto *rapid = namedChild<SwitchControl>(page, "quickTouchSwitch");
    QTest::mouseClick(rapid, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(keyState(kQ), QStringLiteral("1200 rapid 300/300"), kWaitMs);
    QTest::mouseClick(rapid, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(keyState(kQ), QStringLiteral("1200 - 300/300"), kWaitMs);
    QCOMPARE(shownKeyState(kit, kQ), QStringLiteral("1200 - 300/300"));
}

// Rapid-trigger distances are no travel: below the minimum travel (0.1 mm)
// they are shown, kept and sent as the keyboard or the profile has them;
// beyond the maximum travel they are cut to it.
void tst_MainWindowPerformance::rapidTriggerDistancesKeepTheirRange()
{
    MainWindowTestKit kit;
    QVERIFY(storeTravelProfile(QStringLiteral("distances"), 2000, {{id(kD), touchEntry(2, 1500, 70, 5000)}}));
    SimKbdControl::plug();
    const uint8_t s = SimKeyboardWriter::indexOf(kS);
    QVERIFY(kit.writer().writeKeys({{s, KB2ParamKeyMode, kRapidTriggerFlag},
                                    {s, KB2ParamTravel, 1500},
                                    {s, KB2ParamRtPress, 50},
                                    {s, KB2ParamRtRelease, 60}}));
    QVERIFY(startShown(kit));
    QCOMPARE(shownKeyState(kit, kS), QStringLiteral("1500 rapid 50/60"));
    const QJsonObject stored = kit.profiles()
                                   ->currentProfile()
                                   .value(QStringLiteral("KeyTouchDB"))
                                   .toObject()
                                   .value(id(kS))
                                   .toObject();
    QCOMPARE(stored, touchEntry(2, 1500, 50, 60));

    // Checked on the page, S shows them; rapid trigger off and on again
    // sends them back as they were.
    choosePage(kit, PerformancePageId);
    auto *page = kit.pages()->findChild<PerformancePageWgt *>();
    QTest::mouseClick(kit.view(0)->keyButton(kS), Qt::LeftButton);
    QCOMPARE(namedChild<QLineEdit>(page, "pressEdit")->text(), QStringLiteral("0.05"));
    QCOMPARE(namedChild<QLineEdit>(page, "releaseEdit")->text(), QStringLiteral("0.06"));
    auto *rapid = namedChild<SwitchControl>(page, "quickTouchSwitch");
    QVERIFY(rapid->isToggled());
    QTest::mouseClick(rapid, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(keyState(kS), QStringLiteral("1500 own 50/60"), kWaitMs);
    QTest::mouseClick(rapid, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(keyState(kS), QStringLiteral("1500 rapid 50/60"), kWaitMs);

    // From a profile: each distance within its own range.
    QVERIFY(applyStored(kit, QStringLiteral("distances")));
    QCOMPARE(keyState(kD), QStringLiteral("1500 rapid 70/4000"));
    QTRY_COMPARE_WITH_TIMEOUT(shownKeyState(kit, kD), QStringLiteral("1500 rapid 70/4000"), kWaitMs);
}

TANDRY_TEST_MAIN(tst_MainWindowPerformance)
#include "tst_mainwindowperformance.moc"
