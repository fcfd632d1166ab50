/*
 * Drives the keyboard lighting page through Qt Test and compares four places: the widgets, the
 * records committed to the device model, the profile's RGB section and the global lighting mode.
 * Test cases build a fresh PageFixture and feed the page from three sides: report() plays the
 * keyboard, clicks and hand-emitted signals play the user, and sigUIProfileColorLights plays a
 * profile being applied. A report may rewrite the profile but commits nothing to the device; an
 * applied profile commits one record and leaves the profile as it was. That split keeps the two
 * directions from feeding each other.
 */
#include "LightingTestKit.h"
#include "RecordingModel.h"

#include "KeyboardAction.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>

#include <memory>

using namespace lighting;

namespace {

// One question the page put to the user, recorded in place of a message box so that a test can
// check its wording and how often it came.
struct Asked {
    QString title;
    QString text;
};

// The page with its own hub, profile and recording data model, in a
// working directory of its own.
struct PageFixture {
    // Members are built from top to bottom and destroyed in reverse, so the directory is set up
    // before the objects below it, and the page goes before the hub, profiles and model it holds
    // pointers to.
    WorkDir dir;
    SignalObject hub;
    ProfileManager profiles;
    RecordingModel device;
    std::unique_ptr<ColorConfigWgt> page;
    QList<Asked> asked;
    // Yes lets a questioned change through; a test that wants it declined sets No before touching
    // the control.
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    PageFixture()
    {
        // KeyboardAction and SoftwareConfig are singletons shared by the cases, so the reset comes
        // first and the starting values after it, all before the page is constructed.
        resetGlobalStateForTests();
        setLightingMode(-1); // so the page's own value shows
        // With this flag set, the brightness, speed, sleep and direction controls ask before they
        // change anything; tests that want the question switch it on themselves.
        SoftwareConfig::instance()->setSuperLightSpeed(false);
        giveProfile(profiles);
        page =
            std::make_unique<ColorConfigWgt>(nullptr, KeyboardAction::instance(), &profiles, &hub, &device);
        // The lambda keeps the fixture's address and reads the answer at the moment of the
        // question, so a test may change it after construction.
        page->setQuestion([this](QWidget *, const QString &title, const QString &text) {
            asked.append({title, text});
            return answer;
        });
    }

    // The keyboard reports its lighting: the device link stores the record
    // in the model, then signals it.
    void report(const STU_BoardFromPRGB &r)
    {
        // Storing comes first because later edits on the page build on the record the model holds,
        // not just on the one carried by the signal.
        device.storeBoardRecord(QVariant::fromValue(r));
        emit KeyboardAction::instance()->sigKB2ColorLights(QVariant::fromValue(r));
    }

