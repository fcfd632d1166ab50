#include "LiveChartLine.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QBackingStore>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <cmath>
#include <functional>

using namespace QtCharts;

namespace {

// A chart set up as the calibration's: a title, hidden axis labels and lines,
// the newest of 200 points at the right edge. Its series either holds the
// points itself or stays empty under a live line that draws them.
struct Chart {
    explicit Chart(bool live)
    {
        chart->addSeries(series);
        chart->legend()->hide();
        chart->setTitle(QStringLiteral("chart"));
        chart->createDefaultAxes();
        chart->axes(Qt::Horizontal).value(0)->setRange(0, 200);
        chart->axes(Qt::Vertical).value(0)->setRange(0, 50);
        for (QAbstractAxis *axis : chart->axes()) {
            static_cast<QValueAxis *>(axis)->setLabelsVisible(false);
            axis->setLineVisible(false);
        }
        if (live)
            line = new LiveChartLine(chart, series);
        view.setRenderHint(QPainter::Antialiasing);
        view.setFixedSize(600, 240);
        view.show();
    }
    void show(const QVector<QPointF> &points)
    {
        if (line)
            line->setPoints(points);
        else
            series->replace(points);
    }
    QImage screen() const
    {
        return static_cast<const QImage *>(view.backingStore()->paintDevice())->copy();
    }

    // The view owns the chart, the chart the series and the line.
    QChart *chart = new QChart;
    QLineSeries *series = new QLineSeries;
    LiveChartLine *line = nullptr;
    QChartView view{chart};
};

QVector<QPointF> wave(int count, double middle, double swing)
{
    QVector<QPointF> points;
    for (int i = 0; i < count; ++i)
        points.append(QPointF(200 - count + 1 + i, middle + swing * std::sin(i / 9.0)));
    return points;
}

} // namespace

class TestLiveChartLine : public QObject
{
    Q_OBJECT

private slots:
    void drawsWhatTheSeriesWould_data();
    void drawsWhatTheSeriesWould();
};

// The screen shows, pixel for pixel, what the series drawing the same points
// shows: the same place, pen, clipping at the plot area's edges and stacking
// over the grid, also after points replaced, a new size and a new range; a
// new line leaves nothing of the old one.
void TestLiveChartLine::drawsWhatTheSeriesWould_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::newRow("full") << wave(200, 25, 18);
    QTest::newRow("filling up") << wave(37, 30, 10);
    QTest::newRow("past both edges") << wave(200, 25, 40);
    QTest::newRow("one point") << wave(1, 45, 0);
}

void TestLiveChartLine::drawsWhatTheSeriesWould()
{
    QFETCH(QVector<QPointF>, points);
    Chart plain(false);
    Chart live(true);
    QVERIFY(QTest::qWaitForWindowExposed(&plain.view, kWaitMs));
    QVERIFY(QTest::qWaitForWindowExposed(&live.view, kWaitMs));
    // Each step changes both screens; they are compared once both changed.
    const auto step = [&](const std::function<void(Chart &)> &change) {
        const QImage plainBefore = plain.screen();
        const QImage liveBefore = live.screen();
        change(plain);
        change(live);
        QTRY_VERIFY_WITH_TIMEOUT(plain.screen() != plainBefore && live.screen() != liveBefore, kWaitMs);
        QCoreApplication::processEvents();
        QCOMPARE(live.screen(), plain.screen());
    };
    step([](Chart &c) { c.show(wave(200, 20, 5)); });
    step([&](Chart &c) { c.show(points); });
    step([](Chart &c) { c.view.setFixedSize(520, 300); });
    // Without a line a new range changes nothing on screen.
    if (points.size() > 1)
        step([](Chart &c) { c.chart->axes(Qt::Vertical).value(0)->setRange(10, 40); });
}

TANDRY_TEST_MAIN(TestLiveChartLine)
#include "tst_livechartline.moc"
