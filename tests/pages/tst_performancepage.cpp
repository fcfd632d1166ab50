/*
 * Drives the performance page with simulated mouse and keyboard input and with hand-emitted
 * signals, then checks what it shows, sends and stores. Each page case builds its own PageFixture,
 * in which input enters through the page's widgets, the hub, the profile manager or the worker,
 * and results are read from the widgets, the global state, the recorded frames, the profile
 * section and spies on the hub. Records and the profile hold micrometres, texts and hub signals
 * millimetres, and sliders positions, so many checks are conversions between the three. Cases that
 * rely on slider positions emit a precision report first, because it sets the slider ranges.
 */
#include "GlobalState.h"
#include "KB2Request.h"
#include "KeyboardAction.h"
#include "NamedChild.h"
#include "PerformancePageWgt.h"
#include "ProfileManager.h"
#include "RecordingModel.h"
#include "ResetEachCase.h"
#include "SignalObject.h"
#include "SoftwareConfig.h"
#include "SwitchControl.h"
#include "SystemConfig.h"
#include "TestWaits.h"
#include "TravelUnits.h"

#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The page with its own hub, profile and a device model that records what
// the page would send; the worker instance only carries the keyboard's
// reports, emitted here by hand.
struct PageFixture {
    SignalObject hub;
    ProfileManager profiles;
    RecordingModel device;
    // The worker is a process-wide instance shared by successive fixtures. Emitting its signals
    // from here stands in for a keyboard that has just reported.
    KeyboardAction *worker = KeyboardAction::instance();
    // Declared last so that it is destroyed first: the page was given pointers to the hub, the
    // profiles and the device, and these must still exist while it goes away.
    std::unique_ptr<PerformancePageWgt> page;

    PageFixture()
    {
        // The global travel state and the SoftwareConfig instance outlive a fixture. They are set
        // back before the page is built, so a row starts from the same state whatever the previous
        // one left behind.
        resetGlobalStateForTests();
        SoftwareConfig::instance()->setSuperLightSpeed(false);
        SoftwareConfig::instance()->setKeyOptional(true);
        // A current profile with its section, as after a read-out.
        profiles.UpdateKeyPerformance({{QStringLiteral("global-key-touch"), 1500}});
        page = std::make_unique<PerformancePageWgt>(nullptr, worker, &profiles, &hub, &device);
    }

    // The widget belongs to the page, so the returned pointer is good only as long as the fixture
    // lives.
    template<typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(page.get(), name);
    }
    QSlider *slider(const char *name) const { return child<QSlider>(name); }
    QLineEdit *edit(const char *name) const { return child<QLineEdit>(name); }
    SwitchControl *toggle(const char *name) const { return child<SwitchControl>(name); }
    QWidget *options() const { return child<QWidget>("optWgt"); }

    // What the keyboard's precision report does: the link sets the decimals,
    // then the page hears the report.
    void report(double stepMm, int minUm = 100, int maxUm = 4000)
    {
        // The decimals decide how the page's texts look: a 0.005 mm step gives "0.300", a 0.07 mm
        // step "0.24". They have to be set before the signal, because the page writes its texts
        // while handling it.
        setTouchDisDecimals(travelDecimalsForStep(mmToUm(stepMm)));
        // The step travels in millimetres but the two limits in micrometres.
        emit worker->sigKB2PrecisionData(stepMm, ushort(minUm), ushort(maxUm));
    }
    // Plays the keyboard reporting its sensitivity record, with all three values in micrometres.
    // It only emits the signal; a case in which the device must hold the record as well stores it
    // itself with storeBoardRecord.
    void sensitivity(int travel, int press, int release)
    {
        STU_BoardFromDB db;
        db.gdBi = quint16(travel);
        db.dt_dB = quint16(press);
        db.dt_RdB = quint16(release);
        emit worker->sigKB2Sensitivity(QVariant::fromValue(db));
    }
    // Reads the section afresh on each call. A missing section gives an empty object, and a
    // missing key then reads as 0 through toInt, so tests that must tell "absent" from "0" compare
    // the whole object or use contains.
    QJsonObject performance() const
    {
        return profiles.currentProfile().value(QStringLiteral("KeyPerformance")).toObject();
    }
    // Frames are picked out by record type and kept in sending order, so last() is the newest.
    // Counting the two types separately lets a case show that a change went out in one record and
    // not in the other.
    QList<STU_BoardFromDB> sensitivityFrames() const { return device.committed<STU_BoardFromDB>(); }
    QList<STU_BoardFromPRGB> lightingFrames() const { return device.committed<STU_BoardFromPRGB>(); }
};

// A left-button release as the user makes it at the end of a drag.
void release(QSlider *slider) { QTest::mouseRelease(slider, Qt::LeftButton, {}, slider->rect().center()); }

// Types as a user does, so each character passes the edit's validator. The old text is cleared
// first, otherwise the new characters would be added to it, and Return confirms the entry.
void type(QLineEdit *edit, const QString &text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// A text the validator lets through only while editing, such as ".5"
// after deleting the 0 of "0.5".
void edited(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// A real mouse click, so the switch reacts as to the user. This matters because the page treats a
// click differently from a switch moved by a report or by the key counts.
void click(SwitchControl *toggle) { QTest::mouseClick(toggle, Qt::LeftButton); }

} // namespace

// QtTest runs the private slots in their declared order after initTestCase, and pairs a slot with
// the one of the same name ending in _data, which supplies its rows. A new case has to be declared
// among these slots to be run.
class tst_PerformancePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void subPageSwitch_data();
    void subPageSwitch();
    void precisionReport_data();
    void precisionReport();
    void refusedPrecisionReport();
    void typedTravelSelectsItsPosition_data();
    void typedTravelSelectsItsPosition();
    void editRestoresTextEndingInPoint();
    void globalReleaseSendsOnChangeOnly();
    void globalTravelEndsOnTheKeyboardsAnswer_data();
    void globalTravelEndsOnTheKeyboardsAnswer();
    void typedTravelWaitsForThePrecision_data();
    void typedTravelWaitsForThePrecision();
    void grooveClickAppliesPageStep();
    void sensitivityRecord();
    void profileApplySendsItsOwnValues_data();
    void profileApplySendsItsOwnValues();
    void quickTouchDistancesLimitedToMaximum();
    void checkedKeyShowsItsValues();
    void keyCountsAndSwitch_data();
    void keyCountsAndSwitch();
    void resetOrder();
    void deadZones_data();
    void deadZones();
    void deadZoneAtHeldValueStoresOnly();
    void superResponse();
    void keyboardReportMovesSwitchAndFlag();
    void leavingSuperResponse();
    void descriptionHeightPerLanguage();

private:
    // A member, so that the directory lasts through the cases; it is removed together with the
    // test object.
    QTemporaryDir m_work;
};