    // The history of what the page wrote to the keyboard, newest last. Records passed to report()
    // are not in it, which lets tests tell a write from a mere display.
    QList<STU_BoardFromPRGB> sent() const { return device.committed<STU_BoardFromPRGB>(); }
    // With nothing sent this gives a default record instead of reading from an empty list. A zero
    // field therefore doesn't prove a write by itself; the size of sent() does.
    STU_BoardFromPRGB lastSent() const { return sent().isEmpty() ? STU_BoardFromPRGB() : sent().last(); }
    // The record the model holds now, whether it came from a report or from the page's own write,
    // which is what lets a test echo a write back.
    STU_BoardFromPRGB held() const { return device.boardRecord(12).value<STU_BoardFromPRGB>(); }
};

// The position in this list is the combo box index that tests use as a bare number: 2 is 3 min, 4
// is 10, 10 is 60, 11 is 120, and 12 is the last entry, stored as 0 minutes. Inserting an entry
// shifts those numbers. The texts are compared exactly, including "25min" without a space.
const QStringList kSleepTexts{QStringLiteral("1 min"),  QStringLiteral("2 min"),  QStringLiteral("3 min"),
                              QStringLiteral("5 min"),  QStringLiteral("10 min"), QStringLiteral("15 min"),
                              QStringLiteral("20 min"), QStringLiteral("25min"),  QStringLiteral("30 min"),
                              QStringLiteral("45 min"), QStringLiteral("60 min"), QStringLiteral("120 min"),
                              QStringLiteral("从不")};

QStringList itemTexts(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data isn't a test of its
// own: it supplies the rows for the slot with the same name before the suffix, so the two must be
// renamed together.
class tst_ColorConfigWgt : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void deviceModeTable_data();
    void deviceModeTable();
    void deviceSleep_data();
    void deviceSleep();
    void notALightingRecord();
    void modeButtonsSend();
    void staticColours();
    void effectClick();
    void sleepEntryChosen();
    void sliderGrooveClickCounts();
    void superResponseQuestion_data();
    void superResponseQuestion();
    void othersNeverAsk();
    void profileApplied_data();
    void profileApplied();
    void profileRestoresKeyboardLighting_data();
    void profileRestoresKeyboardLighting();
    void languageChange();
};

void tst_ColorConfigWgt::construction()
{
    PageFixture f;
    QWidget *page = f.page.get();
    QCOMPARE(checkedMode(page), 0);
    QCOMPARE(subPages(page)->currentIndex(), 0);
    QCOMPARE(checkedIndex(effectButtons(page)), 0);
    QCOMPARE(effectButtons(page).size(), 20);
    // No static colour is checked until a record or a click picks one, while effect 0 is checked
    // from the start.
    QCOMPARE(checkedIndex(staticButtons(page)), -1);
    QCOMPARE(brightnessSlider(page)->value(), 4);
    QCOMPARE(speedSlider(page)->value(), 4);
    QCOMPARE(sleepBox(page)->currentText(), QStringLiteral("1 min"));
    QCOMPARE(itemTexts(sleepBox(page)), kSleepTexts);
    QVERIFY(!directionSwitch(page)->isToggled());
    QCOMPARE(directionTitle(page), QStringLiteral("反向"));
    // The fixture left -1 here, so 0 proves that the page set the mode while it was being built.
    QCOMPARE(getLightingMode(), 0);
    // Building the page must not write to the keyboard or alter the profile, or opening it would
    // overwrite the user's lighting with the widgets' starting values.
    QVERIFY(f.device.commits.isEmpty());
    QCOMPARE(rgbSection(f.profiles), defaultSection());
    for (const char *text : {"关闭", "静态", "动态", "自定义", "随波逐流", "活力弹球"})
        QVERIFY2(buttonWithText(page, QString::fromUtf8(text)), text);
}

// Bit 0x01 of the bitmap means lit. When lit, mode byte 0 is static, 1 to 20 are effects 0 to 19,
// and 21 upwards is per-key. The profile stores the mode byte plus one and keeps 0 for off: effect
// 4 has mode byte 5 and is stored as 6. Per-key lighting also sets the global lighting mode to 15.
void tst_ColorConfigWgt::deviceModeTable_data()
{
    QTest::addColumn<int>("bitmap");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("shownMode");
    QTest::addColumn<int>("staticChecked");
    QTest::addColumn<int>("effectChecked");
    QTest::addColumn<int>("profileMode");
    QTest::addColumn<int>("lightingMode");
    // Effect 0 is checked at construction; -1: no static button checked.
    QTest::newRow("static colour 3") << 0x01 << 0 << 3 << 1 << 3 << 0 << 1 << 0;
    // A colour number past the last button, here 9 where 7 is the highest, falls back to button 0.
    QTest::newRow("static colour 9") << 0x01 << 0 << 9 << 1 << 0 << 0 << 1 << 0;
    QTest::newRow("colourful") << 0x01 << 0 << 7 << 1 << 7 << 0 << 1 << 0;
    // With the lit bit clear the page shows off and stores 0, yet the mode byte still picks the
    // checked effect, so 5 checks effect 4.
    QTest::newRow("off, effect 4") << 0x00 << 5 << 0 << 0 << -1 << 4 << 0 << 0;
    QTest::newRow("effect 4") << 0x01 << 5 << 0 << 2 << -1 << 4 << 6 << 0;
    // Mode byte 20 is the last effect and 21 the first per-key value, so this row and the next pin
    // both sides of that border. Bit 0x02 in 0x03 is the direction.
    QTest::newRow("effect 19") << 0x03 << 20 << 0 << 2 << -1 << 19 << 21 << 0;
    QTest::newRow("per-key 21") << 0x01 << 21 << 0 << 3 << -1 << 0 << 22 << 15;
    QTest::newRow("per-key 30") << 0x11 << 30 << 0 << 3 << -1 << 0 << 31 << 15;
    // Off wins over per-key: mode byte 21 without the lit bit leaves the lighting mode at 0.
    QTest::newRow("off, per-key") << 0x10 << 21 << 0 << 0 << -1 << 0 << 0 << 0;
}

void tst_ColorConfigWgt::deviceModeTable()
{
    QFETCH(int, bitmap);
    QFETCH(int, mode);
    QFETCH(int, color);
    QFETCH(int, shownMode);
    QFETCH(int, staticChecked);
    QFETCH(int, effectChecked);
    QFETCH(int, profileMode);
    QFETCH(int, lightingMode);
    PageFixture f;
    QWidget *page = f.page.get();
    f.report(record(uint8_t(bitmap), uint8_t(mode), uint8_t(color)));

    QCOMPARE(checkedMode(page), shownMode);
    QCOMPARE(subPages(page)->currentIndex(), shownMode);
    QCOMPARE(checkedIndex(staticButtons(page)), staticChecked);
    QCOMPARE(checkedIndex(effectButtons(page)), effectChecked);
    QCOMPARE(getLightingMode(), lightingMode);
    QVERIFY2(f.device.commits.isEmpty(), "showing the keyboard's lighting sends nothing");

    // Brightness 3, speed 2 and sleep 10 are the values record() fills in when a test doesn't set
    // them; other tests rely on the same numbers.
    QCOMPARE(brightnessSlider(page)->value(), 3);
    QCOMPARE(speedSlider(page)->value(), 2);
    QCOMPARE(directionSwitch(page)->isToggled(), bool(bitmap & 0x02));
    QCOMPARE(directionTitle(page), (bitmap & 0x02) ? QStringLiteral("正向") : QStringLiteral("反向"));
    const QVariantHash expected{{QStringLiteral("rgb-mode"), profileMode},
                                {QStringLiteral("rgb-luminance"), 3},
                                {QStringLiteral("rgb-speed"), 2},
                                {QStringLiteral("rgb-sleep"), 10},
                                {QStringLiteral("rgb-direction"), bool(bitmap & 0x02)}};
    // Comparing the whole hash also catches a key that was added or lost, not just a changed
    // value.
    QCOMPARE(rgbSection(f.profiles), expected);
    // Bit 0x10 of the same bitmap goes to the KeyPerformance section instead of the RGB one, so it
    // needs its own check.
    QCOMPARE(f.profiles.currentProfile()
                 .value(QStringLiteral("KeyPerformance"))
                 .toObject()
                 .value(QStringLiteral("super-light-speed")),
             QJsonValue(bool(bitmap & 0x10)));

    // The static colours came with the record: editing one sends all seven.
    emit qobject_cast<StaticColorBtn *>(staticButtons(page).at(1))->colorChanged(1, 1, 2, 3);
    // Button id n edits word n + 1 as 0xFFRRGGBB, so id 1 with 1, 2, 3 gives word 2 the value
    // 0xFF010203. Word 5 keeps the reported 50, 100, 150, and word 0 isn't a button's colour but
    // must pass through unchanged.
    const STU_BoardFromPRGB edited = f.lastSent();
    QCOMPARE(edited.colors[2], 0xFF010203u);
    QCOMPARE(edited.colors[5], 0xFF000000u | 50u << 16 | 100u << 8 | 150u);
    QCOMPARE(edited.colors[0], 0xFF112233u);
}

// Reported minutes are rounded up to the next entry in the list, and the profile gets the rounded
// value: 4 becomes 5, 21 becomes 25, 46 becomes 60. Zero selects the last entry. Above 120 there
// is no entry to round up to, so both the list and the profile keep what they had.
void tst_ColorConfigWgt::deviceSleep_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");
    // The list shows "30 min" before the record arrives.
    QTest::newRow("1") << 1 << "1 min" << 1;
    QTest::newRow("4") << 4 << "5 min" << 5;
    QTest::newRow("5") << 5 << "5 min" << 5;
    QTest::newRow("21") << 21 << "25min" << 25;
    QTest::newRow("46") << 46 << "60 min" << 60;
    QTest::newRow("120") << 120 << "120 min" << 120;
    QTest::newRow("0 never") << 0 << "从不" << 0;
    QTest::newRow("121 unchanged") << 121 << "30 min" << 30;
    QTest::newRow("200 unchanged") << 200 << "30 min" << 30;
}

