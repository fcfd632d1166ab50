/*
 * Tests a colour wheel widget made of a hue ring around a saturation and value square. Most cases
 * show a wheel at a fixed size, drive it by mouse events or by setColor(), and read the answer
 * from a spy on colorChanged or from a grabbed image. A geometry object built from the same size
 * tells them where ring, square and markers should be, so geometry() pins its numbers down first
 * and the later cases rely on it. The wheel starts at a dark blue, and signal counts depend on
 * what it held before, so cases clear the spy after any setup that emits.
 */
#include "ColorWheel.h"
#include "ColorWheelGeometry.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

// Floors instead of rounding, because a point belongs to the pixel that covers it: x = 10.7 lies
// in pixel 10, where QPointF::toPoint() would give 11.
QPoint pixelAt(const QPointF &point)
{
    return QPoint(int(std::floor(point.x())), int(std::floor(point.y())));
}

// An empty spy gives an invalid colour, because last() must not be called on an empty list.
QColor lastEmitted(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QColor() : spy.last().at(0).value<QColor>();
}

// The limits leave room for smoothed edges, and the wide gap between them means a mid grey such as
// 128 counts as neither black nor white, so a sample that misses a marker's outline does not pass
// by chance.
bool isBlack(const QColor &c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; }
bool isWhite(const QColor &c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }

// A wheel shown at a fixed size, so that every change is reported.
struct ShownWheel {
    explicit ShownWheel(const QSize &size)
    {
        wheel.setFixedSize(size);
        wheel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wheel, kWaitMs));
    }
    ColorWheel wheel;
};

} // namespace

// QtTest runs the private slots in the order declared here. A slot whose name ends in _data fills
// the table for the slot of the same name, which then runs once per row.
class TestColorWheel : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void drawnWhereTheGeometrySays_data();
    void drawnWhereTheGeometrySays();
    void hueAtCompassPoints_data();
    void hueAtCompassPoints();
    void pressOnMarkerReadsBackItsHue();
    void ringDragFollowsAngleAnywhere();
    void squareDragPinsToEdges();
    void pressElsewhereChangesNothing();
    void setColorSignals();
    void setColorWhileHidden();
    void markerColours_data();
    void markerColours();
};

// The wheel takes the shorter side and is centred along the longer one: 300x200 gives side 200 and
// offset (300 - 200) / 2 = 50. The square is the one inscribed in the inner circle: for side 200
// the inner radius is 100 - 20 = 80, so its edge is 80 * 1.414 = 113.1, cut to 113, and it starts
// at 100 - 56.6 = 43.4, cut to 43.
void TestColorWheel::geometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("ringWidth");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QRect>("square");
    QTest::newRow("200x200") << QSize(200, 200) << 20 << QPoint(0, 0) << QRect(43, 43, 113, 113);
    QTest::newRow("300x200") << QSize(300, 200) << 20 << QPoint(50, 0) << QRect(93, 43, 113, 113);
    QTest::newRow("200x300") << QSize(200, 300) << 20 << QPoint(0, 50) << QRect(43, 93, 113, 113);
    QTest::newRow("128x128") << QSize(128, 128) << 12 << QPoint(0, 0) << QRect(27, 27, 73, 73);
}

