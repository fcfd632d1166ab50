/*
 * Checks the windows that bind a special function to a key, from their common frame and dragging
 * to the record each one returns. Most cases follow one path: setKeyInfo() pre-fills the window
 * from the key, loadBindInfo() may lay a stored binding over it, clickOk() tries to commit, and a
 * getter such as getMPTInfo() gives the record. In keyAt() the first key is the position and the
 * second the key assigned to it, so different values show which of them a field took. Travel
 * settings are shared between windows and are therefore set again before each case.
 */
#include "DKSSetWindow.h"
#include "ENDSetWindow.h"
#include "HoldTimeRow.h"
#include "KeyChooseWgt.h"
#include "KeyDragBtn.h"
#include "KeyType.h"
#include "MPTSetWindow.h"
#include "MTSetWindow.h"
#include "RSSetWindow.h"
#include "ResetEachCase.h"
#include "SOCDSetWindow.h"
#include "SetWindowTestKit.h"
#include "TGLSetWindow.h"
#include "TravelEntryRow.h"
#include "TravelUnits.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A key dragged out of the picker and dropped on the slot.
void dropKey(KeyDragBtn *slot, const QString &label)
{
    // Neither event takes ownership of the data, so it is held here until both have been
    // delivered. sendEvent() returns only after the slot has handled the event.
    std::unique_ptr<QMimeData> mime(KeyChooseWgt::createKeyMimeData(label));
    // The enter event comes first, as in a real drag, so the slot can accept the data before the
    // drop arrives.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slot, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slot, &drop);
}

void sendMouse(QWidget *window, QEvent::Type type, const QPoint &local, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // The global position is worked out from where the window stands at this moment. "button" is
    // the one that caused the event and "buttons" are those held down, so a drag move passes
    // NoButton with LeftButton held.
    QMouseEvent event(type, local, window->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

} // namespace

class TestSetWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void frame();
    void cancelEmitsNothing();
    void dragBand_data();
    void dragBand();
    void mptNewBinding();
    void mptLoadAndStore_data();
    void mptLoadAndStore();
    void mptPointsStayWithinTheMaximum();
    void mtAndTglNewBindings();
    void holdTimeRangeAndReset();
    void mtAndTglLoad();
    void switchWindowsNewBindings();
    void pairPartnerRefused();
    void pairWindowsTakeADroppedPartner();
};

void TestSetWindows::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // Done once before any window is built, since the cases compare key labels such as "L-Shift".
    initKeyNameMap();
}

// mptPointsStayWithinTheMaximum() changes the travel step for the whole program, so the usual
// values are put back before each case.
void TestSetWindows::init() { useTypicalTravel(); }

void TestSetWindows::frame()
{
    // Declared before mpt, its child, so that mpt is destroyed first. The other way round, page
    // would try to delete a child that lives on the stack.
    QWidget page;
    MPTSetWindow mpt(&page);
    MTSetWindow mt(&page);
    QCOMPARE(mpt.parentWidget(), &page);
    QVERIFY(!mt.parentWidget()); // stands on its own, as END, SOCD, RS, MACRO
    // The list type is spelled out because the two addresses have different types, and a plain
    // braced list would not compile.
    for (AdvanceKeySetWindow *w : std::initializer_list<AdvanceKeySetWindow *>{&mpt, &mt}) {
        QCOMPARE(w->size(), QSize(1150, 800));
        QVERIFY(w->windowFlags() & Qt::Tool);
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        // Holds for mpt as well, although it has a parent: the Tool flag makes it a window of its
        // own.
        QVERIFY(w->isWindow());
        QVERIFY(!w->btnWgt->isVisibleTo(w));
        QCOMPARE(w->centerWgt->width(), 440);
        QVERIFY(!w->macroTableWgt); // only the MACRO window has a macro panel
    }
    QCOMPARE(mpt.titleLabel->text(), QStringLiteral("多点触发（MPT）"));
    QCOMPARE(mt.titleLabel->text(), QStringLiteral("按住/单击（MT）"));

    // Position A carries D. The label names the assigned key D, while firstType still identifies
    // position A.
    mpt.setKeyInfo(keyAt(kA, kD));
    QCOMPARE(mpt.keyLabel->text(), QStringLiteral("当前按键：D"));
    QCOMPARE(mpt.currentKeyInfo().firstType, kA);
}