void tst_ColorConfigWgt::deviceSleep()
{
    QFETCH(int, minutes);
    QFETCH(QString, shown);
    QFETCH(int, stored);
    PageFixture f;
    STU_BoardFromPRGB r = record(0x01, 3);
    // Reporting 30 first gives the "unchanged" rows a value that differs from the initial 1 min;
    // otherwise a reset to the first entry could pass for no change.
    r.rgb_sleep = 30;
    f.report(r);
    r.rgb_sleep = uint8_t(minutes);
    f.report(r);
    QCOMPARE(sleepBox(f.page.get())->currentText(), shown);
    QCOMPARE(rgbSection(f.profiles).value(QStringLiteral("rgb-sleep")).toInt(), stored);

    // The index kept is the one shown: a declined change returns to it.
    f.device.commits.clear();
    // The question depends on this flag, not on bit 0x10 of the last record, which is clear here.
    SoftwareConfig::instance()->setSuperLightSpeed(true);
    f.answer = QMessageBox::No;
    QComboBox *box = sleepBox(f.page.get());
    // Index 2 is 3 min, which no row expects to see, so a page that failed to go back would show
    // up in each of them.
    box->setCurrentIndex(2);
    emit box->activated(2);
    QCOMPARE(box->currentText(), shown);
    QVERIFY(f.device.commits.isEmpty());
}

void tst_ColorConfigWgt::notALightingRecord()
{
    PageFixture f;
    // One variant holds a plain int and the other nothing at all; neither converts to a lighting
    // record.
    emit KeyboardAction::instance()->sigKB2ColorLights(QVariant(42));
    emit KeyboardAction::instance()->sigKB2ColorLights(QVariant());
    QCOMPARE(checkedMode(f.page.get()), 0);
    // This is the telling check, since mode 0 is also what a record with the lit bit clear would
    // show.
    QCOMPARE(rgbSection(f.profiles), defaultSection());
    QCOMPARE(getLightingMode(), 0);
}