void TestColorWheel::geometry()
{
    QFETCH(QSize, size);
    QFETCH(int, ringWidth);
    QFETCH(QPoint, offset);
    QFETCH(QRect, square);
    const ColorWheelGeometry g(size);
    QCOMPARE(g.ringWidth(), ringWidth);
    QCOMPARE(g.offset(), offset);
    QCOMPARE(g.outerRadius(), g.side() / 2.0);
    QCOMPARE(g.innerRadius(), g.side() / 2.0 - ringWidth);
    QCOMPARE(g.squareRect(), square);

    // The ring is ringWidth pixels thick on every side; the square's corners
    // lie inside the inner circle.
    const QPoint c = offset + QPoint(g.side() / 2, g.side() / 2);
    const int r = g.side() / 2;
    for (const QPoint &dir : {QPoint(0, -1), QPoint(0, 1), QPoint(-1, 0), QPoint(1, 0)}) {
        // The centre falls on a pixel corner, so the two directions differ by one. With side 200
        // and no offset, the pixels run from 0 to 199: the outermost one is 100 - 100 = 0 to the
        // left or top, but 100 + 99 = 199 to the right or bottom.
        const QPoint edge = dir.x() + dir.y() > 0 ? c + dir * (r - 1) : c + dir * r;
        QVERIFY(g.ringContains(edge));
        // With a width of 20 and the left edge at 0, pixel 19 is the last of the ring and pixel 20
        // the first beyond it.
        QVERIFY(g.ringContains(edge - dir * (ringWidth - 1)));
        QVERIFY(!g.ringContains(edge - dir * ringWidth));
        QVERIFY(!g.ringContains(edge + dir));
    }
    for (const QPoint &corner :
         {square.topLeft(), square.topRight(), square.bottomLeft(), square.bottomRight()}) {
        QVERIFY(g.squareContains(corner));
        QVERIFY(!g.ringContains(corner));
    }
    QVERIFY(!g.squareContains(square.topLeft() - QPoint(1, 0)));
    QVERIFY(!g.squareContains(square.bottomRight() + QPoint(0, 1)));
}

void TestColorWheel::drawnWhereTheGeometrySays_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("square") << QSize(200, 200);
    QTest::newRow("wide") << QSize(300, 200);
}

void TestColorWheel::drawnWhereTheGeometrySays()
{
    QFETCH(QSize, size);
    ShownWheel shown(size);
    const QImage image = shown.wheel.grab().toImage();
    const ColorWheelGeometry g(size);
    // The corner pixel lies outside the ring's circle at both sizes, so it serves as the
    // background colour for the comparisons below.
    const QColor ground = image.pixelColor(0, 0);
    // Both rows have a side of 200, so the centre is 100 pixels from the offset and the fixed
    // distances below hold for each.
    const int cx = g.offset().x() + 100;

    // Across the middle row: ground, ring (20 px), gap, square, gap, ring, ground.
    const int y = 100;
    // Only the wide row has a column left of the wheel; at 200x200 this would read column -1. The
    // check at 201 is guarded for the same reason.
    if (g.offset().x() > 0)
        QCOMPARE(image.pixelColor(g.offset().x() - 1, y), ground);
    // Samples at 2 and 17 stay inside the ring's columns 0 to 19 and away from its smoothed rims.
    // The square covers columns 43 to 155, so 41 and 158 fall just outside it.
    QVERIFY(image.pixelColor(g.offset().x() + 2, y) != ground);
    QVERIFY(image.pixelColor(g.offset().x() + 17, y) != ground);
    QCOMPARE(image.pixelColor(g.offset().x() + 22, y), ground);
    QCOMPARE(image.pixelColor(g.offset().x() + 41, y), ground);
    QVERIFY(image.pixelColor(g.offset().x() + 45, y) != ground);
    QCOMPARE(image.pixelColor(g.offset().x() + 158, y), ground);
    QVERIFY(image.pixelColor(g.offset().x() + 197, y) != ground);
    if (size.width() > 200)
        QCOMPARE(image.pixelColor(g.offset().x() + 201, y), ground);

    // Hue 90 (yellow-green) straight above the centre, 270 (violet) below.
    const QColor top = image.pixelColor(cx, 10);
    const QColor bottom = image.pixelColor(cx, 190);
    // Rows 10 and 190 are near the middle of the ring's thickness. The tolerance of 3 degrees
    // allows for the way the gradient is painted.
    QVERIFY2(qAbs(top.hsvHue() - 90) <= 3, qPrintable(top.name()));
    QVERIFY2(qAbs(bottom.hsvHue() - 270) <= 3, qPrintable(bottom.name()));
}

void TestColorWheel::hueAtCompassPoints_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("hue");
    for (const QSize &size : {QSize(200, 200), QSize(300, 200)}) {
        // Shifts the points by the wheel's offset, 0 or 50, so that both sizes expect the same
        // hues.
        const QPoint o((size.width() - 200) / 2, 0);
        const QByteArray tag = QByteArray::number(size.width()) + " ";
        QTest::newRow(tag + "above") << size << o + QPoint(100, 10) << 90;
        QTest::newRow(tag + "below") << size << o + QPoint(100, 190) << 270;
        QTest::newRow(tag + "left") << size << o + QPoint(10, 100) << 180;
        QTest::newRow(tag + "right") << size << o + QPoint(190, 100) << 0;
        QTest::newRow(tag + "up-right") << size << o + QPoint(163, 36) << 45;
        QTest::newRow(tag + "down-left") << size << o + QPoint(36, 163) << 225;
    }
}

