/*
 * Checks the row of seven on/off cells, the window that collects four such rows with their keys
 * and travel points, and the popup that changes a travel. Row tests drive a DKSSetWgt directly
 * through its text form or mouse presses. Window tests hand over a key, optionally load a stored
 * binding, and read the result back with getDKSInfo(). The popup is open only while the click that
 * raised it is still running, so clickPointAndAnswer() queues its work before it clicks.
 */
#include "DKSSetWgt.h"
#include "DKSSetWindow.h"
#include "KeyDragBtn.h"
#include "KeyType.h"
#include "ResetEachCase.h"
#include "SetWindowTestKit.h"
#include "TouchDisModifyWindow.h"
#include "TravelEntryRow.h"
#include "TravelUnits.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Colour expected of a lit cell and of a bar between two lit cells.
const QColor kOrange(244, 167, 33);

// Runs `inside` while the popup that clicking the point opens is shown,
// then closes the popup with OK or Cancel.
void clickPointAndAnswer(DKSSetWindow &window, int point,
                         const std::function<void(TouchDisModifyWindow *)> &inside, bool ok)
{
    // The timer has to be set before the click: the popup runs its own event loop inside
    // mouseClick(), and this callback is what ends it. After the click it would be too late.
    QTimer::singleShot(0, &window, [&window, inside, ok] {
        // Read here and not before the click, because each click makes a new popup.
        TouchDisModifyWindow *popup = window.touchDisWindow;
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        inside(popup);
        (ok ? popup->okBtn : popup->cancelBtn)->click();
    });
    QTest::mouseClick(window.pointBtnGroup->button(point), Qt::LeftButton);
}

} // namespace

class TestDKSSetWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cellsFromActionText_data();
    void cellsFromActionText();
    void clicksSwitchOneCell();
    void litNeighboursAreJoined();
    void newBindingRecord();
    void loadedBindingComesBackUnchanged();
    void popupSetsFirstAndLastPoint();
    void popupKeepsAnUnmovedTravel();
    void popupCancelChangesNothing();
    void deactivationHidesUnlessThePopupIsUp();
    void popupGoesWithTheWindow();
};

void TestDKSSetWindow::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    initKeyNameMap();
}

void TestDKSSetWindow::init() { useTypicalTravel(); }

void TestDKSSetWindow::cellsFromActionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cells");
    QTest::newRow("alternate") << "1010101"
                               << "1010101";
    QTest::newRow("first two") << "1100000"
                               << "1100000";
    QTest::newRow("all") << "1111111"
                         << "1111111";
    // The keyboard takes any non-zero digit as on; the window shows it lit.
    QTest::newRow("other digits") << "2090000"
                                  << "1010000";
    // A character that is no digit is off but still takes up its place: the x leaves cell 1 dark
    // and the second 1 lands in cell 2.
    QTest::newRow("not a digit") << "1x1-000"
                                 << "1010000";
    // Cells beyond the end of the text are off.
    QTest::newRow("short") << "11"
                           << "1100000";
    // Nine characters for seven cells: the two 1s stand at positions 7 and 8 and are dropped.
    QTest::newRow("long") << "000000011"
                          << "0000000";
}

void TestDKSSetWindow::cellsFromActionText()
{
    QFETCH(QString, text);
    QFETCH(QString, cells);
    DKSSetWgt row;
    // Starts with all cells lit, so the next text has to clear what it does not set. Otherwise
    // "11" would leave cells 2 to 6 lit.
    row.setActionText(QStringLiteral("1111111"));
    row.setActionText(text);
    QCOMPARE(row.actionText(), cells);
    for (int k = 0; k < DKSSetWgt::kCells; ++k)
        QCOMPARE(row.isLit(k), cells.at(k) == QLatin1Char('1'));
}

void TestDKSSetWindow::clicksSwitchOneCell()
{
    DKSSetWgt row;
    // The points used in this test and the next rest on this size. Cells lie 50 pixels apart: x
    // 30, 80 and 180 hit cells 0, 1 and 3, while 55, 105 and 155 fall between two cells.
    QCOMPARE(row.size(), QSize(360, 40));
    // The corner of circle 2's box is outside the circle, still its cell.
    QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(119, 9));
    QCOMPARE(row.actionText(), QStringLiteral("0010000"));
    // Square 1 with the right button, then again to switch it back.
    QTest::mousePress(&row, Qt::RightButton, {}, QPoint(80, 20));
    QCOMPARE(row.actionText(), QStringLiteral("0110000"));
    QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(80, 20));
    QCOMPARE(row.actionText(), QStringLiteral("0010000"));
    // The gap between two shapes, and the space below them.
    QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(55, 20));
    QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(30, 36));
    QCOMPARE(row.actionText(), QStringLiteral("0010000"));
}