void tst_PerformancePage::initTestCase()
{
    // The language setting and profiles live under the working directory.
    QVERIFY(m_work.isValid());
    // The working directory applies to the whole process, so it is changed before the first
    // fixture creates a page or a profile manager.
    QVERIFY(QDir::setCurrent(m_work.path()));
}

void tst_PerformancePage::subPageSwitch_data()
{
    // Keys can be selected on the travel page alone, and the calibration page is the one that also
    // drops the key tint.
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
    PageFixture f;
    const QList<QToolButton *> menu = f.page->findChildren<QToolButton *>("PerformancePageMenuBtn");
    QCOMPARE(menu.size(), 3);
    QVERIFY(menu.at(0)->isChecked());
    // Start from the other end, so every value has to change.
    menu.at(subPage == 0 ? 2 : 0)->click();

    // The spies are created after the preparing click, so they count just the signals of the
    // switch under test.
    QSignalSpy optional(&f.hub, &SignalObject::sigKeyOptional);
    QSignalSpy tint(&f.hub, &SignalObject::sigShowQuickTouchKeyBorder);
    menu.at(subPage)->click();
    QCOMPARE(getPerformancePage(), subPage);
    QCOMPARE(f.page->findChild<QStackedWidget *>()->currentIndex(), subPage);
    QCOMPARE(SoftwareConfig::instance()->getKeyOptional(), selectable);
    QCOMPARE(optional.count(), 1);
    QCOMPARE(optional.at(0).at(0).toBool(), selectable);
    QCOMPARE(tint.count(), 1);
    QCOMPARE(tint.at(0).at(0).toBool(), border);
}

void tst_PerformancePage::precisionReport_data()
{
    // A travel slider's position i stands for minimum + (i - 1) * step, limited to the maximum.
    // With 0.01 mm steps from 100 to 4000 um that makes 3900 / 10 + 1 = 391 positions. Dead zones
    // start at position 0 for 0 mm and end at the last whole step within 1000 um, so 70 um steps
    // give 1000 / 70 = 14.
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("positions");
    QTest::addColumn<int>("quickIndex");
    QTest::addColumn<QString>("quickText");
    QTest::addColumn<int>("deadZoneMax");
    QTest::addColumn<QString>("lastText");
    QTest::newRow("0.01 mm") << 0.01 << 391 << 21 << "0.30" << 100 << "4.00";
    // 3900 / 70 leaves 50: one more position, clamped to the maximum.
    QTest::newRow("0.07 mm") << 0.07 << 57 << 3 << "0.24" << 14 << "4.00";
    // Steps of 5 um need a third decimal: position 41 is 100 + 40 * 5 = 300 um and reads "0.300".
    QTest::newRow("0.005 mm") << 0.005 << 781 << 41 << "0.300" << 200 << "4.000";
}

void tst_PerformancePage::precisionReport()
{
    QFETCH(double, step);
    QFETCH(int, positions);
    QFETCH(int, quickIndex);
    QFETCH(QString, quickText);
    QFETCH(int, deadZoneMax);
    QFETCH(QString, lastText);
    PageFixture f;
    f.report(step);

    QCOMPARE(getTouchDisStepCount(), positions);
    // QCOMPARE allows doubles a small relative difference, so these values need not match to the
    // last bit.
    QCOMPARE(getTouchDisPrecision(), step);
    QCOMPARE(getMinTouchDis(), 0.1);
    QCOMPARE(getMaxTouchDis(), 4.0);
    for (const char *name : {"globalSlider", "singleSlider", "pressSlider", "releaseSlider"}) {
        QCOMPARE(f.slider(name)->minimum(), 1);
        QCOMPARE(f.slider(name)->maximum(), positions);
    }
    // The rapid-trigger sliders go to the last position that is not above 0.30 mm. On 70 um steps
    // position 3 is 100 + 2 * 70 = 240 um, while position 4 would already be 310 um.
    for (const char *name : {"pressSlider", "releaseSlider"})
        QCOMPARE(f.slider(name)->value(), quickIndex);
    for (const char *name : {"pressEdit", "releaseEdit"})
        QCOMPARE(f.edit(name)->text(), quickText);
    // The dead zones keep their 0.20 mm on the new steps.
    for (const char *name : {"pressDeadZoneSlider", "releaseDeadZoneSlider"}) {
        QCOMPARE(f.slider(name)->minimum(), 0);
        QCOMPARE(f.slider(name)->maximum(), deadZoneMax);
        // The integer division rounds down, so on 70 um steps the slider stands at 2, which is
        // 0.14 mm.
        QCOMPARE(f.slider(name)->value(), 200 / mmToUm(step));
    }

    // The last position shows and sends the maximum, not a step beyond it.
    for (const char *name : {"global", "single", "press", "release"}) {
        // The joined name is a temporary that lives until the end of the full expression, so its
        // character pointer stays valid for the lookup.
        f.slider((QByteArray(name) + "Slider").constData())->setValue(positions);
        QCOMPARE(f.edit((QByteArray(name) + "Edit").constData())->text(), lastText);
    }
    // setValue moves the slider without sending; the release sends. On 70 um steps position 57
    // works out as 100 + 56 * 70 = 4020 um, and the frame must carry 4000.
    release(f.slider("globalSlider"));
    QCOMPARE(f.sensitivityFrames().size(), 1);
    QCOMPARE(f.sensitivityFrames().last().gdBi, quint16(4000));
}

void tst_PerformancePage::refusedPrecisionReport()
{
    PageFixture f;
    f.report(0.01);
    f.report(0.0);             // a step of 0 would divide by zero
    f.report(0.01, 4000, 100); // maximum below minimum
    // Both bad reports leave the first one in force as a whole: the position count and the ranges
    // of the travel and dead zone sliders stay those of the 0.01 mm step.
    QCOMPARE(getTouchDisStepCount(), 391);
    QCOMPARE(f.slider("globalSlider")->maximum(), 391);
    QCOMPARE(f.slider("pressDeadZoneSlider")->maximum(), 100);
}