void TestSetWindows::cancelEmitsNothing()
{
    std::vector<std::unique_ptr<AdvanceKeySetWindow>> windows;
    windows.emplace_back(new DKSSetWindow);
    windows.emplace_back(new MPTSetWindow);
    windows.emplace_back(new MTSetWindow);
    windows.emplace_back(new TGLSetWindow);
    windows.emplace_back(new ENDSetWindow);
    windows.emplace_back(new SOCDSetWindow);
    windows.emplace_back(new RSSetWindow);
    for (const auto &w : windows) {
        QSignalSpy commits(w.get(), &PopWindow::sigCommit);
        QSignalSpy cancels(w.get(), &PopWindow::sigCancel);
        w->setKeyInfo(keyAt(kA, kA));
        w->show();
        // The header button only closes the window: neither sigCommit nor sigCancel is sent, so a
        // caller cannot wait for a signal to learn of it.
        QTest::mouseClick(w->headerCancelBtn, Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(commits.count(), 0);
        QCOMPARE(cancels.count(), 0);
    }
}

void TestSetWindows::dragBand_data()
{
    QTest::addColumn<int>("pressY");
    QTest::addColumn<int>("moveY");
    QTest::addColumn<bool>("moves");
    // The band covers y 0 to 99, so 99 and 100 test both sides of its lower edge. Where the press
    // lands decides, not where the pointer goes later.
    QTest::newRow("y 99") << 99 << 99 << true;
    QTest::newRow("y 0") << 0 << 40 << true;
    QTest::newRow("y 100") << 100 << 100 << false;
    QTest::newRow("y 400") << 400 << 400 << false;
    // A press below the band, dragged up into it, does not make the window jump.
    QTest::newRow("from 300 into the band") << 300 << 50 << false;
}

void TestSetWindows::dragBand()
{
    QFETCH(int, pressY);
    QFETCH(int, moveY);
    QFETCH(bool, moves);
    ENDSetWindow window;
    window.show();
    window.move(100, 100);
    // Read back instead of assumed to be (100, 100), so the check compares with wherever the
    // window really is.
    const QPoint start = window.pos();
    sendMouse(&window, QEvent::MouseButtonPress, QPoint(500, pressY), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&window, QEvent::MouseMove, QPoint(530, moveY), Qt::NoButton, Qt::LeftButton);
    // The pointer goes from x 500 to 530, so each accepted drag shifts the window by 30 sideways.
    // For row "y 0" the shift is (30, 40), for "y 99" it is (30, 0).
    QCOMPARE(window.pos(), moves ? start + QPoint(30, moveY - pressY) : start);
    sendMouse(&window, QEvent::MouseButtonRelease, QPoint(530, moveY), Qt::LeftButton, Qt::NoButton);
    // After the release a move does nothing.
    const QPoint after = window.pos();
    // This point is inside the band and the left button is still reported as held, so only the
    // earlier release can keep the window in place.
    sendMouse(&window, QEvent::MouseMove, QPoint(560, 10), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window.pos(), after);
}

void TestSetWindows::mptNewBinding()
{
    MPTSetWindow window;
    window.setKeyInfo(keyAt(kA, kW));
    QCOMPARE(window.sliderList.size(), 3);
    for (QSlider *slider : window.sliderList)
        QCOMPARE(slider->value(), 5);
    // Position 5 is four steps of 10 above the minimum of 100, which gives 140, shown as 0.14.
    QCOMPARE(window.travelRows.at(2)->edit->text(), QStringLiteral("0.14"));
    QCOMPARE(clickOk(window).commits, 1);
    const MPTInfo mpt = window.getMPTInfo();
    QCOMPARE(mpt.key, kA);
    // The assigned key W fills the first slot; -1 marks the two empty ones.
    QCOMPARE(mpt.bindKey, (QList<int>{kW, -1, -1}));
    QCOMPARE(mpt.triggerValue, (QList<int>{140, 140, 140}));
}

// Positions count from 1 at the minimum of 100 in steps of 10, so a stored value v sits at (v -
// 100) / 10 + 1. For 1400 that is 131, and the text shows 1400 / 1000 with two decimals. Values
// outside 100 to 4000 are moved to the nearer end, so 40 comes back as 100 and 5000 as 4000.
void TestSetWindows::mptLoadAndStore_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("back");
    QTest::newRow("1400") << 1400 << 131 << "1.40" << 1400;
    QTest::newRow("2010") << 2010 << 192 << "2.01" << 2010;
    QTest::newRow("minimum") << 100 << 1 << "0.10" << 100;
    QTest::newRow("below the minimum") << 40 << 1 << "0.10" << 100;
    QTest::newRow("maximum") << 4000 << 391 << "4.00" << 4000;
    QTest::newRow("beyond the maximum") << 5000 << 391 << "4.00" << 4000;
}

