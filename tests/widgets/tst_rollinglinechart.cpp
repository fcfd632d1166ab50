/*
 * Checks what the chart keeps, what it repaints and where it draws. Values are read back as
 * points, paints are counted by event filters on the widgets, and the line is looked up by colour
 * in a grabbed picture. The plot is a child widget of the chart, which is what allows a new value
 * to repaint the plot alone.
 */
#include "ResetEachCase.h"
#include "RollingLineChart.h"

#include <QImage>
#include <QPaintEvent>
#include <QtTest>

namespace {

// Counts the paint events a widget gets.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *target) { target->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the widget still paints as usual.
        return false;
    }
};

// Red has to be low as well, because the white ground also has a high blue.
bool isLineColour(const QColor &c) { return c.blue() > 180 && c.red() < 140; }

} // namespace

class TestRollingLineChart : public QObject
{
    Q_OBJECT

private slots:
    void newestValuesOldestFirst();
    void newValueRepaintsThePlotAlone();
    void lineStandsAtItsValue();
};

void TestRollingLineChart::newestValuesOldestFirst()
{
    RollingLineChart chart(3, 50);
    chart.append(1);
    QCOMPARE(chart.count(), 1);
    // With room for 3 values, a single one stands at x = 3, the newest end, and not at the start.
    QCOMPARE(chart.point(0), QPointF(3, 1));
    for (double value : {2.0, 3.0, 4.0, 5.0})
        chart.append(value);
    QCOMPARE(chart.count(), 3);
    QCOMPARE(chart.point(0), QPointF(1, 3));
    QCOMPARE(chart.point(1), QPointF(2, 4));
    QCOMPARE(chart.point(2), QPointF(3, 5));
}

// A live view appends many times a second: neither the card nor anything
// behind it is painted again.
void TestRollingLineChart::newValueRepaintsThePlotAlone()
{
    QWidget back;
    back.resize(640, 280);
    auto *chart = new RollingLineChart(200, 50, &back);
    chart->setGeometry(20, 20, 600, 240);
    chart->setTitle(QStringLiteral("Live travel"));
    back.show();
    QVERIFY(QTest::qWaitForWindowExposed(&back));
    QWidget *plot = chart->findChild<QWidget *>();
    QVERIFY(plot);
    // The counters are installed after the window is exposed, so that its first paints are not
    // counted.
    PaintCount backPaints(&back);
    PaintCount chartPaints(chart);
    PaintCount plotPaints(plot);
    for (int i = 0; i < 5; ++i) {
        const int before = plotPaints.paints;
        chart->append(10 + i);
        // Qt merges pending updates into one paint, so each value waits for its own before the
        // next is appended.
        QTRY_VERIFY_WITH_TIMEOUT(plotPaints.paints > before, 10000);
    }
    QCOMPARE(backPaints.paints, 0);
    QCOMPARE(chartPaints.paints, 0);
}

void TestRollingLineChart::lineStandsAtItsValue()
{
    RollingLineChart chart(10, 50);
    chart.resize(600, 240);
    // Ten equal values fill the chart, giving a flat line that crosses the middle column sampled
    // below.
    for (int i = 0; i < 10; ++i)
        chart.append(40);
    const QImage image = chart.grab().toImage();
    QWidget *plot = chart.findChild<QWidget *>();
    QVERIFY(plot);
    // The plot's own rectangle, a pixel of white around the grid.
    const QRect area = plot->geometry().adjusted(1, 1, -1, -1);
    const int x = area.center().x();
    // 40 of 50 lies a fifth of the height below the top: 40 px down in an area 200 px high.
    const int high = area.top() + qRound(area.height() * 10.0 / 50);
    // The mirrored height, where the line would run if the axis were upside down.
    const int low = area.top() + qRound(area.height() * 40.0 / 50);
    QVERIFY2(isLineColour(image.pixelColor(x, high)), qPrintable(image.pixelColor(x, high).name()));
    QVERIFY(!isLineColour(image.pixelColor(x, low)));
}

TANDRY_TEST_MAIN(TestRollingLineChart)
#include "tst_rollinglinechart.moc"
