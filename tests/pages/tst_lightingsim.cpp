// The lighting page against the simulated keyboard: what the keyboard
// reports is shown and kept in the profile, and applying that profile after
// the user changed the lighting gives the keyboard its lighting back, read
// back from the keyboard itself, also when it answers late.

#include "KeyboardActionTestKit.h"
#include "LightingTestKit.h"
#include "ResetEachCase.h"

using namespace lighting;

namespace {

// Asks the keyboard for its lighting and waits for the answer.
STU_BoardFromPRGB readLighting(SignalRecorder &recorder)
{
    const int before = recorder.count(QStringLiteral("ColorLights"));
    STU_BoardRequest request = initBoardRequest();
    request.type = KB2ReqLighting;
    request.writeFlag = 0;
    KeyboardAction::instance()->pushRequest(request);
    if (!recorder.waitFor(QStringLiteral("ColorLights"), before + 1))
        return {};
    return recorder.last(QStringLiteral("ColorLights")).at(0).value<STU_BoardFromPRGB>();
}

} // namespace

class tst_LightingSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(SimKbdControl::available(), "the simulated keyboard is not loaded"); }
    void cleanupTestCase()
    {
        KeyboardAction::instance()->closeDevice();
        SimKbdControl::reset();
    }

    void profileRestoresKeyboardLighting_data()
    {
        QTest::addColumn<int>("latencyMs");
        QTest::newRow("prompt") << 0;
        QTest::newRow("late answers") << 15;
    }

    void profileRestoresKeyboardLighting()
    {
        QFETCH(int, latencyMs);
        WorkDir dir;
        SoftwareConfig::instance()->setSuperLightSpeed(false);
        SignalRecorder recorder(KeyboardAction::instance());
        QVERIFY(kit::connectFresh(recorder));
        SimKbdControl::setLatency(latencyMs);

        SignalObject hub;
        ProfileManager profiles;
        giveProfile(profiles);
        ColorConfigWgt page(nullptr, nullptr, &profiles, &hub);

        // The simulated keyboard starts lit with effect 2 (mode byte 3).
        const STU_BoardFromPRGB original = readLighting(recorder);
        QVERIFY(original.bitmap & 0x01);
        QCOMPARE(int(original.rgb_mode), 3);
        QCOMPARE(checkedMode(&page), 2);
        QCOMPARE(checkedIndex(effectButtons(&page)), 2);
        const QVariantHash saved = rgbSection(profiles);
        QCOMPARE(saved.value(QStringLiteral("rgb-mode")).toInt(), 4);

        // The user changes the lighting; each write is answered.
        effectButtons(&page).at(11)->click();
        releaseSliderAt(brightnessSlider(&page), 0);
        releaseSliderAt(speedSlider(&page), 4);
        clickSwitch(directionSwitch(&page));
        sleepBox(&page)->setCurrentIndex(5);
        emit sleepBox(&page)->activated(5);
        QVERIFY(kit::settled(recorder));
        const STU_BoardFromPRGB changed = readLighting(recorder);
        QCOMPARE(int(changed.rgb_mode), 12);
        QCOMPARE(int(changed.rgb_sleep), 15);

        emit profiles.sigUIProfileColorLights(saved);
        QVERIFY(kit::settled(recorder));

        const STU_BoardFromPRGB now = readLighting(recorder);
        QCOMPARE(now.bitmap & 0x03, original.bitmap & 0x03);
        QCOMPARE(now.rgb_mode, original.rgb_mode);
        QCOMPARE(now.grayscale, original.grayscale);
        QCOMPARE(now.rgb_speed, original.rgb_speed);
        QCOMPARE(now.rgb_sleep, original.rgb_sleep);
        QCOMPARE(checkedIndex(effectButtons(&page)), 2);
        QCOMPARE(rgbSection(profiles), saved);
        QCOMPARE(recorder.count(QStringLiteral("RequestFailed")), 0);
        SimKbdControl::setLatency(0);
    }
};

TANDRY_TEST_MAIN(tst_LightingSim)
#include "tst_lightingsim.moc"