void TestColorWheel::hueAtCompassPoints()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, point);
    QFETCH(int, hue);
    ShownWheel shown(size);
    QSignalSpy changed(&shown.wheel, &ColorWheel::colorChanged);
    QTest::mousePress(&shown.wheel, Qt::LeftButton, {}, point);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(lastEmitted(changed).hsvHue(), hue);
    QTest::mouseRelease(&shown.wheel, Qt::LeftButton, {}, point);
}

// A colour set and then picked where its marker is drawn keeps its hue.
void TestColorWheel::pressOnMarkerReadsBackItsHue()
{
    ShownWheel shown(QSize(220, 220));
    const ColorWheelGeometry g(shown.wheel.size());
    QSignalSpy changed(&shown.wheel, &ColorWheel::colorChanged);
    // The list takes in both ends of the range and the neighbours of 180, where an angle
    // calculation changes sign or wraps. At side 220 one degree spans almost two pixels along the
    // outer edge, which leaves room for flooring the marker's centre to a whole pixel.
    for (int hue : {0, 1, 45, 90, 123, 179, 180, 181, 240, 300, 359}) {
        shown.wheel.setColor(QColor::fromHsv(hue, 200, 200));
        // Drops the signals setColor() itself sent, so that the count below belongs to the mouse
        // alone.
        changed.clear();
        const QPoint marker = pixelAt(g.hueMarkerCentre(hue));
        QTest::mousePress(&shown.wheel, Qt::RightButton, {}, marker);
        QTest::mouseRelease(&shown.wheel, Qt::RightButton, {}, marker);
        // One signal is expected although the hue picked equals the one already set: a press on
        // the ring reports even without a new hue, and the release adds nothing. Saturation and
        // value must come through untouched.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(lastEmitted(changed).hsvHue(), hue);
        QCOMPARE(lastEmitted(changed).hsvSaturation(), 200);
        QCOMPARE(lastEmitted(changed).value(), 200);
    }
}