void tst_PerformancePage::typedTravelSelectsItsPosition_data()
{
    // The steps differ in how they fit the 3900 um range: 10, 5 and 30 um divide it evenly, while
    // 7 um leaves 1 um over and so adds a shorter last step.
    QTest::addColumn<double>("step");
    QTest::newRow("0.01 mm") << 0.01;
    QTest::newRow("0.005 mm") << 0.005;
    QTest::newRow("0.007 mm") << 0.007;
    QTest::newRow("0.03 mm") << 0.03;
}

// Every position's own text, typed and confirmed, selects that position
// again and sends exactly its micrometres (2.01 mm is 2010 um, not 2009).
void tst_PerformancePage::typedTravelSelectsItsPosition()
{
    QFETCH(double, step);
    PageFixture f;
    f.report(step);
    const int stepUm = mmToUm(step);
    QSlider *global = f.slider("globalSlider");
    QLineEdit *globalEdit = f.edit("globalEdit");
    QSlider *single = f.slider("singleSlider");
    QLineEdit *singleEdit = f.edit("singleEdit");
    // The single-key travel leaves the page as a hub signal in millimetres, the global travel as a
    // frame in micrometres. Both have to arrive at the same whole number of micrometres.
    QSignalSpy keyTravel(&f.hub, &SignalObject::sigModifyChoosedKeyTouch);

    const int positions = getTouchDisStepCount();
    for (int index = 1; index <= positions; ++index) {
        // The expected travel is worked out separately from the page's text, so a wrong text and a
        // matching wrong parse cannot cancel each other out.
        const int um = travelAtIndex(index, 100, 4000, stepUm);
        global->setValue(index);
        const QString text = globalEdit->text();
        QCOMPARE(text, touchDisText(umToMm(um)));
        // Both sliders are moved off the position before its text is typed, so reaching it again
        // has to come from the typed text. Position 1 needs another place to go, which is the last
        // one.
        const int elsewhere = index == 1 ? positions : 1;
        global->setValue(elsewhere);
        single->setValue(elsewhere);

        type(globalEdit, text);
        QCOMPARE(global->value(), index);
        // One frame for each confirmed text. A second one, for example from the slider's own
        // movement, would put the count ahead of the index.
        QCOMPARE(f.sensitivityFrames().size(), index);
        QCOMPARE(int(f.sensitivityFrames().last().gdBi), um);
        QCOMPARE(f.performance().value(QStringLiteral("global-key-touch")).toInt(), um);

        type(singleEdit, text);
        QCOMPARE(single->value(), index);
        QCOMPARE(keyTravel.size(), index);
        // The signal carries a double, which is rounded back to micrometres before comparing.
        QCOMPARE(mmToUm(keyTravel.last().at(0).toDouble()), um);
    }
    // 2.01 mm on 0.01 mm steps.
    if (stepUm == 10) {
        // The loop leaves the slider at 391, so this entry has to move it: (2010 - 100) / 10 + 1 =
        // 192.
        type(globalEdit, QStringLiteral("2.01"));
        QCOMPARE(global->value(), 192);
        QCOMPARE(int(f.sensitivityFrames().last().gdBi), 2010);
    }
}

void tst_PerformancePage::editRestoresTextEndingInPoint()
{
    PageFixture f;
    f.report(0.01);
    QSlider *global = f.slider("globalSlider");
    // Position 141 is 100 + 140 * 10 = 1500 um, the "1.50" that both unfinished texts have to fall
    // back to.
    global->setValue(141);
    for (const QString &text : {QStringLiteral("1."), QStringLiteral(".5")}) {
        edited(f.edit("globalEdit"), text);
        QCOMPARE(f.edit("globalEdit")->text(), QStringLiteral("1.50"));
        QCOMPARE(global->value(), 141);
    }
    // Neither moving the slider from code nor restoring a text may send a frame.
    QVERIFY(f.sensitivityFrames().isEmpty());
    // Below the minimum selects the first position, the maximum the last.
    type(f.edit("globalEdit"), QStringLiteral("0.05"));
    QCOMPARE(global->value(), 1);
    QCOMPARE(f.edit("globalEdit")->text(), QStringLiteral("0.10"));
    type(f.edit("globalEdit"), QStringLiteral("4"));
    QCOMPARE(global->value(), 391);
}

void tst_PerformancePage::globalReleaseSendsOnChangeOnly()
{
    PageFixture f;
    f.report(0.01);
    QSignalSpy toast(&f.hub, &SignalObject::sigShowToastTip);
    QSignalSpy refresh(&f.hub, &SignalObject::sigUpdateOherKeyTouch);
    // Position 150 is 100 + 149 * 10 = 1590 um.
    f.slider("globalSlider")->setValue(150);

    for (int round = 1; round <= 2; ++round) {
        // The stored travel is zeroed in each round, so the 1590 found afterwards must have been
        // written by this round's release, even in the second round where no frame goes out.
        f.profiles.UpdateKeyPerformanceValue(QStringLiteral("global-key-touch"), 0);
        release(f.slider("globalSlider"));
        QCOMPARE(f.sensitivityFrames().size(), 1); // the keyboard holds it after the first
        QCOMPARE(f.sensitivityFrames().last().gdBi, quint16(1590));
        QCOMPARE(f.performance().value(QStringLiteral("global-key-touch")).toInt(), 1590);
        QCOMPARE(getGlobalTouchDis(), 1.59);
        // The other keys' travel is refreshed on each release, whether or not a frame was needed.
        QCOMPARE(refresh.size(), round);
        QCOMPARE(toast.size(), round - 1); // said once the keyboard took it
        f.device.answerCommits();
        // The toast arrives through the event loop, also in the second round, so it has to be
        // waited for rather than read straight after the answer.
        QTRY_COMPARE_WITH_TIMEOUT(toast.size(), round, kWaitMs);
        QCOMPARE(toast.last().at(0).value<ToastType>(), ToastType::Success);
        QCOMPARE(toast.last().at(1).value<ToastPosition>(), ToastPosition::Center);
        QCOMPARE(toast.last().at(2).toString(), QStringLiteral("全局行程已设置为1.59mm"));
        QCOMPARE(toast.last().at(3).toInt(), 2000);
    }
}

