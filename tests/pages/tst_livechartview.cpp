#include "LiveChartView.h"
#include "ResetEachCase.h"
#include "TestWaits.h"
#include "ShadowFrame.h"

#include <QBackingStore>
#include <QHBoxLayout>
#include <QtCharts/QLineSeries>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace QtCharts;

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

QVector<QPointF> wave(int phase)
{
    QVector<QPointF> points;
    for (int x = 0; x <= 200; ++x)
        points.append(QPointF(x, 20 + 15 * std::sin((x + phase) / 10.0)));
    return points;
}

// A chart in a view with a rounded border, in a shadow over a white page,
// as the calibration shows it, or straight in its window.
struct ChartWindow {
    ChartWindow(bool live, bool inShadow)
    {
        series->replace(wave(0));
        chart->addSeries(series);
        chart->legend()->hide();
        chart->setTitle(QStringLiteral("chart"));
        chart->createDefaultAxes();
        chart->axes(Qt::Horizontal).value(0)->setRange(0, 200);
        chart->axes(Qt::Vertical).value(0)->setRange(0, 45);
        view = live ? new LiveChartView(chart) : new QChartView(chart);
        view->setFixedSize(600, 240);
        view->setRenderHint(QPainter::Antialiasing);
        view->setStyleSheet(QStringLiteral("border-radius:8px;border:1px solid rgb(226, 228, 231);"));
        auto *layout = new QHBoxLayout(&window);
        if (inShadow) {
            auto *shadow = new ShadowFrame(view, 3, Qt::gray, 8);
            shadow->setBackdrop(Qt::white);
            layout->addWidget(shadow);
            frame = shadow;
            window.setStyleSheet(QStringLiteral("background:white;"));
        } else {
            layout->addWidget(view);
            frame = &window;
        }
        window.show();
    }
    QImage screen() const
    {
        return static_cast<const QImage *>(window.backingStore()->paintDevice())->copy();
    }

    QWidget window;
    QLineSeries *series = new QLineSeries;
    QChart *chart = new QChart;
    QChartView *view = nullptr;
    // What lies behind the view.
    QWidget *frame = nullptr;
};

} // namespace

class TestLiveChartView : public QObject
{
    Q_OBJECT

private slots:
    void looksAsAPlainViewAndRepaintsTheViewportAlone_data();
    void looksAsAPlainViewAndRepaintsTheViewportAlone();
};

// A new series repaints the viewport, not the frame and the shadow behind
// it, and the screen shows what a plain view shows, frame, corners and all.
void TestLiveChartView::looksAsAPlainViewAndRepaintsTheViewportAlone_data()
{
    QTest::addColumn<bool>("inShadow");
    QTest::newRow("in a shadow") << true;
    QTest::newRow("in its window") << false;
}

void TestLiveChartView::looksAsAPlainViewAndRepaintsTheViewportAlone()
{
    QFETCH(bool, inShadow);
    ChartWindow plain(false, inShadow);
    ChartWindow live(true, inShadow);
    QVERIFY(QTest::qWaitForWindowExposed(&plain.window, kWaitMs));
    QVERIFY(QTest::qWaitForWindowExposed(&live.window, kWaitMs));
    QCOMPARE(live.window.size(), plain.window.size());
    QCoreApplication::processEvents();
    QCOMPARE(live.screen(), plain.screen());

    // The first new series lays the chart out again and repaints all of it.
    {
        PaintCounter plainPaints(plain.view->viewport());
        PaintCounter livePaints(live.view->viewport());
        for (ChartWindow *w : {&plain, &live})
            w->series->replace(wave(3));
        QTRY_VERIFY_WITH_TIMEOUT(plainPaints.paints > 0 && livePaints.paints > 0, kWaitMs);
        QCoreApplication::processEvents();
    }
    QCOMPARE(live.screen(), plain.screen());

    for (int phase : {7, 31, 55, 80}) {
        std::unique_ptr<PaintCounter> counted[2][3];
        for (ChartWindow *w : {&plain, &live}) {
            const int i = w == &live ? 1 : 0;
            counted[i][0] = std::make_unique<PaintCounter>(w->view->viewport());
            counted[i][1] = std::make_unique<PaintCounter>(w->view);
            counted[i][2] = std::make_unique<PaintCounter>(w->frame);
            w->series->replace(wave(phase));
        }
        QTRY_VERIFY_WITH_TIMEOUT(counted[0][0]->paints > 0 && counted[1][0]->paints > 0, kWaitMs);
        QCoreApplication::processEvents();
        QCOMPARE(live.screen(), plain.screen());
        // The plain view paints its frame and the shadow under the series.
        QVERIFY(counted[0][1]->paints > 0 && counted[0][2]->paints > 0);
        // At a fractional scale the viewport may lie between device pixels,
        // and it is painted over its parents as in a plain view.
        if (std::fmod(live.view->devicePixelRatioF(), 1.0) == 0) {
            QCOMPARE(counted[1][1]->paints, 0);
            QCOMPARE(counted[1][2]->paints, 0);
        }
    }
}

TANDRY_TEST_MAIN(TestLiveChartView)
#include "tst_livechartview.moc"
