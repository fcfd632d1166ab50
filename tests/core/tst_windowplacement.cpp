/*
 * Checks the geometry that keeps windows on the screen. fittedSize cuts the main window to the
 * free area and adds room for a scroll bar, centredOver places a rectangle over another without
 * leaving the area, and refitted does the sizing again for a window that already has a place,
 * moving it no further than needed. The functions take plain rectangles, so screens of many
 * layouts are tried without having them.
 */
#include "ResetEachCase.h"
#include "WindowPlacement.h"

#include <QtTest>

// The main window on the screens people have, and popups over it.
class tst_WindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowOnScreens_data();
    void mainWindowOnScreens();
    void popupOverWindow_data();
    void popupOverWindow();
    void windowOnAnotherScreen_data();
    void windowOnAnotherScreen();
};

namespace {
// The main window's contents and a scroll bar's width.
const QSize kWindow(1360, 924);
constexpr int kBar = 14;
} // namespace

void tst_WindowPlacement::mainWindowOnScreens_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("origin");

    // Everything fits, so the window keeps its size and is centred: (1920 - 1360) / 2 = 280 and
    // (1040 - 924) / 2 = 58.
    QTest::newRow("1920 x 1080, panel at the bottom")
        << QRect(0, 0, 1920, 1040) << kWindow << QPoint(280, 58);
    // Too low for 924, so a vertical bar is needed; 1360 + 14 = 1374 is then wider than 1366, and
    // the width has to scroll too.
    QTest::newRow("1366 x 768 laptop, panel at the top: both ways scroll")
        << QRect(0, 27, 1366, 741) << QSize(1366, 741) << QPoint(0, 27);
    // Only the height is short. The window grows by the bar's width so that the contents stay
    // fully visible across: (1536 - 1374) / 2 = 81.
    QTest::newRow("1920 x 1080 at 125 % (1536 x 864)")
        << QRect(0, 0, 1536, 834) << QSize(1360 + kBar, 834) << QPoint(81, 0);
    QTest::newRow("1280 x 720") << QRect(0, 0, 1280, 720) << QSize(1280, 720) << QPoint(0, 0);
    // The free area begins at x = 1984 and is 1472 wide, which leaves (1472 - 1374) / 2 = 49 on
    // each side.
    QTest::newRow("second screen right of and below the first, panel on its left")
        << QRect(1920 + 64, 200, 1536 - 64, 864) << QSize(1360 + kBar, 864) << QPoint(1920 + 64 + 49, 200);
    QTest::newRow("screen left of the primary one")
        << QRect(-1366, 0, 1366, 768) << QSize(1366, 768) << QPoint(-1366, 0);
    // An exact fit in height counts as fitting, so no width is added for a bar.
    QTest::newRow("just the height") << QRect(0, 0, 1400, 924) << kWindow << QPoint(20, 0);
    // The contents would just fit across, but the bar takes its width from them and there is no
    // room to widen the window.
    QTest::newRow("just the width, too short")
        << QRect(0, 0, 1360, 900) << QSize(1360, 900) << QPoint(0, 0);
}

void tst_WindowPlacement::mainWindowOnScreens()
{
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    QFETCH(QPoint, origin);
    const QSize fitted = WindowPlacement::fittedSize(kWindow, available, kBar);
    QCOMPARE(fitted, size);
    // The area is passed twice: as what to centre over and as the limit to stay within.
    const QPoint placed = WindowPlacement::centredOver(fitted, available, available);
    QCOMPARE(placed, origin);
    QVERIFY(available.contains(QRect(placed, fitted)));
}