void TestColorWheel::ringDragFollowsAngleAnywhere()
{
    ShownWheel shown(QSize(200, 200));
    QSignalSpy changed(&shown.wheel, &ColorWheel::colorChanged);
    QTest::mousePress(&shown.wheel, Qt::LeftButton, {}, QPoint(100, 10));
    QCOMPARE(lastEmitted(changed).hsvHue(), 90);

    // Into the square (the ring's mode holds), past the widget, beyond a corner.
    const QList<QPair<QPoint, int>> moves{
        {QPoint(150, 150), 315}, {QPoint(-50, 100), 180}, {QPoint(400, -200), 45}, {QPoint(39, 160), 225}};
    for (const auto &move : moves) {
        // In a move event no button is the cause, so the first button argument is NoButton and the
        // held button goes into the second. sendEvent() delivers at once, so the spy can be read
        // on the next line.
        QMouseEvent event(QEvent::MouseMove, move.first, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&shown.wheel, &event);
        QCOMPARE(lastEmitted(changed).hsvHue(), move.second);
    }

    // Released, a move changes nothing.
    QTest::mouseRelease(&shown.wheel, Qt::LeftButton, {}, QPoint(39, 160));
    changed.clear();
    // This point would read as hue 90, while the drag ended at 225, so silence shows that the
    // release ended the drag and not that the hue happened to match.
    QMouseEvent event(QEvent::MouseMove, QPoint(100, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&shown.wheel, &event);
    QCOMPARE(changed.count(), 0);
}

void TestColorWheel::squareDragPinsToEdges()
{
    ShownWheel shown(QSize(300, 200));
    shown.wheel.setColor(QColor::fromHsv(200, 100, 100));
    QSignalSpy changed(&shown.wheel, &ColorWheel::colorChanged);
    const QRect square = ColorWheelGeometry(shown.wheel.size()).squareRect();

    // Top-left pixel: no saturation, no value.
    QTest::mousePress(&shown.wheel, Qt::LeftButton, {}, square.topLeft());
    QCOMPARE(changed.count(), 1);
    QColor c = lastEmitted(changed);
    // A colour held as HSV keeps its hue at zero saturation, whereas the same black held as RGB
    // would report -1. The hue therefore has to travel with the signal as HSV.
    QCOMPARE(c.hsvHue(), 200);
    QCOMPARE(c.hsvSaturation(), 0);
    QCOMPARE(c.value(), 0);

    // Far past the bottom-right corner, through the ring: pinned to the
    // last pixel, which stays short of full saturation and value.
    const QList<QPoint> outside{QPoint(1000, 1000), QPoint(299, 199),
                                QPoint(square.right() + 1, square.bottom())};
    for (const QPoint &p : outside) {
        QMouseEvent event(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&shown.wheel, &event);
        // Reads the latest signal and not a count, so the check holds whether or not a repeated
        // move to the same pinned pixel reports again.
        c = lastEmitted(changed);
        QCOMPARE(c.hsvHue(), 200);
        // The last of the 113 columns has index 112, and 112 / 113 * 255 = 252.7, cut to 252.
        QCOMPARE(c.hsvSaturation(), 252);
        QCOMPARE(c.value(), 252);
    }
    // Past the left edge at mid-height: saturation 0, value follows.
    QMouseEvent left(QEvent::MouseMove, QPoint(-30, square.center().y()), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&shown.wheel, &left);
    c = lastEmitted(changed);
    QCOMPARE(c.hsvSaturation(), 0);
    // The middle row is 99, or 56 below the square's top at 43, and 56 / 113 * 255 = 126.4; the
    // tolerance covers the rounding.
    QVERIFY(qAbs(c.value() - 127) <= 2);
    QCOMPARE(c.hsvHue(), 200);
}

void TestColorWheel::pressElsewhereChangesNothing()
{
    ShownWheel shown(QSize(300, 200));
    QSignalSpy changed(&shown.wheel, &ColorWheel::colorChanged);
    // Beside the wheel, then a drag across the ring and the square.
    QTest::mousePress(&shown.wheel, Qt::LeftButton, {}, QPoint(10, 100));
    for (const QPoint &p : {QPoint(60, 100), QPoint(150, 100)}) {
        QMouseEvent event(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&shown.wheel, &event);
    }
    // Between the ring and the square.
    QTest::mousePress(&shown.wheel, Qt::LeftButton, {}, QPoint(150, 25));
    QCOMPARE(changed.count(), 0);
}

void TestColorWheel::setColorSignals()
{
    ShownWheel shown(QSize(200, 200));
    ColorWheel &wheel = shown.wheel;
    QSignalSpy changed(&wheel, &ColorWheel::colorChanged);

    // A new hue, saturation and value: hue first, then saturation and value,
    // last the colour exactly as passed.
    const QColor passed(10, 200, 30);
    wheel.setColor(passed);
    QCOMPARE(changed.count(), 3);
    // Only the hue is compared, since this first signal comes before the new saturation and value
    // are taken over.
    QCOMPARE(changed.at(0).at(0).value<QColor>().hsvHue(), passed.hsvHue());
    QCOMPARE(changed.at(1).at(0).value<QColor>(),
             QColor::fromHsv(passed.hsvHue(), passed.hsvSaturation(), passed.value()));
    QCOMPARE(lastEmitted(changed), passed);
    // QColor equality also depends on the colour model, so the caller's RGB colour must arrive as
    // it is and not as its HSV equivalent.
    QCOMPARE(lastEmitted(changed).spec(), QColor::Rgb);

    // The current colour again: nothing.
    changed.clear();
    const QColor current = QColor::fromHsv(passed.hsvHue(), passed.hsvSaturation(), passed.value());
    wheel.setColor(current);
    QCOMPARE(changed.count(), 0);

    // A grey keeps the hue: saturation and value change, the hue does not.
    const QColor grey(128, 128, 128);
    wheel.setColor(grey);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).value<QColor>(), QColor::fromHsv(passed.hsvHue(), 0, 128));
    QCOMPARE(lastEmitted(changed), grey);
    changed.clear();
    wheel.setColor(QColor::fromHsv(passed.hsvHue(), 0, 128));
    QCOMPARE(changed.count(), 0);

    // Only a hue: one change, then the colour as passed.
    wheel.setColor(QColor::fromHsv(300, 0, 128));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).value<QColor>(), QColor::fromHsv(300, 0, 128));

    // An invalid colour is refused and leaves the wheel as it was.
    changed.clear();
    // Must come before the call that warns; QtTest fails the case if the announced message never
    // appears.
    QTest::ignoreMessage(QtWarningMsg, "ColorWheel: ignored an invalid colour");
    wheel.setColor(QColor());
    QCOMPARE(changed.count(), 0);
    // Setting the colour held before the refusal and hearing nothing proves that hue, saturation
    // and value all survived it.
    wheel.setColor(QColor::fromHsv(300, 0, 128));
    QCOMPARE(changed.count(), 0);
}