void tst_ColorConfigWgt::modeButtonsSend()
{
    PageFixture f;
    QWidget *page = f.page.get();
    f.report(record(0x01, 8)); // effect 7
    // Effect 7 is stored as rgb-mode 9. The mode buttons write to the keyboard but not to the
    // profile, so this must still hold after all five clicks.
    const QVariantHash stored = rgbSection(f.profiles);
    QCOMPARE(checkedIndex(effectButtons(page)), 7);

    // The steps run in order on one page and each builds on the record before it. Off clears only
    // the lit bit and keeps the mode byte, so the first Off sends 8 from the report, while the
    // last sends 0 left by the static step.
    struct Step {
        const char *text;
        bool lit;
        int mode;
        int lightingMode;
    };
    // "动态" sends effect 0, whatever effect is checked; "静态" colour 0.
    const Step steps[] = {{"关闭", false, 8, 0},
                          {"自定义", true, 21, 15},
                          {"动态", true, 1, 0},
                          {"静态", true, 0, 0},
                          {"关闭", false, 0, 0}};
    int id = 0;
    for (const Step &step : steps) {
        const int before = f.sent().size();
        QToolButton *button = buttonWithText(page, QString::fromUtf8(step.text));
        button->click();
        // Exactly one write per click; two would mean that switching the sub-page or the buttons
        // had triggered a send of its own.
        QVERIFY2(f.sent().size() == before + 1, step.text);
        const STU_BoardFromPRGB r = f.lastSent();
        QCOMPARE(bool(r.bitmap & 0x01), step.lit);
        QCOMPARE(int(r.rgb_mode), step.mode);
        QCOMPARE(getLightingMode(), step.lightingMode);
        id = modeButtons(page).indexOf(button);
        QCOMPARE(subPages(page)->currentIndex(), id);
        // The dynamic button sends effect 0 but leaves the check mark on effect 7, so the checked
        // button and the mode byte sent may differ until an effect is clicked or reported.
        QCOMPARE(checkedIndex(effectButtons(page)), 7);
    }
    QCOMPARE(f.lastSent().rgb_color, uint8_t(0));
    QCOMPARE(rgbSection(f.profiles), stored);
}

void tst_ColorConfigWgt::staticColours()
{
    PageFixture f;
    QWidget *page = f.page.get();
    QSignalSpy shown(&f.hub, &SignalObject::sigShowKRGBColor);
    // Per-key mode is set by hand so that leaving it becomes visible, both in the mode and in the
    // signal on the hub.
    setLightingMode(15);
    staticButtons(page).at(5)->click();
    STU_BoardFromPRGB r = f.lastSent();
    QVERIFY(r.bitmap & 0x01);
    QCOMPARE(int(r.rgb_mode), 0);
    QCOMPARE(int(r.rgb_color), 5);
    QCOMPARE(getLightingMode(), 0);

    // Static colours start black; an edit sends all seven, word 0 untouched.
    emit qobject_cast<StaticColorBtn *>(staticButtons(page).at(6))->colorChanged(6, 255, 128, 0);
    r = f.lastSent();
    // Id 6 lands in word 7, and 255, 128, 0 pack to 0xFFFF8000. The other colours carry full alpha
    // even though nothing has been reported yet.
    QCOMPARE(r.colors[7], 0xFFFF8000u);
    for (size_t i = 1; i < 7; ++i)
        QCOMPARE(r.colors[i], 0xFF000000u);
    QCOMPARE(r.colors[0], 0u);
    // Neither choosing a static colour nor editing one is written to the profile; only an effect
    // click stores a mode.
    QCOMPARE(rgbSection(f.profiles), defaultSection());
    // The colour click left per-key mode once; the edit said nothing more.
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toBool(), false);
}

void tst_ColorConfigWgt::effectClick()
{
    PageFixture f;
    QWidget *page = f.page.get();
    QSignalSpy shown(&f.hub, &SignalObject::sigShowKRGBColor);
    setLightingMode(15);
    buttonWithText(page, QStringLiteral("动态"))->click();
    QCOMPARE(int(f.lastSent().rgb_mode), 1);
    effectButtons(page).at(7)->click();
    const STU_BoardFromPRGB r = f.lastSent();
    QVERIFY(r.bitmap & 0x01);
    QCOMPARE(int(r.rgb_mode), 8);
    // Effect 7 is mode byte 8 for the keyboard and 9 in the profile, because the profile uses 0
    // for off and 1 for static.
    QCOMPARE(rgbSection(f.profiles).value(QStringLiteral("rgb-mode")).toInt(), 9);
    // Effect mode and an effect each leave per-key mode: the picture hides
    // its per-key colours.
    QCOMPARE(shown.count(), 2);
    for (const QList<QVariant> &args : shown)
        QCOMPARE(args.at(0).toBool(), false);
    QCOMPARE(getLightingMode(), 0);

    effectButtons(page).at(19)->click();
    QCOMPARE(int(f.lastSent().rgb_mode), 20);
    QCOMPARE(rgbSection(f.profiles).value(QStringLiteral("rgb-mode")).toInt(), 21);
}

