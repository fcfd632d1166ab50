// The lighting page in the real main window against the simulated keyboard:
// a profile chosen in the window's list gives the keyboard its lighting;
// after the user changed the lighting on the page and another profile was chosen,
// choosing the first again gives the keyboard back the lighting it had, and
// a fresh read-out shows that lighting on the page. Also when the keyboard
// answers late or loses a lighting reply.

#include "LightingModes.h"
#include "LightingTestKit.h"
#include "MainWindowTestKit.h"
#include "PagesTestSteps.h"
#include "ResetEachCase.h"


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
    return storeProfile(name, profile);
}

// The keyboard's lighting as another program leaves it: its defaults, with
// super-response on or off.
bool writeSuperResponse(SimKeyboardWriter &writer, bool on)
{
    STU_BoardFromPRGB lighting = STU_BoardFromPRGB::defaults();
    if (on)
        lighting.bitmap |= STU_BoardFromPRGB::SuperResponse;
    KB2Frame frame;
    kb2_build_prgb(frame, kKB2Write, lighting);
    return writer.send(frame);
}

// Per-key colour records sent, and of them the records that end a table.
QPair<int, int> colourRecordsSent()
{
    constexpr uint8_t kTableEnd = 254;
    QPair<int, int> sent{0, 0};
    for (const std::string &hex : SimKbdControl::frames('>')) {
        const QByteArray frame = QByteArray::fromHex(QByteArray::fromStdString(hex));
        if (frame.size() < 6 || uint8_t(frame[2]) != KB2CmdKeyColours || uint8_t(frame[4]) != kKB2Write)
            continue;
        ++sent.first;
        if (uint8_t(frame[5]) == kTableEnd)
            ++sent.second;
    }
    return sent;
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
    void presetResetSendsTheTableOnce_data();
    void presetResetSendsTheTableOnce();
    void superResponseFollowsTheKeyboard();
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
    QueuedSignalSpy failures(kit.worker(), &KeyboardAction::sigKB2RequestFailed);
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

void tst_MainWindowLighting::presetResetSendsTheTableOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("the current preset") << QStringLiteral("重置当前预设");
    QTest::newRow("all presets") << QStringLiteral("重置所有预设");
}

// A reset preset is shown on the keys and goes to the keyboard: one per-key
// colour table, not two.
void tst_MainWindowLighting::presetResetSendsTheTableOnce()
{
    QFETCH(QString, button);
    MainWindowTestKit kit;
    QVERIFY(startShown(kit));
    choosePage(kit, LightingPageId);
    auto *page = kit.pages()->findChild<ColorConfigWgt *>();
    QVERIFY(page);
    QTest::mouseClick(modeButtons(page).at(3), Qt::LeftButton); // per-key colours
    QTRY_COMPARE_WITH_TIMEOUT(int(SimKbdControl::value("rgb_mode")), LightingModes::kPerKeyByte, kWaitMs);
    QVERIFY(requestsDone(kit));
    SimKbdControl::clearLog();

    QToolButton *reset = buttonWithText(page, button);
    QVERIFY(reset && reset->isVisible());
    QTest::mouseClick(reset, Qt::LeftButton);
    QVERIFY(requestsDone(kit));
    const QPair<int, int> sent = colourRecordsSent();
    QCOMPARE(sent.second, 1);
    // The table's records: 14 keys each, then the end.
    const int keys = kit.view(0)->keyButtons().size();
    QCOMPARE(sent.first, (keys + 13) / 14 + 1);
}

// The flag behind the lighting page's question is the keyboard's: a
// keyboard in super-response mode is asked about, one that left it is not.
void tst_MainWindowLighting::superResponseFollowsTheKeyboard()
{
    MainWindowTestKit kit;
    SimKbdControl::plug();
    QVERIFY(writeSuperResponse(kit.writer(), true));
    QVERIFY(startShown(kit));
    QVERIFY(!kit.readOutFailed());
    choosePage(kit, LightingPageId);
    auto *page = kit.pages()->findChild<ColorConfigWgt *>();
    QVERIFY(page);
    QStringList asked;
    page->setQuestion([&asked](QWidget *, const QString &title, const QString &) {
        asked << title;
        return QMessageBox::No;
    });
    const int brightness = int(SimKbdControl::value("grayscale"));
    QVERIFY(brightness != 1);

    // On in the keyboard: the change is asked about, and "No" keeps it out.
    releaseSliderAt(brightnessSlider(page), 1);
    QCOMPARE(asked, QStringList{QStringLiteral("超光速提示")});
    QCOMPARE(brightnessSlider(page)->value(), brightness);
    QVERIFY(requestsDone(kit));
    QCOMPARE(int(SimKbdControl::value("grayscale")), brightness);
    QVERIFY(SimKbdControl::value("bitmap") & STU_BoardFromPRGB::SuperResponse);

    // Another program switched it off: after the next read-out a lighting
    // change goes out without a question.
    QVERIFY(writeSuperResponse(kit.writer(), false));
    QVERIFY(readOutAgain(kit));
    releaseSliderAt(brightnessSlider(page), 1);
    QCOMPARE(asked.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(int(SimKbdControl::value("grayscale")), 1, kWaitMs);
}

TANDRY_TEST_MAIN(tst_MainWindowLighting)
#include "tst_mainwindowlighting.moc"