void tst_WindowPlacement::popupOverWindow_data()
{
    QTest::addColumn<QSize>("popup");
    QTest::addColumn<QRect>("over");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("origin");

    const QRect screen(0, 0, 1920, 1040);
    QTest::newRow("centred over the window")
        << QSize(450, 200) << QRect(280, 58, 1360, 924) << screen << QPoint(735, 420);
    // Half of 1360 - 451 is 454.5 and half of 924 - 201 is 361.5; both are rounded down.
    QTest::newRow("odd room rounds toward the top-left")
        << QSize(451, 201) << QRect(0, 0, 1360, 924) << screen << QPoint(454, 361);
    // Centring alone gives x = 1500 + 280 = 1780, but the popup's left edge can be at most 1920 -
    // 800 = 1120.
    QTest::newRow("window dragged off the right edge: the popup stays on screen")
        << QSize(800, 720) << QRect(1500, 100, 1360, 924) << screen << QPoint(1120, 202);
    QTest::newRow("window dragged above the top")
        << QSize(450, 200) << QRect(-300, -800, 1360, 924) << screen << QPoint(155, 0);
    // The popup is 30 too tall, so one edge has to give. The top wins: y is the area's 30 and the
    // overhang goes off the bottom.
    QTest::newRow("popup taller than the screen keeps its top band on it")
        << QSize(800, 720) << QRect(0, 0, 1280, 690) << QRect(0, 30, 1280, 690) << QPoint(240, 30);
    QTest::newRow("on a second screen with an offset origin")
        << QSize(500, 300) << QRect(2560, 300, 1360, 924) << QRect(1920, 240, 2560, 1440)
        << QPoint(2990, 612);
    QTest::newRow("in a widget's own coordinates")
        << QSize(450, 200) << QRect(0, 0, 1366, 741) << QRect(0, 0, 1366, 741) << QPoint(458, 270);
}

void tst_WindowPlacement::popupOverWindow()
{
    QFETCH(QSize, popup);
    QFETCH(QRect, over);
    QFETCH(QRect, available);
    QFETCH(QPoint, origin);
    QCOMPARE(WindowPlacement::centredOver(popup, over, available), origin);
}

void tst_WindowPlacement::windowOnAnotherScreen_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("refitted");

    const QRect big(0, 0, 1920, 1040);
    QTest::newRow("moved to a 1280 x 720 screen right of the first")
        << QRect(2000, 50, 1360, 924) << QRect(1920, 0, 1280, 720) << QRect(1920, 0, 1280, 720);
    // The size is worked out from the full contents, not from the window's present size, so a
    // window cut down on a small screen grows back.
    QTest::newRow("back on the large screen: its full size, where it stands")
        << QRect(100, 30, 1280, 720) << big << QRect(100, 30, 1360, 924);
    // At its old place the full window would end at 2360 and 1424, so it moves back to 1920 - 1360
    // = 560 and 1040 - 924 = 116.
    QTest::newRow("growing past the right and bottom edges moves it in")
        << QRect(1000, 500, 1280, 720) << big << QRect(560, 116, 1360, 924);
    QTest::newRow("a panel added at the top pushes it down")
        << QRect(280, 10, 1360, 924) << QRect(0, 40, 1920, 1000) << QRect(280, 40, 1360, 924);
    // The height drops to 800 and the bar adds 14 to the width; x stays at 280, since 280 + 1374
    // still fits in 1920.
    QTest::newRow("the work area shrinks below it: it scrolls")
        << QRect(280, 58, 1360, 924) << QRect(0, 0, 1920, 800) << QRect(280, 0, 1360 + kBar, 800);
    QTest::newRow("a screen left of the primary one, window partly off its left edge")
        << QRect(-1500, 100, 1360, 924) << QRect(-1366, 0, 1366, 768) << QRect(-1366, 0, 1366, 768);
    // The x of 81 is kept and only y is pulled in; 81 + 1374 = 1455 stays within 1536.
    QTest::newRow("1920 x 1080 at 125 %, dragged above the top")
        << QRect(81, -200, 1360, 924) << QRect(0, 0, 1536, 834) << QRect(81, 0, 1360 + kBar, 834);
}

void tst_WindowPlacement::windowOnAnotherScreen()
{
    QFETCH(QRect, window);
    QFETCH(QRect, available);
    QFETCH(QRect, refitted);
    // The window's present rectangle gives the position and kWindow the full size to aim for.
    const QRect placed = WindowPlacement::refitted(window, kWindow, available, kBar);
    QCOMPARE(placed, refitted);
    QVERIFY(available.contains(placed));
}

TANDRY_TEST_MAIN(tst_WindowPlacement)
#include "tst_windowplacement.moc"