void tst_PerformancePage::globalTravelEndsOnTheKeyboardsAnswer_data()
{
    // The outcome column is an int so that QFETCH needs no registered enum type. The 1200 um of
    // the last two rows is what the keyboard held before the change.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("shownUm");
    QTest::addColumn<QString>("toastText");
    QTest::newRow("taken") << int(KB2ChangeResult::Acknowledged) << 1590
                           << QStringLiteral("全局行程已设置为1.59mm");
    QTest::newRow("refused") << int(KB2ChangeResult::Refused) << 1200
                             << QStringLiteral("键盘拒绝了该设置，已恢复为键盘的值。");
    QTest::newRow("unanswered") << int(KB2ChangeResult::NoReply) << 1200
                                << QStringLiteral("键盘没有应答，设置可能未生效。");
}

// The toast comes from the keyboard's answer; a refusal or silence shows
// the keyboard's own travel again, and after silence it is read again.
void tst_PerformancePage::globalTravelEndsOnTheKeyboardsAnswer()
{
    QFETCH(int, outcome);
    QFETCH(int, shownUm);
    QFETCH(QString, toastText);
    PageFixture f;
    f.report(0.01);
    STU_BoardFromDB held = STU_BoardFromDB::defaults();
    held.gdBi = 1200;
    // The keyboard's 1200 um must be known on both sides: the device model holds the record and
    // counts it as read, and the page hears the same values as a report. A refused change falls
    // back to them.
    f.device.storeBoardRecord(QVariant::fromValue(held));
    f.device.markRecordRead(KB2ReqSensitivity);
    emit f.worker->sigKB2Sensitivity(QVariant::fromValue(held));
    QSignalSpy toast(&f.hub, &SignalObject::sigShowToastTip);

    f.slider("globalSlider")->setValue(150);
    release(f.slider("globalSlider"));
    QCOMPARE(f.sensitivityFrames().last().gdBi, quint16(1590));
    // Gives queued events a chance to run, so a toast shown before the keyboard's answer would be
    // caught here.
    QCoreApplication::processEvents();
    QCOMPARE(toast.size(), 0);

    f.device.answerCommits(KB2ChangeResult::Outcome(outcome));
    QTRY_COMPARE_WITH_TIMEOUT(toast.size(), 1, kWaitMs);
    QCOMPARE(toast.last().at(0).value<ToastType>(),
             outcome == KB2ChangeResult::Acknowledged ? ToastType::Success : ToastType::Warning);
    QCOMPARE(toast.last().at(2).toString(), toastText);
    // The inverse of the position formula: 1590 um is position 150, 1200 um is position 111.
    QCOMPARE(f.slider("globalSlider")->value(), (shownUm - 100) / 10 + 1);
    QCOMPARE(getGlobalTouchDis(), umToMm(shownUm));
    QCOMPARE(f.performance().value(QStringLiteral("global-key-touch")).toInt(), shownUm);
    // The slider has to be usable again after each outcome, including silence.
    QVERIFY(f.slider("globalSlider")->isEnabled());
    // Only silence leaves open what the keyboard holds, so only then is the record requested
    // again. After an acknowledgement or a refusal the value is known.
    QCOMPARE(f.device.reads.contains(KB2ReqSensitivity), outcome == KB2ChangeResult::NoReply);
}

void tst_PerformancePage::typedTravelWaitsForThePrecision_data()
{
    QTest::addColumn<bool>("precisionRead");
    QTest::newRow("precision read") << true;
    QTest::newRow("precision not read") << false;
}

// A keyboard whose precision was not read: a typed travel is not put on
// the page's default steps (1.23 mm would go out as 1.20 mm); the precision
// is read first, then the typed value goes out on the keyboard's steps. If
// that read fails, nothing goes out and the user is told.
void tst_PerformancePage::typedTravelWaitsForThePrecision()
{
    QFETCH(bool, precisionRead);
    PageFixture f;
    // Leaves the precision as the one record not yet read: the read marks are dropped, then set
    // again for the other three. The exact comparison of the reads below depends on this, since a
    // further unread record could add a request of its own.
    f.device.forgetReadRecords();
    STU_BoardFromDB held = STU_BoardFromDB::defaults();
    held.gdBi = 1500;
    f.device.storeBoardRecord(QVariant::fromValue(held));
    // The loop variable hides the type() helper, but only inside this loop; the call further down
    // reaches the function again.
    for (int type : {KB2ReqSensitivity, KB2ReqLighting, KB2ReqKeyParams})
        f.device.markRecordRead(type);
    emit f.worker->sigKB2Sensitivity(QVariant::fromValue(held));
    QSignalSpy toast(&f.hub, &SignalObject::sigShowToastTip);

    type(f.edit("globalEdit"), QStringLiteral("1.23"));
    QVERIFY(f.sensitivityFrames().isEmpty());
    QCOMPARE(f.device.reads, QList<int>{KB2ReqQueryPrecision});

    if (precisionRead) {
        // The limits, the read mark and the report are in place before the request is settled, so
        // the waiting value meets the 10 um steps when it goes out. 1230 um is then exactly
        // position 114.
        QVERIFY(f.device.setTravelLimits({10, 100, 4000}));
        f.device.markRecordRead(KB2ReqQueryPrecision);
        f.report(0.01);
    }
    f.device.settleRequest(KB2ReqQueryPrecision, false, 0,
                           precisionRead ? KB2ChangeResult::Acknowledged : KB2ChangeResult::NoReply);
    if (precisionRead) {
        QTRY_COMPARE_WITH_TIMEOUT(f.sensitivityFrames().size(), 1, kWaitMs);
        QCOMPARE(int(f.sensitivityFrames().last().gdBi), 1230);
        QCOMPARE(f.edit("globalEdit")->text(), QStringLiteral("1.23"));
    } else {
        // The failed read must end in a message and in the held travel: the edit returns to 1.50
        // mm, because the typed 1.23 was never sent.
        QTRY_COMPARE_WITH_TIMEOUT(toast.size(), 1, kWaitMs);
        QCOMPARE(toast.last().at(2).toString(), QStringLiteral("无法读取键盘的行程精度，设置未发送。"));
        QVERIFY(f.sensitivityFrames().isEmpty());
        QCOMPARE(f.edit("globalEdit")->text(), QStringLiteral("1.50"));
    }
}