void tst_ColorConfigWgt::sleepEntryChosen()
{
    PageFixture f;
    QComboBox *box = sleepBox(f.page.get());
    // Setting the index from code doesn't emit activated, which QComboBox keeps for choices by the
    // user, so the test emits it by hand after moving the index.
    box->setCurrentIndex(4);
    emit box->activated(4);
    QCOMPARE(f.sent().size(), 1);
    QCOMPARE(int(f.lastSent().rgb_sleep), 10);
    QCOMPARE(rgbSection(f.profiles).value(QStringLiteral("rgb-sleep")).toInt(), 10);

    // The same entry again: the keyboard holds it already, the profile is
    // written again.
    f.profiles.UpdateKeyboardRGBValue(QStringLiteral("rgb-sleep"), 99);
    emit box->activated(4);
    QCOMPARE(f.sent().size(), 1);
    QCOMPARE(rgbSection(f.profiles).value(QStringLiteral("rgb-sleep")).toInt(), 10);

    box->setCurrentIndex(12);
    emit box->activated(12);
    QCOMPARE(f.sent().size(), 2);
    QCOMPARE(int(f.lastSent().rgb_sleep), 0);
    QCOMPARE(rgbSection(f.profiles).value(QStringLiteral("rgb-sleep")).toInt(), 0);
}

void tst_ColorConfigWgt::sliderGrooveClickCounts()
{
    PageFixture f;
    f.page->show();
    // The mouse positions below are taken from the sliders' real sizes, so the window has to be
    // laid out and exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(f.page.get(), kWaitMs));
    STU_BoardFromPRGB r = record(0x01, 3);
    r.grayscale = 2;
    f.report(r);
    QSlider *slider = brightnessSlider(f.page.get());
    // Far from the handle, at the groove's left end.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(3, slider->height() / 2));
    // A click in the groove moves the value by one step, from 2 to 1, and not straight to the 0 at
    // that end. It must be sent although the handle was not dragged.
    QCOMPARE(slider->value(), 1);
    QCOMPARE(f.sent().size(), 1);
    QCOMPARE(int(f.lastSent().grayscale), 1);
    QCOMPARE(rgbSection(f.profiles).value(QStringLiteral("rgb-luminance")).toInt(), 1);

    // A drag counts once.
    QSlider *speed = speedSlider(f.page.get());
    // Moving the handle from code sends nothing, as the count of 2 at the end shows: one write for
    // the groove click and one for the drag.
    speed->setValue(4); // the handle at the right end
    const int y = speed->height() / 2;
    QTest::mousePress(speed, Qt::LeftButton, Qt::NoModifier, QPoint(speed->width() - 4, y));
    // Makes sure the press caught the handle; in the groove it would have been another step click
    // and the drag would go untested.
    QVERIFY(speed->isSliderDown());
    // The event is built by hand so that it reports the left button as held during the move.
    QMouseEvent move(QEvent::MouseMove, QPoint(2, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(speed, &move);
    QTest::mouseRelease(speed, Qt::LeftButton, Qt::NoModifier, QPoint(2, y));
    QCOMPARE(speed->value(), 0);
    QCOMPARE(f.sent().size(), 2);
    QCOMPARE(int(f.lastSent().rgb_speed), 0);
}

void tst_ColorConfigWgt::superResponseQuestion_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("yes");
    // Each control gets a declined and an accepted row, and the control's name picks the branch in
    // the test.
    for (const char *control : {"brightness", "speed", "sleep", "direction"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 no").arg(control))) << control << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 yes").arg(control))) << control << true;
    }
}