void TestSetWindows::mptLoadAndStore()
{
    QFETCH(int, stored);
    QFETCH(int, index);
    QFETCH(QString, shown);
    QFETCH(int, back);
    KeyInfo key = keyAt(kA, kA);
    // The empty slot in the middle must stay there and keep its own point of 1400. Closing the gap
    // would pair keys with the wrong points.
    key.mptInfo.bindKey = {kS, -1, kD};
    key.mptInfo.triggerValue = {stored, 1400, stored};
    MPTSetWindow window;
    window.setKeyInfo(key);
    window.loadBindInfo(key);
    QCOMPARE(window.sliderList.at(0)->value(), index);
    QCOMPARE(window.travelRows.at(0)->edit->text(), shown);
    const MPTInfo mpt = window.getMPTInfo();
    QCOMPARE(mpt.bindKey, key.mptInfo.bindKey);
    QCOMPARE(mpt.triggerValue, (QList<int>{back, 1400, back}));
}

// With a step that does not divide the range the last position lies past
// the maximum; the record carries the maximum.
void TestSetWindows::mptPointsStayWithinTheMaximum()
{
    // From 100 in steps of 70, 55 steps reach 3950 and the 56th gives 4020, past 4000. The step is
    // set before the window is built, so its sliders start out with it.
    QVERIFY(applyTouchDisPrecision(70, 100, 4000));
    MPTSetWindow window;
    window.setKeyInfo(keyAt(kA, kA));
    window.sliderList.at(1)->setValue(window.sliderList.at(1)->maximum());
    // The text is capped as well, so the user sees the same maximum that the record carries.
    QCOMPARE(window.travelRows.at(1)->edit->text(), QStringLiteral("4.00"));
    QCOMPARE(window.getMPTInfo().triggerValue.at(1), 4000);
}

void TestSetWindows::mtAndTglNewBindings()
{
    MTSetWindow mt;
    mt.setKeyInfo(keyAt(kA, kA));
    QCOMPARE(mt.styleSheet(), QStringLiteral("QLabel{color:#666666;font-size:18px;}"));
    QCOMPARE(clickOk(mt).commits, 1);
    const MTInfo m = mt.getMTInfo();
    QCOMPARE(m.key, kA);
    // An untouched MT window puts the assigned key in the hold slot and leaves the click slot
    // empty, as -1.
    QCOMPARE(m.pressType, kA);
    QCOMPARE(m.clickType, -1);
    QCOMPARE(m.delay, 200);

    TGLSetWindow tgl;
    // Assigned key and position differ here, so the record shows that key takes the position and
    // switchType the assigned key.
    tgl.setKeyInfo(keyAt(kA, kD));
    QCOMPARE(clickOk(tgl).commits, 1);
    const TGLInfo t = tgl.getTGLInfo();
    QCOMPARE(t.key, kA);
    QCOMPARE(t.switchType, kD);
    QCOMPARE(t.delay, 200);
}

void TestSetWindows::holdTimeRangeAndReset()
{
    HoldTimeRow row;
    QCOMPARE(row.valueLabel->text(), QStringLiteral("200ms"));
    QCOMPARE(row.resetBtn->text(), QStringLiteral("重置"));
    // Delays are kept within 10 to 1000, so 5 becomes 10 and 5000 becomes 1000. The label shows
    // the corrected value, not the one passed in.
    row.setDelay(5);
    QCOMPARE(row.delay(), 10);
    QCOMPARE(row.valueLabel->text(), QStringLiteral("10ms"));
    row.setDelay(5000);
    QCOMPARE(row.delay(), 1000);
    QCOMPARE(row.valueLabel->text(), QStringLiteral("1000ms"));
    // Moves the slider directly, as a user would, to show that the label follows without
    // setDelay(). It also leaves a value other than 200 for the reset to undo.
    row.delaySlider->setValue(480);
    QCOMPARE(row.valueLabel->text(), QStringLiteral("480ms"));
    QTest::mouseClick(row.resetBtn, Qt::LeftButton);
    QCOMPARE(row.delay(), 200);
    QCOMPARE(row.valueLabel->text(), QStringLiteral("200ms"));
}

void TestSetWindows::mtAndTglLoad()
{
    KeyInfo key = keyAt(kA, kA);
    // In order: position, hold key, click key, delay. The delay of 5 is below the minimum, so a
    // loaded record is corrected to 10 just like one set by hand.
    key.mtInfo = {kA, 63, kD, 5};
    key.tglInfo = {kA, kW, 650};
    MTSetWindow mt;
    mt.setKeyInfo(key);
    mt.loadBindInfo(key);
    QCOMPARE(mt.holdBtn->text(), QStringLiteral("L-Shift"));
    QCOMPARE(mt.clickBtn->toolTip(), QStringLiteral("D"));
    QCOMPARE(mt.getMTInfo().delay, 10);
    QCOMPARE(mt.holdTimeRow->valueLabel->text(), QStringLiteral("10ms"));

    TGLSetWindow tgl;
    tgl.setKeyInfo(key);
    tgl.loadBindInfo(key);
    QCOMPARE(tgl.getTGLInfo().switchType, kW);
    QCOMPARE(tgl.getTGLInfo().delay, 650);
}