void tst_PerformancePage::grooveClickAppliesPageStep()
{
    PageFixture f;
    f.report(0.01);
    // The page is given a size and shown, because the click position is taken from the slider's
    // real geometry and the arrow key needs a focused widget.
    f.page->resize(1150, 600);
    f.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.page.get(), kWaitMs));
    QSlider *global = f.slider("globalSlider");
    global->setValue(100);
    QSignalSpy moved(global, &QSlider::valueChanged);
    // Close to the right end, far beyond the handle at position 100 of 391. The click therefore
    // lands on the groove and must advance by one page step of 10, not jump to the pointer.
    const QPoint nearEnd(global->width() - 5, global->height() / 2);
    QTest::mouseClick(global, Qt::LeftButton, {}, nearEnd);
    QCOMPARE(global->value(), 110);
    QCOMPARE(f.sensitivityFrames().size(), 1);
    // Position 110 is 100 + 109 * 10 = 1190 um, and the click's release sends it.
    QCOMPARE(f.sensitivityFrames().last().gdBi, quint16(travelAtIndex(110, 100, 4000, 10)));

    // Arrow keys only move it.
    global->setFocus();
    // One position further is 111, or 1200 um. The frame count stays at 1, because a key press
    // brings no mouse release.
    QTest::keyClick(global, Qt::Key_Right);
    QCOMPARE(global->value(), 111);
    QCOMPARE(f.edit("globalEdit")->text(), QStringLiteral("1.20"));
    QCOMPARE(f.sensitivityFrames().size(), 1);
}

void tst_PerformancePage::sensitivityRecord()
{
    PageFixture f;
    f.report(0.01);
    f.sensitivity(4000, 150, 300);
    QCOMPARE(f.slider("globalSlider")->value(), 391);
    // Dead zones count from 0, so 150 um is position 15, without the offset that the travel
    // sliders have.
    QCOMPARE(f.slider("pressDeadZoneSlider")->value(), 15);
    QCOMPARE(f.slider("releaseDeadZoneSlider")->value(), 30);
    QCOMPARE(f.edit("pressDeadZoneEdit")->text(), QStringLiteral("0.15"));
    QCOMPARE(getGlobalTouchDis(), 4.0);
    // The whole object is compared, so a missing or an extra key fails too. The mode is written
    // along with the three reported values.
    const QJsonObject expected{{QStringLiteral("global-key-touch"), 4000},
                               {QStringLiteral("deadSpacePress"), 150},
                               {QStringLiteral("deadSpaceRelease"), 300},
                               {QStringLiteral("super-light-speed"), false}};
    QCOMPARE(f.performance(), expected);

    // The two ends of the dead zone range, 0 and 1000 um, have to land on the slider's first and
    // last positions.
    f.sensitivity(1500, 0, 1000);
    QCOMPARE(f.slider("globalSlider")->value(), 141);
    QCOMPARE(f.edit("globalEdit")->text(), QStringLiteral("1.50"));
    QCOMPARE(f.slider("pressDeadZoneSlider")->value(), 0);
    QCOMPARE(f.slider("releaseDeadZoneSlider")->value(), 100);

    // Something else than a record moves nothing, the section is still written.
    f.profiles.UpdateKeyPerformance({});
    emit f.worker->sigKB2Sensitivity(QVariant(42));
    QCOMPARE(f.slider("globalSlider")->value(), 141);
    // The section was emptied just before, so these values can only have been written again from
    // the last good report.
    QCOMPARE(f.performance().value(QStringLiteral("global-key-touch")).toInt(), 1500);
    QCOMPARE(f.performance().value(QStringLiteral("deadSpaceRelease")).toInt(), 1000);
    // Showing a report must not send it back to the keyboard.
    QVERIFY(f.sensitivityFrames().isEmpty());
}

void tst_PerformancePage::profileApplySendsItsOwnValues_data()
{
    QTest::addColumn<QVariantHash>("section");
    QTest::addColumn<int>("travel");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("release");
    QTest::addColumn<bool>("superResponse");
    const QString t = QStringLiteral("global-key-touch");
    const QString p = QStringLiteral("deadSpacePress");
    const QString r = QStringLiteral("deadSpaceRelease");
    const QString s = QStringLiteral("super-light-speed");
    // The page holds 1.20 mm and dead zones of 0.10 and 0.25 mm, mode off.
    QTest::newRow("whole section") << QVariantHash{{t, 1800.0}, {p, 300.0}, {r, 150.0}, {s, false}} << 1800
                                   << 300 << 150 << false;
    QTest::newRow("empty section keeps all") << QVariantHash{} << 1200 << 100 << 250 << false;
    QTest::newRow("dead zones missing") << QVariantHash{{t, 2000.0}} << 2000 << 100 << 250 << false;
    // Each value has its own limits: travel is held to the keyboard's 100 to 4000 um, dead zones
    // to 0 to 1000 um.
    QTest::newRow("clamped") << QVariantHash{{t, 9000.0}, {p, 5000.0}, {r, -20.0}} << 4000 << 1000 << 0
                             << false;
    QTest::newRow("below minimum travel") << QVariantHash{{t, 20.0}} << 100 << 100 << 250 << false;
    // Rounded to a whole micrometre but not to the 10 um step, so a profile may carry a travel
    // that lies between two slider positions.
    QTest::newRow("rounded") << QVariantHash{{t, 1500.6}} << 1501 << 100 << 250 << false;
    // A text, a bool and an empty QVariant each count as missing and keep the held value; the true
    // must not turn into 1 um.
    QTest::newRow("not numbers") << QVariantHash{{t, QStringLiteral("abc")}, {p, true}, {r, QVariant()}}
                                 << 1200 << 100 << 250 << false;
    QTest::newRow("super response") << QVariantHash{{s, true}} << 1200 << 100 << 250 << true;
}