void tst_ColorConfigWgt::superResponseQuestion()
{
    QFETCH(QString, control);
    QFETCH(bool, yes);
    PageFixture f;
    QWidget *page = f.page.get();
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page, kWaitMs));
    STU_BoardFromPRGB r = record(0x11, 3);
    // Brightness 2 leaves room to move; the new value in each branch differs from the reported
    // one, so a change and a return can be told apart.
    r.grayscale = 2;
    f.report(r);
    const QVariantHash before = rgbSection(f.profiles);
    SoftwareConfig::instance()->setSuperLightSpeed(true);
    f.answer = yes ? QMessageBox::Yes : QMessageBox::No;
    // This signal is how the page asks to leave the super speed mode after a Yes; a No must not
    // emit it.
    QSignalSpy leave(&f.hub, &SignalObject::sigCloseLightSpeedMode);
    QSignalSpy toggled(directionSwitch(page), &SwitchControl::toggled);

    QString key;
    int newValue = 0;
    // The branches act on their control at once but leave only readers behind. These run after the
    // question has been answered, so the checks below serve all four controls.
    std::function<int()> shownValue;
    std::function<int(const STU_BoardFromPRGB &)> sentValue;
    if (control == QLatin1String("brightness")) {
        key = QStringLiteral("rgb-luminance");
        newValue = 0;
        releaseSliderAt(brightnessSlider(page), 0);
        shownValue = [page] { return brightnessSlider(page)->value(); };
        sentValue = [](const STU_BoardFromPRGB &s) { return int(s.grayscale); };
    } else if (control == QLatin1String("speed")) {
        key = QStringLiteral("rgb-speed");
        newValue = 4;
        releaseSliderAt(speedSlider(page), 4);
        shownValue = [page] { return speedSlider(page)->value(); };
        sentValue = [](const STU_BoardFromPRGB &s) { return int(s.rgb_speed); };
    } else if (control == QLatin1String("sleep")) {
        key = QStringLiteral("rgb-sleep");
        newValue = 60;
        sleepBox(page)->setCurrentIndex(10);
        emit sleepBox(page)->activated(10);
        // Index 10 is the 60 min entry; another index reads as the 10 minutes that were reported.
        shownValue = [page] { return sleepBox(page)->currentIndex() == 10 ? 60 : 10; };
        sentValue = [](const STU_BoardFromPRGB &s) { return int(s.rgb_sleep); };
    } else {
        key = QStringLiteral("rgb-direction");
        newValue = 1;
        clickSwitch(directionSwitch(page));
        shownValue = [page] { return int(directionSwitch(page)->isToggled()); };
        sentValue = [](const STU_BoardFromPRGB &s) { return int(bool(s.bitmap & 0x02)); };
    }

    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.at(0).title, QStringLiteral("超光速提示"));
    QCOMPARE(f.asked.at(0).text, QStringLiteral("当前处于超光速模式，RGB灯效被禁用，是否退出超光速模式？"));
    // One toggle comes from the click. Putting the switch back after a No must not emit a second,
    // which would look like a new change by the user.
    QCOMPARE(toggled.count(), control == QLatin1String("direction") ? 1 : 0);
    if (!yes) {
        // After a No the control shows the reported values again: brightness 2, speed 2, sleep 10,
        // and direction 0 since 0x11 has bit 0x02 clear.
        QCOMPARE(shownValue(), key == QLatin1String("rgb-luminance") ? 2
                               : key == QLatin1String("rgb-speed")   ? 2
                               : key == QLatin1String("rgb-sleep")   ? 10
                                                                     : 0);
        QVERIFY(f.device.commits.isEmpty());
        QCOMPARE(rgbSection(f.profiles), before);
        QCOMPARE(leave.count(), 0);
        return;
    }
    QCOMPARE(shownValue(), newValue);
    QCOMPARE(f.sent().size(), 1);
    QCOMPARE(sentValue(f.lastSent()), newValue);
    QCOMPARE(rgbSection(f.profiles).value(key).toInt(), newValue);
    QCOMPARE(leave.count(), 1);
    if (control == QLatin1String("direction"))
        QCOMPARE(directionTitle(page), QStringLiteral("正向"));
}

void tst_ColorConfigWgt::othersNeverAsk()
{
    PageFixture f;
    QWidget *page = f.page.get();
    SoftwareConfig::instance()->setSuperLightSpeed(true);
    // If one of these controls did ask, the No would block its write and the count below would
    // fall short.
    f.answer = QMessageBox::No;
    for (QToolButton *mode : modeButtons(page))
        mode->click();
    staticButtons(page).at(2)->click();
    effectButtons(page).at(3)->click();
    emit qobject_cast<StaticColorBtn *>(staticButtons(page).at(0))->colorChanged(0, 1, 2, 3);
    QVERIFY(f.asked.isEmpty());
    // Four mode buttons, one static colour, one effect and one colour edit make seven writes.
    QCOMPARE(f.sent().size(), 7);

    // Off: no question, the change goes through.
    SoftwareConfig::instance()->setSuperLightSpeed(false);
    releaseSliderAt(speedSlider(page), 1);
    QVERIFY(f.asked.isEmpty());
    QCOMPARE(int(f.lastSent().rgb_speed), 1);
}