// OK without a drop gives the key's own assigned key; A carries D here, so
// the pair windows have a partner other than the key itself.
void TestSetWindows::switchWindowsNewBindings()
{
    ENDSetWindow end;
    end.setKeyInfo(keyAt(kA, kA));
    QCOMPARE(clickOk(end).commits, 1);
    QCOMPARE(end.getENDInfo().key, kA);
    QCOMPARE(end.getENDInfo().switchType, kA);
    // END has no second button for the key itself, so ownKeyBtn is null there and shared code has
    // to check it before use.
    QVERIFY(!end.ownKeyBtn);

    SOCDSetWindow socd;
    socd.setKeyInfo(keyAt(kA, kD));
    // Shows the key's own assignment for information only, which is why it takes no drops and has
    // no tooltip.
    QCOMPARE(socd.ownKeyBtn->text(), QStringLiteral("D"));
    QVERIFY(socd.ownKeyBtn->toolTip().isEmpty());
    QVERIFY(!socd.ownKeyBtn->acceptDrops());
    QCOMPARE(clickOk(socd).commits, 1);
    QCOMPARE(socd.getSOCDInfo().key, kA);
    QCOMPARE(socd.getSOCDInfo().switchType, kD);

    RSSetWindow rs;
    rs.setKeyInfo(keyAt(kA, kD));
    QCOMPARE(rs.titleLabel->text(), QStringLiteral("Rapid Switch（RS）"));
    QCOMPARE(clickOk(rs).commits, 1);
    QCOMPARE(rs.getRSInfo().switchType, kD);

    // Passed to loadBindInfo() alone, without setKeyInfo(). Each window takes switchType from its
    // own record, which is why SOCD gets S while END and RS get W.
    KeyInfo bound = keyAt(kA, kA);
    bound.endInfo.switchType = kW;
    bound.socdInfo.switchType = kS;
    bound.rsInfo.switchType = kW;
    end.loadBindInfo(bound);
    socd.loadBindInfo(bound);
    rs.loadBindInfo(bound);
    QCOMPARE(end.getENDInfo().switchType, kW);
    QCOMPARE(socd.getSOCDInfo().switchType, kS);
    QCOMPARE(rs.getRSInfo().switchType, kW);
    // The loaded key carries A, but the button still shows D: loading a binding replaces the
    // partner and leaves the key's own button alone.
    QCOMPARE(socd.ownKeyBtn->text(), QStringLiteral("D"));
}

void TestSetWindows::pairPartnerRefused()
{
    // Held through their common base class, so both pair windows go through exactly the same
    // checks.
    std::vector<std::unique_ptr<SwitchKeySetWindow>> windows;
    windows.emplace_back(new SOCDSetWindow);
    windows.emplace_back(new RSSetWindow);
    for (const auto &w : windows) {
        // A carries A: the pre-filled partner is the key itself.
        w->setKeyInfo(keyAt(kA, kA));
        OkResult ok = clickOk(*w);
        QCOMPARE(ok.commits, 0);
        QVERIFY(ok.visible);
        QCOMPARE(ok.message, QStringLiteral("配对按键不能是按键本身，请拖放另一个按键。"));

        // A right click empties the slot to -1. That is refused too, but with a message asking for
        // a key instead of a different one.
        QTest::mouseClick(w->switchBtn, Qt::RightButton);
        QCOMPARE(w->switchBtn->keyType(), -1);
        ok = clickOk(*w);
        QCOMPARE(ok.commits, 0);
        QVERIFY(ok.visible);
        QCOMPARE(ok.message, QStringLiteral("请拖放一个按键作为配对按键。"));
    }
    // END has no partner: an emptied slot goes back as it is.
    ENDSetWindow end;
    end.setKeyInfo(keyAt(kA, kA));
    QTest::mouseClick(end.switchBtn, Qt::RightButton);
    QCOMPARE(clickOk(end).commits, 1);
    // The empty slot is committed and recorded as -1, so code that reads an END record must be
    // ready for it.
    QCOMPARE(end.getENDInfo().switchType, -1);
}

void TestSetWindows::pairWindowsTakeADroppedPartner()
{
    SOCDSetWindow socd;
    // With A on A the pre-filled partner would be refused, so the commit below can only come from
    // the dropped D.
    socd.setKeyInfo(keyAt(kA, kA));
    dropKey(socd.switchBtn, QStringLiteral("D"));
    QCOMPARE(socd.switchBtn->text(), QStringLiteral("D"));
    const OkResult ok = clickOk(socd);
    QCOMPARE(ok.commits, 1);
    // An empty message means that no refusal was shown on the way to the commit.
    QVERIFY(ok.message.isEmpty());
    QCOMPARE(socd.getSOCDInfo().switchType, kD);
}

TANDRY_TEST_MAIN(TestSetWindows)
#include "tst_setwindows.moc"