void tst_PerformancePage::profileApplySendsItsOwnValues()
{
    QFETCH(QVariantHash, section);
    QFETCH(int, travel);
    QFETCH(int, press);
    // This local hides the release() helper for the rest of the function, so no slider can be
    // released by that name here.
    QFETCH(int, release);
    QFETCH(bool, superResponse);
    PageFixture f;
    f.report(0.01);
    f.sensitivity(1200, 100, 250);

    emit f.profiles.sigUIProfileSensitivity(section);
    // One frame per profile, also when the section is empty and the held values go out unchanged.
    QCOMPARE(f.sensitivityFrames().size(), 1);
    const STU_BoardFromDB sent = f.sensitivityFrames().last();
    QCOMPARE(int(sent.gdBi), travel);
    QCOMPARE(int(sent.dt_dB), press);
    QCOMPARE(int(sent.dt_RdB), release);
    // The mode goes out in the lighting record, only when it changes.
    QCOMPARE(f.lightingFrames().size(), superResponse ? 1 : 0);
    if (superResponse)
        QVERIFY(f.lightingFrames().last().bitmap & STU_BoardFromPRGB::SuperResponse);
    QCOMPARE(f.toggle("superSwitch")->isToggled(), superResponse);
    QCOMPARE(SoftwareConfig::instance()->getSuperLightSpeed(), superResponse);

    // The keyboard answers with what it got; the section then holds the
    // profile's values, not zeros.
    emit f.worker->sigKB2Sensitivity(QVariant::fromValue(sent));
    // After the answer the stored section must agree with what was sent, including values that
    // were clamped, rounded or kept.
    const QJsonObject expected{{QStringLiteral("global-key-touch"), travel},
                               {QStringLiteral("deadSpacePress"), press},
                               {QStringLiteral("deadSpaceRelease"), release},
                               {QStringLiteral("super-light-speed"), superResponse}};
    QCOMPARE(f.performance(), expected);
}

// Whichever rapid-trigger slider is released, both distances stay within the
// keyboard's maximum.
void tst_PerformancePage::quickTouchDistancesLimitedToMaximum()
{
    PageFixture f;
    f.report(0.07);
    QSignalSpy distances(&f.hub, &SignalObject::sigUpdateChooseKeyQuickTouchDis);
    QSignalSpy keyTravel(&f.hub, &SignalObject::sigModifyChoosedKeyTouch);
    f.slider("pressSlider")->setValue(57);
    f.slider("releaseSlider")->setValue(57);
    release(f.slider("pressSlider"));
    release(f.slider("releaseSlider"));
    // Position 21 is 100 + 20 * 70 = 1500 um. Moving the press slider sends nothing by itself; its
    // new value goes out with the next release of the other slider, as each release sends both
    // distances.
    f.slider("pressSlider")->setValue(21);
    release(f.slider("releaseSlider"));
    QCOMPARE(distances.size(), 3);
    // The pair is press first, release second. Unclamped, position 57 would give 4.02 mm.
    QCOMPARE(distances.at(0), (QVariantList{4.0, 4.0}));
    QCOMPARE(distances.at(1), (QVariantList{4.0, 4.0}));
    QCOMPARE(distances.at(2), (QVariantList{1.5, 4.0}));

    f.slider("singleSlider")->setValue(57);
    release(f.slider("singleSlider"));
    QCOMPARE(keyTravel.size(), 1);
    QCOMPARE(keyTravel.at(0).at(0).toDouble(), 4.0);
    // Values for chosen keys leave through the hub; none of these releases may touch the
    // keyboard's global record.
    QVERIFY(f.sensitivityFrames().isEmpty());
}

void tst_PerformancePage::checkedKeyShowsItsValues()
{
    PageFixture f;
    f.report(0.07);
    QSignalSpy keyTravel(&f.hub, &SignalObject::sigModifyChoosedKeyTouch);
    QSignalSpy distances(&f.hub, &SignalObject::sigUpdateChooseKeyQuickTouchDis);
    emit f.hub.sigUpdateSignalSliderValue(4.0);
    QCOMPARE(f.slider("singleSlider")->value(), 57);
    QCOMPARE(f.edit("singleEdit")->text(), QStringLiteral("4.00"));
    emit f.hub.sigUpdateQuickSliderValue(0.31, 4.0);
    // 0.31 mm is position 4 on these steps: 100 + 3 * 70 = 310 um.
    QCOMPARE(f.slider("pressSlider")->value(), 4);
    QCOMPARE(f.edit("pressEdit")->text(), QStringLiteral("0.31"));
    QCOMPARE(f.slider("releaseSlider")->value(), 57);
    // Showing a key's values must not write them back to the checked keys.
    QCOMPARE(keyTravel.size() + distances.size(), 0);
}

void tst_PerformancePage::keyCountsAndSwitch_data()
{
    // Steps: q+ / q- a key with rapid trigger checked or unchecked, n+ / n-
    // one without, click the user's click on the switch, off / on key
    // selection switched by someone.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("opened");
    QTest::addColumn<int>("closed");
    // The switch is on while at least one rapid key and no plain key is checked. When the counts
    // move it, neither the open nor the close signal is sent; those belong to the user's click.
    QTest::newRow("one rapid key") << "q+" << true << 0 << 0;
    QTest::newRow("and one without") << "q+ n+" << false << 0 << 0;
    QTest::newRow("that one unchecked") << "q+ n+ n-" << true << 0 << 0;
    QTest::newRow("only plain keys") << "n+ n+" << false << 0 << 0;
    QTest::newRow("last rapid key unchecked") << "q+ q-" << false << 0 << 0;
    // With no key to apply it to, the click is undone and nothing is announced.
    QTest::newRow("click with nothing checked") << "click" << false << 0 << 0;
    // Switched on, every checked key counts as rapid.
    QTest::newRow("switched on") << "q+ n+ click q-" << true << 1 << 0;
    // Switched off, every checked key counts as plain.
    QTest::newRow("switched off") << "q+ click n+ n-" << false << 0 << 1;
    // Selection switched either way clears the marks: the counts restart.
    QTest::newRow("selection off") << "n+ off q+" << true << 0 << 0;
    QTest::newRow("selection on again") << "n+ on q+" << true << 0 << 0;
    QTest::newRow("selection off while on") << "q+ off" << false << 0 << 0;
}

void tst_PerformancePage::keyCountsAndSwitch()
{
    QFETCH(QString, steps);
    QFETCH(bool, on);
    QFETCH(int, opened);
    QFETCH(int, closed);
    PageFixture f;
    QSignalSpy open(&f.hub, &SignalObject::sigOpenQuickTouchMode);
    QSignalSpy close(&f.hub, &SignalObject::sigCloseQuickTouchMode);
    SwitchControl *toggle = f.toggle("quickTouchSwitch");
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("q+"))
            emit f.hub.sigHasKeyCheck(1);
        else if (step == QLatin1String("q-"))
            emit f.hub.sigHasKeyCancelCheck(1);
        else if (step == QLatin1String("n+"))
            emit f.hub.sigHasKeyCheck(0);
        else if (step == QLatin1String("n-"))
            emit f.hub.sigHasKeyCancelCheck(0);
        else if (step == QLatin1String("click"))
            click(toggle);
        else
            emit f.hub.sigKeyOptional(step == QLatin1String("on"));
    }
    QCOMPARE(toggle->isToggled(), on);
    // The page is never shown in this case, so isVisible would be false either way. isHidden tells
    // whether the options were hidden explicitly.
    QCOMPARE(!f.options()->isHidden(), on);
    QCOMPARE(open.size(), opened);
    QCOMPARE(close.size(), closed);
}