void tst_ColorConfigWgt::profileApplied_data()
{
    QTest::addColumn<QVariantHash>("section");
    QTest::addColumn<bool>("lit");
    QTest::addColumn<int>("modeByte");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("sleepSent");
    QTest::addColumn<QString>("sleepShown");
    QTest::addColumn<bool>("direction");
    QTest::addColumn<int>("effectChecked");
    QTest::addColumn<int>("lightingMode");
    // Builds a profile section in the order mode, brightness, speed, sleep, direction; the
    // expected results follow in column order.
    auto section = [](int mode, int luminance, int speed, int sleep, bool direction) {
        return QVariantHash{{QStringLiteral("rgb-mode"), mode},
                            {QStringLiteral("rgb-luminance"), luminance},
                            {QStringLiteral("rgb-speed"), speed},
                            {QStringLiteral("rgb-sleep"), sleep},
                            {QStringLiteral("rgb-direction"), direction}};
    };
    // The model holds mode byte 8 (effect 7) before; effect 7 is checked.
    QTest::newRow("default") << section(0, 4, 4, 1, false) << false << 8 << 4 << 4 << 1 << "1 min" << false
                             << 7 << 0;
    // Stored mode 1 is static, so mode byte 0 is sent and the check mark stays on effect 7, as no
    // effect was named.
    QTest::newRow("static") << section(1, 2, 3, 5, true) << true << 0 << 2 << 3 << 5 << "5 min" << true << 7
                            << 0;
    QTest::newRow("effect 0") << section(2, 1, 0, 30, false) << true << 1 << 1 << 0 << 30 << "30 min" << false
                              << 0 << 0;
    // Stored 15 gives mode byte 14 and effect 13. Sleep 7 is sent as it stands, and only the list
    // rounds it up to 10 min.
    QTest::newRow("effect 13") << section(15, 4, 4, 7, false) << true << 14 << 4 << 4 << 7 << "10 min"
                               << false << 13 << 0;
    QTest::newRow("effect 19") << section(21, 4, 4, 0, false) << true << 20 << 4 << 4 << 0 << "从不" << false
                               << 19 << 0;
    QTest::newRow("per-key") << section(22, 3, 1, 60, true) << true << 21 << 3 << 1 << 60 << "60 min" << true
                             << 7 << 15;
    QTest::newRow("per-key 31") << section(31, 3, 1, 60, true) << true << 30 << 3 << 1 << 60 << "60 min"
                                << true << 7 << 15;
    // A sleep time above the list is still sent, but the list goes to its first entry, unlike a
    // keyboard report of 200, which leaves the list alone.
    QTest::newRow("sleep 200") << section(2, 4, 4, 200, false) << true << 1 << 4 << 4 << 200 << "1 min"
                               << false << 0 << 0;
    // Brightness and speed are held to 0 to 4 and sleep to the range of a byte, so 9 becomes 4, -2
    // becomes 0 and 300 becomes 255.
    QTest::newRow("clamped") << section(3, 9, -2, 300, false) << true << 2 << 4 << 0 << 255 << "1 min"
                             << false << 1 << 0;
    // Sleep -5 is sent as 0, but the list shows the first entry and not the one for 0, so the
    // entry is chosen from the value before it is limited.
    QTest::newRow("negative sleep") << section(3, -1, 7, -5, false) << true << 2 << 0 << 4 << 0 << "1 min"
                                    << false << 1 << 0;
    // Missing keys count as 0: off with mode byte 8 kept, brightness and speed 0, and sleep 0,
    // which selects the last entry.
    QTest::newRow("empty") << QVariantHash() << false << 8 << 0 << 0 << 0 << "从不" << false << 7 << 0;
}

void tst_ColorConfigWgt::profileApplied()
{
    QFETCH(QVariantHash, section);
    QFETCH(bool, lit);
    QFETCH(int, modeByte);
    QFETCH(int, brightness);
    QFETCH(int, speed);
    QFETCH(int, sleepSent);
    QFETCH(QString, sleepShown);
    QFETCH(bool, direction);
    QFETCH(int, effectChecked);
    QFETCH(int, lightingMode);
    PageFixture f;
    QWidget *page = f.page.get();
    STU_BoardFromPRGB r = record(0x01, 8);
    r.rgb_sleep = 30;
    f.report(r);
    const int shownMode = checkedMode(page);
    const QVariantHash stored = rgbSection(f.profiles);

    // Emitted directly, so the section reaches the page without being stored in the profile
    // manager first; the last check depends on that.
    emit f.profiles.sigUIProfileColorLights(section);

    // The whole section must go out as one record, although several widgets change while it is
    // applied.
    QCOMPARE(f.sent().size(), 1);
    const STU_BoardFromPRGB sent = f.lastSent();
    QCOMPARE(bool(sent.bitmap & 0x01), lit);
    QCOMPARE(int(sent.rgb_mode), modeByte);
    QCOMPARE(int(sent.grayscale), brightness);
    QCOMPARE(int(sent.rgb_speed), speed);
    QCOMPARE(int(sent.rgb_sleep), sleepSent);
    QCOMPARE(bool(sent.bitmap & 0x02), direction);

    QCOMPARE(brightnessSlider(page)->value(), brightness);
    QCOMPARE(speedSlider(page)->value(), speed);
    QCOMPARE(sleepBox(page)->currentText(), sleepShown);
    QCOMPARE(directionSwitch(page)->isToggled(), direction);
    QCOMPARE(directionTitle(page), direction ? QStringLiteral("正向") : QStringLiteral("反向"));
    QCOMPARE(checkedIndex(effectButtons(page)), effectChecked);
    QCOMPARE(getLightingMode(), lightingMode);
    // The mode buttons stay, and nothing goes back into the profile.
    QCOMPARE(checkedMode(page), shownMode);
    QCOMPARE(rgbSection(f.profiles), stored);
}