// The bar between two cells is orange only when both are lit.
void TestDKSSetWindow::litNeighboursAreJoined()
{
    DKSSetWgt row;
    row.setActionText(QStringLiteral("1110000"));
    // grab() paints the row into an image, so it need not be shown first.
    const QImage image = row.grab().toImage();
    const QPoint gap01(55, 20), gap23(155, 20);
    QCOMPARE(image.pixelColor(gap01), kOrange);
    QCOMPARE(image.pixelColor(30, 20), kOrange);
    QCOMPARE(image.pixelColor(QPoint(105, 20)), kOrange);
    // Cell 2 is lit but cell 3 is not, and one lit end is not enough to colour the bar.
    QCOMPARE(image.pixelColor(gap23), QColor(Qt::gray));
    QCOMPARE(image.pixelColor(180, 20), QColor(Qt::gray));
}

void TestDKSSetWindow::newBindingRecord()
{
    DKSSetWindow window;
    window.setKeyInfo(keyAt(kA, kD)); // A carries D on its layer
    const OkResult ok = clickOk(window);
    QCOMPARE(ok.commits, 1);
    QVERIFY(!ok.visible);

    const DKSInfo dks = window.getDKSInfo();
    QCOMPARE(dks.key, kA);
    // The defaults of a new binding: the first and last points share one travel, and the two
    // middle points stand at 4 mm.
    QCOMPARE(dks.touchDis, (QList<double>{1.4, 4.0, 4.0, 1.4}));
    // The first slot starts with the key that A carries; -1 marks an empty slot.
    QCOMPARE(dks.bindKey, (QList<int>{kD, -1, -1, -1}));
    // Four texts of seven cells each, all off, one text per bound key.
    QCOMPARE(dks.triggerValue, QStringList(QVector<QString>(4, QStringLiteral("0000000")).toList()));
    QCOMPARE(window.pointBtnGroup->button(0)->text(), QStringLiteral("1.4mm"));
    QCOMPARE(window.pointBtnGroup->button(1)->text(), QStringLiteral("4mm"));
    // The middle points stay at full travel, so their buttons cannot be clicked.
    QVERIFY(!window.pointBtnGroup->button(1)->isEnabled());
    QVERIFY(!window.pointBtnGroup->button(2)->isEnabled());
}

void TestDKSSetWindow::loadedBindingComesBackUnchanged()
{
    KeyInfo key = keyAt(kA, kA);
    key.bindType = BindDKS;
    key.dksInfo.key = kA;
    // 2.01 has two decimals on purpose: rounding to tenths would give 2.0 and fail the comparison
    // below.
    key.dksInfo.touchDis = {2.01, 4.0, 4.0, 2.01};
    key.dksInfo.bindKey = {kW, -1, kD, -1};
    key.dksInfo.triggerValue = QStringList{QStringLiteral("1010101"), QStringLiteral("0000000"),
                                           QStringLiteral("0110000"), QStringLiteral("0000001")};
    DKSSetWindow window;
    // setKeyInfo() comes first, as it fills in the values of a new binding; loadBindInfo() then
    // puts the stored ones in their place.
    window.setKeyInfo(key);
    window.loadBindInfo(key);
    QCOMPARE(window.pointBtnGroup->button(0)->text(), QStringLiteral("2.01mm"));
    QCOMPARE(window.pointBtnGroup->button(3)->toolTip(), QStringLiteral("完全松开按键"));
    QCOMPARE(qobject_cast<KeyDragBtn *>(window.bindBtnGroup->button(0))->text(), QStringLiteral("W"));
    // An empty slot, stored as -1, shows no text.
    QCOMPARE(qobject_cast<KeyDragBtn *>(window.bindBtnGroup->button(1))->text(), QString());
    QVERIFY(window.dksWgtList.at(0)->isLit(6));

    const DKSInfo dks = window.getDKSInfo();
    QCOMPARE(dks.touchDis, key.dksInfo.touchDis);
    QCOMPARE(dks.bindKey, key.dksInfo.bindKey);
    QCOMPARE(dks.triggerValue, key.dksInfo.triggerValue);

    // A travel beyond the keyboard's range is brought into it.
    key.dksInfo.touchDis = {5.0, 5.0, 5.0, 0.0};
    window.loadBindInfo(key);
    // 5.0 drops to the upper limit of 4.0 and 0.0 rises to the lower limit of 0.1.
    QCOMPARE(window.getDKSInfo().touchDis, (QList<double>{4.0, 4.0, 4.0, 0.1}));
}