void tst_PerformancePage::resetOrder()
{
    // Writes the hub signals into one list, because their order across different signals is what
    // counts and separate spies would lose it.
    PageFixture f;
    QStringList heard;
    QObject::connect(&f.hub, &SignalObject::sigResetAllKeyTouchDis, [&] { heard << "reset"; });
    QObject::connect(&f.hub, &SignalObject::sigKeyOptional,
                     [&](bool on) { heard << (on ? "select" : "unselect"); });
    QObject::connect(&f.hub, &SignalObject::sigShowQuickTouchKeyBorder,
                     [&](bool on) { heard << (on ? "tint" : "untint"); });
    QObject::connect(&f.hub, &SignalObject::sigChooseASDWKey, [&] { heard << "wasd"; });
    QObject::connect(&f.hub, &SignalObject::sigChooseAllKey,
                     [&](bool all) { heard << (all ? "all" : "none"); });
    const QList<QToolButton *> column = f.page->findChildren<QToolButton *>("SelectAllBtn");
    // Buttons are told apart by their place: 0 picks WASD, 1 checks all keys, 2 clears the choice
    // and 3 resets.
    QCOMPARE(column.size(), 4);

    // One plain and one rapid key are counted before the reset. A plain key left in the count
    // would keep the switch off in the check after it.
    emit f.hub.sigHasKeyCheck(0);
    emit f.hub.sigHasKeyCheck(1);
    column.at(3)->click();
    // The travels are reset first, then selection is switched off and on again, which clears the
    // marks, and the tint comes last.
    QCOMPARE(heard, (QStringList{"reset", "unselect", "select", "tint"}));
    // Nothing checked now: one rapid key turns the switch on.
    emit f.hub.sigHasKeyCheck(1);
    QVERIFY(f.toggle("quickTouchSwitch")->isToggled());

    heard.clear();
    column.at(0)->click();
    column.at(1)->click();
    column.at(2)->click();
    QCOMPARE(heard, (QStringList{"wasd", "all", "none"}));
}

void tst_PerformancePage::deadZones_data()
{
    // Actions: "trigger" / "bottom" click that optimisation switch;
    // "press@i" / "release@i" that slider moved to i and released;
    // "type:<text>" the text and Return in the press edit.
    QTest::addColumn<double>("step");
    // Start positions and expected micrometres for both zones, with the number of frames the
    // actions may cause. The trigger switch holds the press zone at 0.2 mm or more, the bottom
    // switch the release zone.
    QTest::addColumn<int>("pressIndex");
    QTest::addColumn<int>("releaseIndex");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<int>("pressUm");
    QTest::addColumn<int>("releaseUm");
    QTest::addColumn<int>("frames");
    QTest::newRow("trigger optimisation raises")
        << 0.01 << 5 << 50 << QStringList{"trigger"} << 200 << 500 << 1;
    // 0.2 mm rounded up to the step: 7 x 0.03 = 0.21, not 6 x 0.03 = 0.18.
    QTest::newRow("raised to a step above") << 0.03 << 2 << 10 << QStringList{"trigger"} << 210 << 300 << 1;
    QTest::newRow("bottom optimisation raises")
        << 0.01 << 50 << 5 << QStringList{"bottom"} << 500 << 200 << 1;
    QTest::newRow("already 0.2 mm") << 0.01 << 30 << 20 << QStringList{"trigger", "bottom"} << 300 << 200
                                    << 0;
    // Switching on at 0.50 mm sends nothing. The slider released at 5, which is 0.05 mm, is then
    // lifted to 0.20 mm, and only that final value goes out.
    QTest::newRow("released below, moved up")
        << 0.01 << 50 << 50 << QStringList{"bottom", "release@5"} << 500 << 200 << 1;
    QTest::newRow("released without optimisation")
        << 0.01 << 50 << 50 << QStringList{"press@3"} << 30 << 500 << 1;
    QTest::newRow("return applies") << 0.01 << 50 << 50 << QStringList{"type:0.35"} << 350 << 500 << 1;
    // A typed value obeys the optimisation like a dragged one: 0.1 mm becomes 0.20 mm.
    QTest::newRow("return with optimisation")
        << 0.01 << 50 << 50 << QStringList{"trigger", "type:0.1"} << 200 << 500 << 1;
    QTest::newRow("return restores") << 0.01 << 50 << 50 << QStringList{"type:.5"} << 500 << 500 << 0;
}

void tst_PerformancePage::deadZones()
{
    QFETCH(double, step);
    QFETCH(int, pressIndex);
    QFETCH(int, releaseIndex);
    QFETCH(QStringList, actions);
    QFETCH(int, pressUm);
    QFETCH(int, releaseUm);
    QFETCH(int, frames);
    PageFixture f;
    f.report(step);
    f.slider("pressDeadZoneSlider")->setValue(pressIndex);
    f.slider("releaseDeadZoneSlider")->setValue(releaseIndex);
    // The keyboard holds what the sliders show.
    f.device.setDeadSpacePress(quint16(pressIndex * mmToUm(step)));
    f.device.setDeadSpaceRelease(quint16(releaseIndex * mmToUm(step)));
    // Setting the device up may itself record commits, so the list is emptied to count those of
    // the actions alone.
    f.device.commits.clear();

    for (const QString &action : actions) {
        if (action == QLatin1String("trigger"))
            click(f.toggle("triggerOptSwitch"));
        else if (action == QLatin1String("bottom"))
            click(f.toggle("bottomOptSwitch"));
        else if (action.startsWith(QLatin1String("type:")))
            edited(f.edit("pressDeadZoneEdit"), action.mid(5));
        else {
            const QStringList moved = action.split(QLatin1Char('@'));
            QSlider *slider = f.slider(moved.at(0) == QLatin1String("press") ? "pressDeadZoneSlider"
                                                                             : "releaseDeadZoneSlider");
            slider->setValue(moved.at(1).toInt());
            release(slider);
        }
    }
    const int stepUm = mmToUm(step);
    // The slider, the text and the frame are checked against the same micrometres, so none of them
    // may keep the value from before it was raised.
    QCOMPARE(f.slider("pressDeadZoneSlider")->value() * stepUm, pressUm);
    QCOMPARE(f.slider("releaseDeadZoneSlider")->value() * stepUm, releaseUm);
    QCOMPARE(f.edit("pressDeadZoneEdit")->text(), touchDisText(umToMm(pressUm)));
    QCOMPARE(f.sensitivityFrames().size(), frames);
    if (frames > 0) {
        // A frame carries both zones, so the one that was not touched has to go out with its own
        // value and not as 0.
        QCOMPARE(int(f.sensitivityFrames().last().dt_dB), pressUm);
        QCOMPARE(int(f.sensitivityFrames().last().dt_RdB), releaseUm);
    }
}