void tst_ColorConfigWgt::profileRestoresKeyboardLighting_data()
{
    QTest::addColumn<int>("bitmap");
    QTest::addColumn<int>("mode");
    QTest::newRow("static") << 0x01 << 0;
    QTest::newRow("effect 2, forward") << 0x03 << 3;
    // This row is named after mode byte 20, which is effect 19, the last one; mode byte 21 in the
    // next row already means per-key.
    QTest::newRow("effect 20") << 0x01 << 20;
    QTest::newRow("per-key") << 0x01 << 21;
    QTest::newRow("per-key 30") << 0x03 << 30;
    QTest::newRow("off") << 0x02 << 5;
}

void tst_ColorConfigWgt::profileRestoresKeyboardLighting()
{
    QFETCH(int, bitmap);
    QFETCH(int, mode);
    PageFixture f;
    QWidget *page = f.page.get();
    const STU_BoardFromPRGB original = record(uint8_t(bitmap), uint8_t(mode));
    f.report(original);
    // What the page stored from the report is the only copy of the original lighting used for the
    // way back.
    const QVariantHash saved = rgbSection(f.profiles);

    // The user changes everything the profile keeps; the keyboard answers
    // each write with its record.
    auto echo = [&f] { f.report(f.held()); };
    // Effect 10 is mode byte 11, which no row starts with. Brightness 0, speed 4 and sleep 120
    // likewise differ from the reported 3, 2 and 10.
    effectButtons(page).at(10)->click();
    echo();
    releaseSliderAt(brightnessSlider(page), 0);
    echo();
    releaseSliderAt(speedSlider(page), 4);
    echo();
    clickSwitch(directionSwitch(page));
    echo();
    sleepBox(page)->setCurrentIndex(11);
    emit sleepBox(page)->activated(11);
    echo();
    // Guards against an empty pass: if none of the changes had reached the profile, the restore
    // below would prove nothing.
    QVERIFY(rgbSection(f.profiles) != saved);

    emit f.profiles.sigUIProfileColorLights(saved);
    // The keyboard's answer is what brings the mode buttons and the stored profile back in line,
    // since applying a section touches neither.
    echo();
    const STU_BoardFromPRGB now = f.held();
    QCOMPARE(now.bitmap & 0x03, original.bitmap & 0x03);
    // The profile keeps only 0 for off, so the mode byte of a dark keyboard can't be recovered;
    // here it stays at the 11 from the effect click instead of the original 5.
    if (original.bitmap & 0x01)
        QCOMPARE(now.rgb_mode, original.rgb_mode);
    QCOMPARE(now.grayscale, original.grayscale);
    QCOMPARE(now.rgb_speed, original.rgb_speed);
    QCOMPARE(now.rgb_sleep, original.rgb_sleep);
    QCOMPARE(rgbSection(f.profiles), saved);
    QCOMPARE(checkedMode(page), (original.bitmap & 0x01) ? (mode == 0 ? 1 : mode <= 20 ? 2 : 3) : 0);
}

void tst_ColorConfigWgt::languageChange()
{
    PageFixture f;
    QWidget *page = f.page.get();
    f.report(record(0x03, 3));
    // The language is stored before the event is sent, because the page picks its layout for that
    // language while handling the event.
    auto retranslate = [page](const QString &language) {
        WorkDir::setLanguage(language);
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(page, &change);
    };
    retranslate(QStringLiteral("English"));
    // The names stand alone, on two lines where one is too short.
    for (QToolButton *b : effectButtons(page)) {
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextOnly);
        QVERIFY(!b->text().isEmpty());
    }
    // English narrows both sliders from 200 to 180, and the way back to Chinese must undo it.
    QCOMPARE(brightnessSlider(page)->width(), 180);
    QCOMPARE(speedSlider(page)->width(), 180);
    // Refilling the sleep list must give the same entries in the same order, as the indexes stand
    // for minutes.
    QCOMPARE(itemTexts(sleepBox(page)), kSleepTexts);
    QCOMPARE(directionTitle(page), QStringLiteral("正向")); // no translation installed

    // Going back shows that the English layout leaves nothing behind: icons return above the
    // names, and a name is whole again on one line.
    retranslate(QStringLiteral("Chinese"));
    for (QToolButton *b : effectButtons(page))
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(brightnessSlider(page)->width(), 200);
    QCOMPARE(effectButtons(page).at(18)->text(), QStringLiteral("踏雪无痕"));
}

TANDRY_TEST_MAIN(tst_ColorConfigWgt)
#include "tst_colorconfigwgt.moc"