void TestColorWheel::setColorWhileHidden()
{
    ColorWheel wheel;
    wheel.resize(200, 200);
    QSignalSpy changed(&wheel, &ColorWheel::colorChanged);
    const QColor passed(236, 44, 100);
    wheel.setColor(passed);
    // Hue, saturation and value all differ from the starting blue, which would give three signals
    // on a shown wheel. A hidden one sends just the final colour as passed.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(lastEmitted(changed), passed);

    // Built at dark blue: that colour again is no change once shown.
    ColorWheel fresh;
    fresh.resize(200, 200);
    fresh.show();
    QSignalSpy freshChanged(&fresh, &ColorWheel::colorChanged);
    // darker(400) divides the value by four; computing it here instead of writing a number keeps
    // Qt's own rounding.
    fresh.setColor(QColor::fromHsv(240, 255, QColor(0, 0, 255).darker(400).value()));
    QCOMPARE(freshChanged.count(), 0);
}

// The rows sit on both sides of each limit. The hue marker is black from 21 to 199 and white at
// 20, 200, 359 and 0. The other marker is black only when saturation is at most 30 and value at
// least 50: 30 against 31, and 49 against 50, flip it.
void TestColorWheel::markerColours_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("hueMarkerBlack");
    QTest::addColumn<bool>("svMarkerBlack");
    QTest::newRow("hue 20, pale") << QColor::fromHsv(20, 20, 220) << false << true;
    QTest::newRow("hue 21, saturated") << QColor::fromHsv(21, 200, 220) << true << false;
    QTest::newRow("hue 199, saturation 30") << QColor::fromHsv(199, 30, 220) << true << true;
    QTest::newRow("hue 200, saturation 31") << QColor::fromHsv(200, 31, 220) << false << false;
    QTest::newRow("hue 359, dark") << QColor::fromHsv(359, 10, 49) << false << false;
    QTest::newRow("hue 0, value 50") << QColor::fromHsv(0, 10, 50) << false << true;
}

void TestColorWheel::markerColours()
{
    QFETCH(QColor, color);
    QFETCH(bool, hueMarkerBlack);
    QFETCH(bool, svMarkerBlack);
    ShownWheel shown(QSize(200, 200));
    shown.wheel.setColor(color);
    const ColorWheelGeometry g(shown.wheel.size());
    // grab() renders the widget's current state itself, so there is no need to wait for a repaint
    // after setColor().
    const QImage image = shown.wheel.grab().toImage();

    // Five pixels right of a marker's centre lies on its outline.
    const QColor hueMark = image.pixelColor(pixelAt(g.hueMarkerCentre(color.hsvHue()) + QPointF(5, 0)));
    const QColor svMark = image.pixelColor(
        pixelAt(g.saturationValueMarkerCentre(color.hsvSaturationF(), color.valueF()) + QPointF(5, 0)));
    QVERIFY2(hueMarkerBlack ? isBlack(hueMark) : isWhite(hueMark), qPrintable(hueMark.name()));
    QVERIFY2(svMarkerBlack ? isBlack(svMark) : isWhite(svMark), qPrintable(svMark.name()));
}

// The class with Q_OBJECT is declared in a source file and not in a header, so the moc output has
// to be included here, after the class.
TANDRY_TEST_MAIN(TestColorWheel)
#include "tst_colorwheel.moc"