void TestDKSSetWindow::popupSetsFirstAndLastPoint()
{
    DKSSetWindow window;
    window.setKeyInfo(keyAt(kA, kA));
    window.show();
    // Filled in while the popup is up and checked after it has closed; 0 would show that the
    // callback never ran.
    int opened = 0;
    QString shown;
    clickPointAndAnswer(
        window, 3,
        [&](TouchDisModifyWindow *popup) {
            opened = popup->slider->value();
            shown = popup->travelRow->edit->text();
            QVERIFY(popup->isModal());
            popup->slider->setValue(25);
        },
        true);
    // The positions in these tests fit travel = (position + 9) / 100 mm: 131 gives 1.40, 25 gives
    // 0.34 and 192 gives 2.01.
    QCOMPARE(opened, 131);
    QCOMPARE(shown, QStringLiteral("1.40"));
    // The popup was opened for point 3, yet point 0 changes with it, since the two are kept equal.
    QCOMPARE(window.pointValue(0), 0.34);
    QCOMPARE(window.pointValue(3), 0.34);
    QCOMPARE(window.pointBtnGroup->button(3)->text(), QStringLiteral("0.34mm"));
    QCOMPARE(window.getDKSInfo().touchDis, (QList<double>{0.34, 4.0, 4.0, 0.34}));
}

// 2.01 mm opens at its own position and OK without a move keeps it.
void TestDKSSetWindow::popupKeepsAnUnmovedTravel()
{
    KeyInfo key = keyAt(kA, kA);
    key.dksInfo.touchDis = {2.01, 4.0, 4.0, 2.01};
    DKSSetWindow window;
    window.setKeyInfo(key);
    window.loadBindInfo(key);
    window.show();
    int opened = 0;
    clickPointAndAnswer(
        window, 0, [&](TouchDisModifyWindow *popup) { opened = popup->slider->value(); }, true);
    QCOMPARE(opened, 192);
    // Compared as the exact stored number, so going through the slider and back must not shift it.
    QCOMPARE(window.pointValue(0), 2.01);
    QCOMPARE(window.pointValue(3), 2.01);
}

void TestDKSSetWindow::popupCancelChangesNothing()
{
    DKSSetWindow window;
    window.setKeyInfo(keyAt(kA, kA));
    window.show();
    // The slider is really moved before Cancel, so a value applied while dragging would show up
    // below.
    clickPointAndAnswer(
        window, 0, [](TouchDisModifyWindow *popup) { popup->slider->setValue(300); }, false);
    QCOMPARE(window.pointValue(0), 1.4);
    QCOMPARE(window.pointValue(3), 1.4);
    // The middle points do not open it.
    window.onTopBtnClicked(1);
    window.onTopBtnClicked(2);
    // touchDisWindow still points to the popup cancelled above, so it can be asked whether it came
    // up again.
    QVERIFY(!window.touchDisWindow->isVisible());
}

void TestDKSSetWindow::deactivationHidesUnlessThePopupIsUp()
{
    DKSSetWindow window;
    QSignalSpy commits(&window, &PopWindow::sigCommit);
    QSignalSpy cancels(&window, &PopWindow::sigCancel);
    window.setKeyInfo(keyAt(kA, kA));
    window.show();

    // Starts as false, so the test also fails if the callback does not run.
    bool stayed = false;
    clickPointAndAnswer(
        window, 0,
        [&](TouchDisModifyWindow *) {
            // Opening the popup takes the activation away from the window. If the window hid on
            // that, it would vanish while its own popup is in use.
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(&window, &deactivate);
            stayed = window.isVisible();
        },
        false);
    QVERIFY(stayed);

    // The same event as before, but now no popup is up, so the window has to hide.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&window, &deactivate);
    QVERIFY(!window.isVisible());
    // Hiding this way is neither OK nor Cancel, so neither signal may be sent.
    QCOMPARE(commits.count() + cancels.count(), 0);
}

void TestDKSSetWindow::popupGoesWithTheWindow()
{
    // On the heap because the test itself decides when the window is deleted.
    auto *window = new DKSSetWindow;
    window->setKeyInfo(keyAt(kA, kA));
    window->show();
    clickPointAndAnswer(
        *window, 0, [](TouchDisModifyWindow *) {}, true);
    // A QPointer turns null when its object is destroyed, which is how the deletions are seen
    // here.
    QPointer<TouchDisModifyWindow> first = window->touchDisWindow;
    clickPointAndAnswer(
        *window, 3, [](TouchDisModifyWindow *) {}, true);
    QVERIFY(!first); // each click builds a new one and drops the last
    QPointer<TouchDisModifyWindow> popup = window->touchDisWindow;
    QVERIFY(popup);
    delete window;
    QVERIFY(!popup);
}

TANDRY_TEST_MAIN(TestDKSSetWindow)
#include "tst_dkssetwindow.moc"
