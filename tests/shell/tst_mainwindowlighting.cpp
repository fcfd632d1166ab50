// The lighting page in the real main window against the simulated keyboard:
// a profile chosen in the window's list gives the keyboard its lighting;
// after the user changed the lighting on the page and another profile was chosen,
// choosing the first again gives the keyboard back the lighting it had, and
// a fresh read-out shows that lighting on the page. Also when the keyboard
// answers late or loses a lighting reply.

#include "FileItemWgt.h"
#include "FileListWgt.h"
#include "LightingTestKit.h"
#include "MainWindowTestKit.h"
#include "PagesTestSteps.h"
#include "ProfileFile.h"
#include "ResetEachCase.h"

#include <QSignalSpy>

using namespace lighting;

namespace {

// The keyboard's lighting as the simulated keyboard holds it, its flag
// byte (lit, direction, super-response) last.
QString keyboardLighting()
{
    return QStringLiteral("mode %1 brightness %2 speed %3 sleep %4 flags %5")
        .arg(SimKbdControl::value("rgb_mode"))
        .arg(SimKbdControl::value("grayscale"))
        .arg(SimKbdControl::value("rgb_speed"))
        .arg(SimKbdControl::value("rgb_sleep"))
        .arg(SimKbdControl::value("bitmap"), 2, 16, QLatin1Char('0'));
}

QString keyboardLightingButFlags() { return keyboardLighting().section(QStringLiteral(" flags"), 0, 0); }

// The same, as the lighting page shows it.
QString shownLighting(QWidget *page)
{
    return QStringLiteral("mode %1 effect %2 brightness %3 speed %4 sleep %5 %6")
        .arg(checkedMode(page))
        .arg(checkedIndex(effectButtons(page)))
        .arg(brightnessSlider(page)->value())
        .arg(speedSlider(page)->value())
        .arg(sleepBox(page)->currentText())
        .arg(directionSwitch(page)->isToggled() ? "forward" : "backward");
}

bool writeProfile(const QString &name, const QVariantHash &rgb)
{
    QJsonObject profile = ProfileManager::CreateDefaultProfile();
    profile.insert(QStringLiteral("KeyboardRGB"), QJsonObject::fromVariantHash(rgb));
    QString error;
    QDir().mkpath(QStringLiteral("LocalProfile"));
    return ProfileFile::write(QStringLiteral("LocalProfile/") + name + QStringLiteral(".kb"), profile, error);
}

// A click on the profile's row in the window's list (the window's question
// is answered Yes).
void chooseProfile(MainWindowTestKit &kit, int id)
{
    auto *list = kit.window()->findChild<FileListWgt *>();
    QVERIFY(kit.clickProfileRow(list->rowOfId(id)));
}

QVariantHash rgb(int mode, int brightness, int speed, int sleep, bool forward)
{
    return {{QStringLiteral("rgb-mode"), mode},
            {QStringLiteral("rgb-luminance"), brightness},
            {QStringLiteral("rgb-speed"), speed},
            {QStringLiteral("rgb-sleep"), sleep},
            {QStringLiteral("rgb-direction"), forward}};
}

} // namespace

class tst_MainWindowLighting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard (LD_LIBRARY_PATH)");
        initKeyNameMap();
    }
    void profileRestoresTheLighting_data();
    void profileRestoresTheLighting();
};

void tst_MainWindowLighting::profileRestoresTheLighting_data()
{
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<int>("lostReply"); // command whose next reply is lost; -1 none
    QTest::newRow("prompt") << 0 << -1;
    QTest::newRow("replies 10 ms late") << 10 << -1;
    QTest::newRow("a lighting reply lost") << 0 << int(KB2CmdLighting);
}

void tst_MainWindowLighting::profileRestoresTheLighting()
{
    QFETCH(int, latencyMs);
    QFETCH(int, lostReply);
    MainWindowTestKit kit;
    // A: effect 7 (mode byte 8), dim, fast, 10 minutes, forward.
    // B: static (mode byte 0), bright, slow, never asleep, backward.
    QVERIFY(writeProfile(QStringLiteral("A"), rgb(9, 1, 4, 10, true)));
    QVERIFY(writeProfile(QStringLiteral("B"), rgb(1, 4, 0, 0, false)));
    QVERIFY(startShown(kit));
    kit.answer(QMessageBox::Yes);
    QVERIFY(!kit.readOutFailed());
    const int a = kit.profiles()->ProfileIdForFile(QStringLiteral("A.kb"));
    const int b = kit.profiles()->ProfileIdForFile(QStringLiteral("B.kb"));
    QVERIFY(a > 0 && b > 0);
    auto *page = kit.pages()->findChild<ColorConfigWgt *>();
    QVERIFY(page);
    choosePage(kit, LightingPageId);
    SimKbdControl::setLatency(latencyMs);
    QSignalSpy failures(kit.worker(), &KeyboardAction::sigKB2RequestFailed);
    ToastLog toasts;

    chooseProfile(kit, a);
    QTRY_COMPARE_WITH_TIMEOUT(keyboardLightingButFlags(),
                              QStringLiteral("mode 8 brightness 1 speed 4 sleep 10"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(shownLighting(page),
                              QStringLiteral("mode 2 effect 7 brightness 1 speed 4 "
                                             "sleep 10 min forward"),
                              kWaitMs);
    const QString lightingOfA = keyboardLighting();
    const QString pageOfA = shownLighting(page);

    // The user changes every part of it on the page.
    if (lostReply >= 0)
        SimKbdControl::addFault(lostReply, SimKbdControl::NoReply, 0, 1);
    QTest::mouseClick(effectButtons(page).at(11), Qt::LeftButton);
    releaseSliderAt(brightnessSlider(page), 3);
    releaseSliderAt(speedSlider(page), 1);
    clickSwitch(directionSwitch(page));
    sleepBox(page)->setCurrentIndex(2);
    emit sleepBox(page)->activated(2);
    QTRY_COMPARE_WITH_TIMEOUT(shownLighting(page),
                              QStringLiteral("mode 2 effect 11 brightness 3 speed 1 "
                                             "sleep 3 min backward"),
                              kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(keyboardLightingButFlags(),
                              QStringLiteral("mode 12 brightness 3 speed 1 sleep 3"), kWaitMs);
    QVERIFY(keyboardLighting() != lightingOfA);

    chooseProfile(kit, b);
    QTRY_COMPARE_WITH_TIMEOUT(keyboardLightingButFlags(),
                              QStringLiteral("mode 0 brightness 4 speed 0 sleep 0"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(checkedMode(page), 1, kWaitMs);

    chooseProfile(kit, a);
    QTRY_COMPARE_WITH_TIMEOUT(keyboardLighting(), lightingOfA, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(shownLighting(page), pageOfA, kWaitMs);
    verifyOnlyLossTold(kit, failures, toasts, lostReply);
    const QString applyQuestion = QStringLiteral("应用配置|是否应用该配置到键盘？");
    QCOMPARE(kit.questions(), (QStringList{applyQuestion, applyQuestion, applyQuestion}));

    // Read back from the keyboard itself.
    QVERIFY(readOutAgain(kit));
    QCOMPARE(shownLighting(page), pageOfA);
    QCOMPARE(keyboardLighting(), lightingOfA);
}

TANDRY_TEST_MAIN(tst_MainWindowLighting)
#include "tst_mainwindowlighting.moc"