void tst_PerformancePage::deadZoneAtHeldValueStoresOnly()
{
    PageFixture f;
    f.report(0.01);
    f.slider("pressDeadZoneSlider")->setValue(30);
    release(f.slider("pressDeadZoneSlider"));
    QCOMPARE(f.sensitivityFrames().size(), 1);
    // Clears the stored value alone, while the device still holds 300 um. The second release must
    // therefore write the profile again without sending a frame.
    f.profiles.UpdateKeyPerformanceValue(QStringLiteral("deadSpacePress"), 0);
    release(f.slider("pressDeadZoneSlider"));
    QCOMPARE(f.sensitivityFrames().size(), 1);
    QCOMPARE(f.performance().value(QStringLiteral("deadSpacePress")).toInt(), 300);
    // Switching an optimisation off changes nothing.
    click(f.toggle("triggerOptSwitch"));
    // The first click switches on at 0.30 mm, already above the 0.20 mm floor, and the second
    // switches off; neither may move the slider or send.
    click(f.toggle("triggerOptSwitch"));
    QCOMPARE(f.sensitivityFrames().size(), 1);
    QCOMPARE(f.slider("pressDeadZoneSlider")->value(), 30);
}

void tst_PerformancePage::superResponse()
{
    PageFixture f;
    SwitchControl *toggle = f.toggle("superSwitch");
    // The fixture starts with the mode off, so the first click must turn it on and the second off,
    // each time in the frame, the profile and the shared flag alike.
    for (bool on : {true, false}) {
        click(toggle);
        QCOMPARE(toggle->isToggled(), on);
        QCOMPARE(bool(f.lightingFrames().last().bitmap & STU_BoardFromPRGB::SuperResponse), on);
        // Compared as a QJsonValue, so the stored value must be a bool; a number or a missing key
        // would not match.
        QCOMPARE(f.performance().value(QStringLiteral("super-light-speed")), QJsonValue(on));
        QCOMPARE(SoftwareConfig::instance()->getSuperLightSpeed(), on);
    }
    QCOMPARE(f.lightingFrames().size(), 2);
    QVERIFY(f.sensitivityFrames().isEmpty());
}

// The switch and the flag the lighting page asks follow the keyboard's
// report; nothing goes back to the keyboard.
void tst_PerformancePage::keyboardReportMovesSwitchAndFlag()
{
    PageFixture f;
    emit f.worker->sigKB2SuperVelocity(true);
    QVERIFY(f.toggle("superSwitch")->isToggled());
    QVERIFY(SoftwareConfig::instance()->getSuperLightSpeed());
    QVERIFY(f.device.commits.isEmpty());
    // A report about the mode alone leaves the profile untouched: the fixture's section started
    // without this key and must still lack it.
    QVERIFY(!f.performance().contains(QStringLiteral("super-light-speed")));
    emit f.worker->sigKB2SuperVelocity(false);
    QVERIFY(!f.toggle("superSwitch")->isToggled());
    QVERIFY(!SoftwareConfig::instance()->getSuperLightSpeed());
    QVERIFY(f.device.commits.isEmpty());
}

void tst_PerformancePage::leavingSuperResponse()
{
    PageFixture f;
    click(f.toggle("superSwitch"));
    // Another part of the program asks for the mode to end. Unlike a keyboard report, this request
    // has to reach the keyboard, so a second lighting frame follows the one from the click, now
    // with the bit cleared, and the profile stores false.
    emit f.hub.sigCloseLightSpeedMode();
    QVERIFY(!f.toggle("superSwitch")->isToggled());
    QVERIFY(!SoftwareConfig::instance()->getSuperLightSpeed());
    QCOMPARE(f.lightingFrames().size(), 2);
    QVERIFY(!(f.lightingFrames().last().bitmap & STU_BoardFromPRGB::SuperResponse));
    QCOMPARE(f.performance().value(QStringLiteral("super-light-speed")), QJsonValue(false));
}

// One language switch brings two change events; the height follows the
// language, not the number of events.
void tst_PerformancePage::descriptionHeightPerLanguage()
{
    PageFixture f;
    auto *box = f.child<QTextEdit>("superDescription");
    const QString text = box->toPlainText();
    QVERIFY(!text.isEmpty());
    // English comes twice in a row to show that a repeated language does not change the height
    // further, and the later switches show that it returns to the same two values.
    for (const char *language : {"English", "English", "Chinese", "English", "Chinese"}) {
        {
            // The config object is gone at the end of this block, before the page is told that the
            // language changed.
            SystemConfig config;
            config.setValue(QStringLiteral("Kestrov/language"), QString::fromLatin1(language));
        }
        for (int i = 0; i < 2; ++i) {
            QEvent change(QEvent::LanguageChange);
            // sendEvent delivers at once, so the height can be checked right after the loop
            // without waiting.
            QCoreApplication::sendEvent(f.page.get(), &change);
        }
        QCOMPARE(box->height(), qstrcmp(language, "English") == 0 ? 75 : 60);
        // The text stays the same throughout, so the change between 75 and 60 comes from the
        // language setting and not from longer or shorter wording.
        QCOMPARE(box->toPlainText(), text);
    }
}

// The moc include after this line is needed because the class with Q_OBJECT is defined in a source
// file rather than in a header.
TANDRY_TEST_MAIN(tst_PerformancePage)
#include "tst_performancepage.moc"
