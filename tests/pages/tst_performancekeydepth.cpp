// The performance page's key-depth test and calibration. The page has its
// own hub and talks to the real worker, connected to the simulated keyboard;
// what reaches the keyboard shows what the worker does: a stream's matrix
// reads, the calibration commands, and a marker request that only goes out
// once the worker is back on its request queue. The samples are first
// emitted as the worker's own, read at one key of a model's state, then come
// from the simulator's keys, read at the keys of the model shown.

#include "KeyboardActionTestKit.h"

#include "GlobalState.h"
#include "KeyCells.h"
#include "KeyConfigPages.h"
#include "KeyConfigWgt.h"
#include "KeyStateTable.h"
#include "KeyboardBaseWgt.h"
#include "KeyboardLayoutTables.h"
#include "KeyboardState.h"
#include "KeyboardViewFactory.h"
#include "LiveChartLine.h"
#include "MovieFrameView.h"
#include "NamedChild.h"
#include "PerformancePageWgt.h"
#include "PressColumn.h"
#include "ProfileManager.h"
#include "ResetEachCase.h"
#include "SignalObject.h"
#include "SoftwareConfig.h"
#include "SwitchControl.h"
#include "TestWaits.h"

#include <QGraphicsScene>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace QtCharts;

namespace {

constexpr int kEscIndex = 0x29;
constexpr int kBIndex = 0x05;
const QString kStartTest = QStringLiteral("开始测试");
const QString kStopTest = QStringLiteral("停止测试");
const QString kStartCalibration = QStringLiteral("开始校准");
const QString kSaveCalibration = QStringLiteral("保存校准");

int indexOf(const QList<QByteArray> &frames, uint8_t command, int item, bool last)
{
    const int n = int(frames.size());
    for (int k = 0; k < n; ++k) {
        const int i = last ? n - 1 - k : k;
        if (uint8_t(frames[i][2]) == command && (item < 0 || uint8_t(frames[i][4]) == item))
            return i;
    }
    return -1;
}

int matrixReads(int item)
{
    int n = 0;
    for (const QByteArray &f : kit::requests(0x12))
        n += uint8_t(f[4]) == item ? 1 : 0;
    return n;
}

// The stream of `item` runs: two more reads of it reach the keyboard.
bool streams(int item)
{
    const int before = matrixReads(item);
    return kit::waitUntil([&] { return matrixReads(item) >= before + 2; }, 5000);
}

// Back on the request queue: a request queued now goes out, and no matrix
// read follows it before a second one queued after it.
bool backOnQueue(KeyboardAction *worker)
{
    const long long saves = SimKbdControl::value("saves");
    for (int n = 1; n <= 2; ++n) {
        worker->saveToBoard();
        if (!kit::waitUntil([&] { return SimKbdControl::value("saves") >= saves + n; }))
            return false;
    }
    const QList<QByteArray> sent = kit::frames('>');
    const int second = indexOf(sent, 0x00, KB2ItemStore, true);
    const int first = indexOf(sent.mid(0, second), 0x00, KB2ItemStore, true);
    return first >= 0 && indexOf(sent, 0x12, -1, true) < first;
}

using Matrix = QList<QList<quint16>>;
using ByteMatrix = QList<QList<quint8>>;

template<typename T>
QList<QList<T>> matrix(int row = -1, int column = -1, T value = 0)
{
    QList<QList<T>> m;
    for (int r = 0; r < SoftwareConfig::MatrixRows; ++r)
        m.append(QVector<T>(SoftwareConfig::MatrixColumns, 0).toList());
    if (row >= 0)
        m[row][column] = value;
    return m;
}

// Where the keyboard reports the fixture's Esc key.
constexpr int kSampleRow = 1;
constexpr int kSampleColumn = 0;

// The page with its own hub and profile, in a stack as the page container
// holds it, against the connected worker. The keys of the model shown are
// those of the 104-key model, of which only Esc has a cell in the reported
// layout.
struct DepthFixture {
    SignalObject hub;
    ProfileManager profiles;
    KeyboardAction *worker = KeyboardAction::instance();
    KeyboardState keys{KeyboardLayoutTables::plan(0), KeyboardViewLinks{worker, worker->model(), &profiles, &hub}};
    QStackedWidget stack;
    PerformancePageWgt *page = nullptr;

    DepthFixture()
    {
        resetGlobalStateForTests();
        SoftwareConfig::instance()->clearKeyMatrix();
        SoftwareConfig::instance()->setMatrixKey(kSampleRow, kSampleColumn, KeyCells::keyValueOf(KeyEsc));
        keys.setConnected(true);
        page = new PerformancePageWgt(nullptr, worker, &profiles, &hub);
        stack.addWidget(page);
        stack.addWidget(new QWidget);
        stack.show();
    }

    // A sample of the key test or the calibration in which Esc is pressed
    // this deep, as the worker delivers it.
    void keyDepth(ushort um, bool reached)
    {
        emit worker->sigUpdateMMData(matrix<quint16>(kSampleRow, kSampleColumn, um),
                                     matrix<quint8>(kSampleRow, kSampleColumn, reached ? 3 : 0));
    }
    void calibrationDepth(ushort um)
    {
        emit worker->sigUpdateAdjustingData(matrix<quint16>(),
                                            matrix<quint16>(kSampleRow, kSampleColumn, um));
    }
    ~DepthFixture()
    {
        worker->stopKeyTest();
        worker->stopCalibration();
    }

    template<typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(page, name);
    }
    QToolButton *keyTestButton() const { return child<QToolButton>("keyTestBtn"); }
    QToolButton *adjustingButton() const { return child<QToolButton>("AdjustingBtn"); }
    PressColumn *column() const { return child<PressColumn>("pressColumn"); }
    int fillHeight() const { return column()->fillRows(); }
    bool fillGreen() const { return column()->reached(); }
    int columnHeight() const { return column()->maximumHeight(); }
    int movieFrame() const { return child<MovieFrameView>("adjustingMovieLabel")->currentFrame(); }
    // The chart's points, which its live line draws.
    QVector<QPointF> chartPoints() const
    {
        for (QGraphicsItem *item : child<QChartView>("adjustingChart")->chart()->childItems()) {
            if (auto *line = qobject_cast<LiveChartLine *>(item->toGraphicsObject()))
                return line->points();
        }
        return {};
    }
    QValueAxis *axisX() const
    {
        return qobject_cast<QValueAxis *>(
            child<QChartView>("adjustingChart")->chart()->axes(Qt::Horizontal).value(0));
    }
    void subPage(int index) const
    {
        page->findChildren<QToolButton *>(QStringLiteral("PerformancePageMenuBtn")).at(index)->click();
    }
    QToolButton *selectionButton(const QString &text) const
    {
        for (QToolButton *button : page->findChildren<QToolButton *>(QStringLiteral("SelectAllBtn"))) {
            if (button->text() == text)
                return button;
        }
        qFatal("no button %s", qPrintable(text));
    }

    void startKeyTest()
    {
        keyTestButton()->click();
        QVERIFY(streams(KB2MatrixBytes));
    }
    void startCalibration()
    {
        subPage(CalibrationSubPageId);
        adjustingButton()->click();
        QVERIFY(streams(KB2MatrixReading));
    }
};

void release(QSlider *slider) { QTest::mouseRelease(slider, Qt::LeftButton, {}, slider->rect().center()); }

// The calibration's frames in order: the start command, then the stream's
// reads, then the stop command, after which nothing is read.
void verifyCalibrationFrames()
{
    const QList<QByteArray> sent = kit::frames('>');
    const int start = indexOf(sent, 0x00, KB2ItemCalibrationStart, false);
    const int firstRead = indexOf(sent, 0x12, KB2MatrixReading, false);
    const int lastRead = indexOf(sent, 0x12, -1, true);
    const int stop = indexOf(sent, 0x00, KB2ItemCalibrationEnd, true);
    QVERIFY(start >= 0);
    QVERIFY2(firstRead > start, "a calibration read went out before the start command");
    QVERIFY2(stop > lastRead, "a matrix read followed the stop command");
    QCOMPARE(kit::systemRequests(KB2ItemCalibrationStart), 1);
    QCOMPARE(kit::systemRequests(KB2ItemCalibrationEnd), 1);
    QCOMPARE(SimKbdControl::value("calibrating"), 0LL);
}

// The page and the views of the 104-key model, both on the fixture's hub,
// against the worker after the keyboard reported its layout rows; the
// model's state is the one shown.
struct LiveFixture : DepthFixture {
    KeyboardViewFactory views{KeyboardViewLinks{worker, worker->model(), &profiles, &hub}};

    explicit LiveFixture(SignalRecorder &recorder)
    {
        views.show(0).value(0)->show();
        g_currentLayer = 0;
        setKeyConfigPage(PerformancePageId);
        worker->queryLayoutRows(0, 1);
        worker->queryLayoutRows(2, 3);
        worker->queryLayoutRows(4, 5);
        QVERIFY(recorder.waitFor(QStringLiteral("OriginalKeyValueMap")));
        SimKbdControl::clearLog();
    }
};

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;
    // Paints of the whole widget.
    int whole = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        ++paints;
        whole += static_cast<QPaintEvent *>(event)->rect() == static_cast<QWidget *>(object)->rect() ? 1 : 0;
        return false;
    }
};

} // namespace

class tst_PerformanceKeyDepth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Samples as the worker delivers them.
    void keyDepthBar_data();
    void keyDepthBar();
    void precisionReportSetsTheColumn();
    void calibrationFrameAndPoint_data();
    void calibrationFrameAndPoint();
    void chartKeepsTheNewestPoints();
    void chartShapesDrawnFromPictures();
    void samplesLeaveThePageBehindUnpainted_data();
    void samplesLeaveThePageBehindUnpainted();
    void samplesOutsideARunAreIgnored();

    // Starting and stopping.
    void keyTestButton();
    void keyTestStopPaths_data();
    void keyTestStopPaths();
    void calibrationButton_data();
    void calibrationButton();
    void calibrationStopPaths_data();
    void calibrationStopPaths();
    void stopSignalsWhileIdleDoNothing();
    void languageChangeWhileRunning();
    void leavingThePageInItsContainer();

    void samplesReadAtTheLayerShown();

    // The keyboard's own samples, read at the keys of the model shown.
    void liveKeyTest_data();
    void liveKeyTest();
    void liveCalibration_data();
    void liveCalibration();
    void keyboardRemovedWhileRunning();

private:
    SignalRecorder *m_recorder = nullptr;
    QTemporaryDir m_work;
};

void tst_PerformanceKeyDepth::initTestCase()
{
    QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard on LD_LIBRARY_PATH");
    QVERIFY(m_work.isValid());
    QVERIFY(QDir::setCurrent(m_work.path()));
    m_recorder = new SignalRecorder(KeyboardAction::instance());
}

void tst_PerformanceKeyDepth::cleanupTestCase() { QVERIFY(KeyboardAction::instance()->stopWorker()); }

void tst_PerformanceKeyDepth::init() { QVERIFY(kit::connectFresh(*m_recorder)); }

// --- Samples as the worker delivers them ---------------------------------------------

void tst_PerformanceKeyDepth::keyDepthBar_data()
{
    QTest::addColumn<int>("um");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<int>("pixels");
    QTest::newRow("90 um: empty") << 90 << false << 0;
    QTest::newRow("99 um: empty") << 99 << true << 0;
    QTest::newRow("100 um") << 100 << false << 6;
    QTest::newRow("1500 um reached: green") << 1500 << true << 90;
    QTest::newRow("1500 um") << 1500 << false << 90;
    QTest::newRow("2300 um") << 2300 << false << 138;
    QTest::newRow("3999 um") << 3999 << true << 239;
    QTest::newRow("4000 um") << 4000 << true << 240;
}

void tst_PerformanceKeyDepth::keyDepthBar()
{
    QFETCH(int, um);
    QFETCH(bool, reached);
    QFETCH(int, pixels);
    DepthFixture f;
    f.startKeyTest();
    // Something else first, so the sample has to change the bar.
    f.keyDepth(3000, !reached);
    f.keyDepth(ushort(um), reached);
    QCOMPARE(f.fillHeight(), pixels);
    QCOMPARE(f.fillGreen(), reached);
}

void tst_PerformanceKeyDepth::precisionReportSetsTheColumn()
{
    DepthFixture f;
    QCOMPARE(f.columnHeight(), 240);
    emit f.worker->sigKB2PrecisionData(0.01, 100, 3500);
    QCOMPARE(f.columnHeight(), 210);
    // A report the page refuses leaves the column alone.
    emit f.worker->sigKB2PrecisionData(0.0, 100, 3000);
    QCOMPARE(f.columnHeight(), 210);
}

void tst_PerformanceKeyDepth::calibrationFrameAndPoint_data()
{
    QTest::addColumn<int>("um");
    QTest::addColumn<int>("frame");
    QTest::addColumn<double>("value");
    QTest::newRow("90 um") << 90 << 0 << 45.0;
    QTest::newRow("100 um") << 100 << 1 << 44.0;
    QTest::newRow("1500 um") << 1500 << 15 << 30.0;
    QTest::newRow("2300 um") << 2300 << 23 << 22.0;
    QTest::newRow("2550 um") << 2550 << 25 << 19.5;
    QTest::newRow("4000 um") << 4000 << 40 << 5.0;
}

void tst_PerformanceKeyDepth::calibrationFrameAndPoint()
{
    QFETCH(int, um);
    QFETCH(int, frame);
    QFETCH(double, value);
    DepthFixture f;
    f.startCalibration();
    QCOMPARE(f.movieFrame(), 0);
    // Every frame is ready before the first sample.
    auto *movie = f.child<MovieFrameView>("adjustingMovieLabel");
    QCOMPARE(movie->decodedFrames(), movie->frameCount());
    // The running stream may have drawn a sample of its own by now.
    const int before = f.chartPoints().size();
    f.calibrationDepth(3333);
    f.calibrationDepth(ushort(um));
    QCOMPARE(f.movieFrame(), frame);
    QCOMPARE(f.chartPoints().size(), before + 2);
    QCOMPARE(f.chartPoints().at(before + 1).y(), value);
}

// A live sample repaints the bar or the chart that shows it, never the page
// and the window behind them (at 60 samples a second, that was most of the
// work).
void tst_PerformanceKeyDepth::samplesLeaveThePageBehindUnpainted_data()
{
    QTest::addColumn<bool>("calibration");
    QTest::addColumn<QString>("shown");
    // The bar's column, which a change of its fill always repaints: the
    // running stream's own sample may empty the fill before it is painted,
    // and an empty widget gets no paint at all.
    QTest::newRow("key test") << false << QStringLiteral("pressColumn");
    QTest::newRow("calibration") << true << QStringLiteral("adjustingChart");
}

void tst_PerformanceKeyDepth::samplesLeaveThePageBehindUnpainted()
{
    QFETCH(bool, calibration);
    QFETCH(QString, shown);
    LiveFixture f(*m_recorder);
    QVERIFY(QTest::qWaitForWindowExposed(&f.stack, kWaitMs));
    calibration ? f.startCalibration() : f.startKeyTest();
    auto *view = f.page->findChild<QWidget *>(shown);
    QVERIFY(view);
    QWidget *target = calibration ? static_cast<QChartView *>(view)->viewport() : view;
    // The keyboard's own stream brings the samples: one made up beside the
    // running stream could be overtaken by the stream's next sample before
    // it was painted, and then nothing changed on screen.
    const auto sample = [](ushort um) { SimKbdControl::holdKeyDepth(kEscIndex, um); };
    sample(500);
    QTRY_VERIFY_WITH_TIMEOUT(target->isVisible(), kWaitMs);
    QCoreApplication::processEvents();

    PaintCounter page(f.page);
    PaintCounter container(&f.stack);
    PaintCounter drawn(target);
    auto *movie = f.child<MovieFrameView>("adjustingMovieLabel");
    PaintCounter movieFrames(movie);
    for (ushort um : {1200, 2400, 900, 3100}) {
        sample(um);
        const int before = drawn.paints;
        QTRY_VERIFY_WITH_TIMEOUT(drawn.paints > before, kWaitMs);
    }
    QCOMPARE(page.paints, 0);
    QCOMPARE(container.paints, 0);
    // The key's picture paints the pixels its new frame changes, not all of
    // it (the hint below it was painted again with each frame).
    QCOMPARE(movieFrames.paints > 0, calibration);
    QCOMPARE(movieFrames.whole, 0);
}

void tst_PerformanceKeyDepth::chartKeepsTheNewestPoints()
{
    DepthFixture f;
    f.startCalibration();
    QCOMPARE(f.chartPoints().size(), 0);
    f.calibrationDepth(1000);
    // The newest point stands at the right edge of an axis that stays put.
    QCOMPARE(f.chartPoints().size(), 1);
    QCOMPARE(f.chartPoints().at(0), QPointF(200, 35));
    QCOMPARE(f.axisX()->min(), 0.0);
    QCOMPARE(f.axisX()->max(), 200.0);

    for (int i = 1; i < 250; ++i)
        f.calibrationDepth(ushort(i * 10));
    QCOMPARE(f.axisX()->min(), 0.0);
    QCOMPARE(f.axisX()->max(), 200.0);
    QCOMPARE(f.chartPoints().size(), 200);
    QCOMPARE(f.chartPoints().at(0).x(), 1.0);
    QCOMPARE(f.chartPoints().at(0).y(), 45.0 - 500 / 100.0);
    QCOMPARE(f.chartPoints().at(199), QPointF(200, 45.0 - 2490 / 100.0));

    // A new calibration carries on where the last one stopped.
    f.adjustingButton()->click();
    f.adjustingButton()->click();
    f.calibrationDepth(0);
    QCOMPARE(f.chartPoints().size(), 200);
    QCOMPARE(f.chartPoints().at(198), QPointF(199, 45.0 - 2490 / 100.0));
    QCOMPARE(f.chartPoints().at(199), QPointF(200, 45));
    QCOMPARE(f.axisX()->max(), 200.0);
}

// A sample moves only the series: the chart's background and grid, which
// cost as much to draw as the series, are drawn once and then copied. The
// series and the title (whose text would render differently from a
// picture) still draw themselves.
void tst_PerformanceKeyDepth::chartShapesDrawnFromPictures()
{
    DepthFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.stack, kWaitMs));
    f.startCalibration();
    f.calibrationDepth(1200);
    QGraphicsScene *scene = f.child<QChartView>("adjustingChart")->scene();
    int shapes = 0;
    for (QGraphicsItem *item : scene->items()) {
        const bool object = item->toGraphicsObject() != nullptr;
        shapes += object ? 0 : 1;
        QCOMPARE(item->cacheMode(), object ? QGraphicsItem::NoCache : QGraphicsItem::DeviceCoordinateCache);
    }
    // Background, plot area and the grid lines of both axes at least.
    QVERIFY(shapes >= 10);
}

// A sample still queued when a run stops would otherwise draw after it.
void tst_PerformanceKeyDepth::samplesOutsideARunAreIgnored()
{
    DepthFixture f;
    f.keyDepth(2000, true);
    QCOMPARE(f.fillHeight(), 0);
    f.subPage(CalibrationSubPageId);
    f.calibrationDepth(2000);
    QCOMPARE(f.chartPoints().size(), 0);
    QCOMPARE(f.movieFrame(), 0);

    f.adjustingButton()->click();
    f.calibrationDepth(2000);
    f.adjustingButton()->click();
    f.calibrationDepth(3000);
    QCOMPARE(f.chartPoints().size(), 1);
    QCOMPARE(f.movieFrame(), 20);
}

// The keys of the layer shown are read, in the page's bar and on the keys'
// calibration figures: here layer 2's Esc has become Fn1, whose cell is
// deeper.
void tst_PerformanceKeyDepth::samplesReadAtTheLayerShown()
{
    DepthFixture f;
    KeyStateTable &table = f.keys.table();
    const int esc = table.indexOf(2, KeyEsc);
    QCOMPARE(table.indexOf(0, KeyFn1), -1);
    table.edit(2, esc, [](KeyInfo &k) { k.firstType = KeyFn1; });
    SoftwareConfig::instance()->setMatrixKey(3, 1, KeyCells::keyValueOf(KeyFn1));
    Matrix depths = matrix<quint16>(kSampleRow, kSampleColumn, 1500);
    depths[3][1] = 2300;
    f.startKeyTest();

    for (int layer : {0, 2}) {
        g_currentLayer = layer;
        emit f.worker->sigUpdateMMData(depths, matrix<quint8>());
        QCOMPARE(f.fillHeight(), layer == 2 ? 138 : 90);
    }

    f.keyTestButton()->click();
    f.startCalibration();
    g_currentLayer = 2;
    emit f.worker->sigUpdateAdjustingData(matrix<quint16>(), depths);
    QCOMPARE(f.movieFrame(), 23);
    QCOMPARE(table.figures(2, esc).depth, ushort(2300));
    QCOMPARE(table.figures(0, esc).depth, ushort(0));
}

// --- Starting and stopping -------------------------------------------------------------

void tst_PerformanceKeyDepth::keyTestButton()
{
    DepthFixture f;
    QToolButton *button = f.keyTestButton();
    QCOMPARE(button->text(), kStartTest);
    QVERIFY(!button->isChecked());
    QCOMPARE(button->size(), QSize(160, 40));
    QVERIFY(backOnQueue(f.worker));

    f.startKeyTest();
    QVERIFY(button->isChecked());
    QCOMPARE(button->text(), kStopTest);
    f.keyDepth(1500, true);
    QCOMPARE(f.fillHeight(), 90);

    button->click();
    QVERIFY(!button->isChecked());
    QCOMPARE(button->text(), kStartTest);
    // The last depth stays a moment, then the bar empties.
    QCOMPARE(f.fillHeight(), 90);
    QTRY_COMPARE_WITH_TIMEOUT(f.fillHeight(), 0, kWaitMs);
    QVERIFY(!f.fillGreen());
    QVERIFY(backOnQueue(f.worker));
    QCOMPARE(kit::systemRequests(KB2ItemCalibrationStart), 0);
}

void tst_PerformanceKeyDepth::keyTestStopPaths_data()
{
    QTest::addColumn<QString>("path");
    for (const char *path :
         {"sigStopKeyTest", "advanced sub-page", "calibration sub-page", "global travel applied",
          "per-key travel applied", "press distance applied", "release distance applied", "dead zone applied",
          "rapid-trigger switch", "reset", "page left", "window closed"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

void tst_PerformanceKeyDepth::keyTestStopPaths()
{
    QFETCH(QString, path);
    DepthFixture f;
    // A checked key, so the rapid-trigger switch can be used.
    emit f.hub.sigHasKeyCheck(0);
    f.startKeyTest();
    f.keyDepth(1500, true);
    QCOMPARE(f.fillHeight(), 90);

    if (path == "sigStopKeyTest")
        emit f.hub.sigStopKeyTest();
    else if (path == "advanced sub-page")
        f.subPage(AdvancedSubPageId);
    else if (path == "calibration sub-page")
        f.subPage(CalibrationSubPageId);
    else if (path == "global travel applied")
        release(f.child<QSlider>("globalSlider"));
    else if (path == "per-key travel applied")
        release(f.child<QSlider>("singleSlider"));
    else if (path == "press distance applied")
        emit f.child<QSlider>("pressSlider")->sliderReleased();
    else if (path == "release distance applied")
        emit f.child<QSlider>("releaseSlider")->sliderReleased();
    else if (path == "dead zone applied")
        emit f.child<QSlider>("pressDeadZoneSlider")->sliderReleased();
    else if (path == "rapid-trigger switch")
        QTest::mouseClick(f.child<SwitchControl>("quickTouchSwitch"), Qt::LeftButton);
    else if (path == "reset")
        f.selectionButton(QStringLiteral("重置"))->click();
    else if (path == "page left")
        f.stack.setCurrentIndex(1);
    else if (path == "window closed")
        f.stack.close();

    QVERIFY(!f.keyTestButton()->isChecked());
    QCOMPARE(f.keyTestButton()->text(), kStartTest);
    QCOMPARE(f.fillHeight(), 0);
    QVERIFY(!f.fillGreen());
    QVERIFY(backOnQueue(f.worker));
    f.keyDepth(1500, true);
    QCOMPARE(f.fillHeight(), 0);
}

void tst_PerformanceKeyDepth::calibrationButton_data()
{
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<bool>("afterKeyTest");
    QTest::newRow("idle") << 0 << false;
    QTest::newRow("replies 10 ms late") << 10 << false;
    QTest::newRow("right after the key test") << 0 << true;
    QTest::newRow("after the key test, replies 10 ms late") << 10 << true;
}

void tst_PerformanceKeyDepth::calibrationButton()
{
    QFETCH(int, latencyMs);
    QFETCH(bool, afterKeyTest);
    SimKbdControl::setLatency(latencyMs);
    DepthFixture f;
    QToolButton *button = f.adjustingButton();
    QCOMPARE(button->text(), kStartCalibration);
    QCOMPARE(button->size(), QSize(160, 40));
    if (afterKeyTest) {
        f.startKeyTest();
        SimKbdControl::clearLog();
    }
    // The switch stops the key test; the click follows at once.
    f.subPage(CalibrationSubPageId);
    button->click();
    QVERIFY(button->isChecked());
    QCOMPARE(button->text(), kSaveCalibration);
    QVERIFY(getAdjustingState());
    QVERIFY(streams(KB2MatrixReading));
    QCOMPARE(SimKbdControl::value("calibrating"), 1LL);

    button->click();
    QVERIFY(!button->isChecked());
    QCOMPARE(button->text(), kStartCalibration);
    QVERIFY(!getAdjustingState());
    QVERIFY(backOnQueue(f.worker));
    verifyCalibrationFrames();
    if (afterKeyTest) {
        const QList<QByteArray> sent = kit::frames('>');
        QVERIFY(indexOf(sent, 0x12, KB2MatrixBytes, true)
                < indexOf(sent, 0x00, KB2ItemCalibrationStart, false));
    }
}

void tst_PerformanceKeyDepth::calibrationStopPaths_data()
{
    QTest::addColumn<QString>("path");
    for (const char *path :
         {"sigStopAdjusting", "travel sub-page", "advanced sub-page", "page left", "window closed"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

void tst_PerformanceKeyDepth::calibrationStopPaths()
{
    QFETCH(QString, path);
    DepthFixture f;
    f.startCalibration();
    QVERIFY(getAdjustingState());

    if (path == "sigStopAdjusting")
        emit f.hub.sigStopAdjusting();
    else if (path == "travel sub-page")
        f.subPage(TravelSubPageId);
    else if (path == "advanced sub-page")
        f.subPage(AdvancedSubPageId);
    else if (path == "page left")
        f.stack.setCurrentIndex(1);
    else if (path == "window closed")
        f.stack.close();

    QVERIFY(!f.adjustingButton()->isChecked());
    QCOMPARE(f.adjustingButton()->text(), kStartCalibration);
    QVERIFY(!getAdjustingState());
    QVERIFY(backOnQueue(f.worker));
    verifyCalibrationFrames();
}

void tst_PerformanceKeyDepth::stopSignalsWhileIdleDoNothing()
{
    DepthFixture f;
    emit f.hub.sigStopKeyTest();
    emit f.hub.sigStopAdjusting();
    for (int page : {1, 2, 0})
        f.subPage(page);
    f.stack.setCurrentIndex(1);
    // A request queued now is the first frame the keyboard gets.
    KeyboardAction::instance()->queryKeyboardName();
    QVERIFY(kit::waitUntil([] { return !kit::frames('>').isEmpty(); }));
    QCOMPARE(kit::frames('>').size(), 1);
    QCOMPARE(kit::systemRequests(KB2ItemQueryName), 1);
    QCOMPARE(f.keyTestButton()->text(), kStartTest);
    QCOMPARE(f.adjustingButton()->text(), kStartCalibration);
    QVERIFY(!getAdjustingState());
}

// The buttons keep naming what the next click does.
void tst_PerformanceKeyDepth::languageChangeWhileRunning()
{
    DepthFixture f;
    f.startKeyTest();
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(f.page, &change);
    QCOMPARE(f.keyTestButton()->text(), kStopTest);
    f.keyTestButton()->click();
    QCOMPARE(f.keyTestButton()->text(), kStartTest);
    QVERIFY(backOnQueue(f.worker));

    f.startCalibration();
    QApplication::sendEvent(f.page, &change);
    QCOMPARE(f.adjustingButton()->text(), kSaveCalibration);
    QCOMPARE(f.keyTestButton()->text(), kStartTest);
    f.adjustingButton()->click();
    QCOMPARE(f.adjustingButton()->text(), kStartCalibration);
    QVERIFY(!getAdjustingState());
    QVERIFY(backOnQueue(f.worker));
    verifyCalibrationFrames();
}

// The page container hides the page when another page is chosen, and ends a
// running calibration through the hub.
void tst_PerformanceKeyDepth::leavingThePageInItsContainer()
{
    SignalObject hub;
    ProfileManager profiles;
    KeyConfigWgt container(nullptr, KeyboardAction::instance(), &profiles, &hub);
    container.show();
    auto *page = container.findChild<PerformancePageWgt *>();
    auto *keyTest = page->findChild<QToolButton *>(QStringLiteral("keyTestBtn"));
    auto *adjusting = page->findChild<QToolButton *>(QStringLiteral("AdjustingBtn"));
    const QList<QToolButton *> menu =
        page->findChildren<QToolButton *>(QStringLiteral("PerformancePageMenuBtn"));

    emit hub.sigChangePage(PerformancePageId);
    keyTest->click();
    QVERIFY(streams(KB2MatrixBytes));
    emit hub.sigChangePage(LightingPageId);
    QVERIFY(!keyTest->isChecked());
    QCOMPARE(keyTest->text(), kStartTest);
    QVERIFY(backOnQueue(KeyboardAction::instance()));

    emit hub.sigChangePage(PerformancePageId);
    menu.at(CalibrationSubPageId)->click();
    SimKbdControl::clearLog();
    adjusting->click();
    QVERIFY(streams(KB2MatrixReading));
    emit hub.sigChangePage(AdvancedKeyPageId);
    QVERIFY(!adjusting->isChecked());
    QCOMPARE(adjusting->text(), kStartCalibration);
    QVERIFY(!getAdjustingState());
    QVERIFY(backOnQueue(KeyboardAction::instance()));
    verifyCalibrationFrames();
}

// --- The keyboard's own samples --------------------------------------------------------

namespace {

void addLatencyRows()
{
    QTest::addColumn<int>("latencyMs");
    QTest::newRow("prompt keyboard") << 0;
    QTest::newRow("replies 10 ms late") << 10;
}

} // namespace

void tst_PerformanceKeyDepth::liveKeyTest_data() { addLatencyRows(); }

void tst_PerformanceKeyDepth::liveKeyTest()
{
    QFETCH(int, latencyMs);
    SimKbdControl::setLatency(latencyMs);
    LiveFixture f(*m_recorder);

    // Held keys: the deepest one, green past its actuation travel (2 mm).
    SimKbdControl::holdKeyDepth(kEscIndex, 2500);
    SimKbdControl::holdKeyDepth(kBIndex, 900);
    f.startKeyTest();
    QTRY_COMPARE_WITH_TIMEOUT(f.fillHeight(), 150, kWaitMs);
    QVERIFY(f.fillGreen());
    SimKbdControl::holdKeyDepth(kEscIndex, 600);
    QTRY_COMPARE_WITH_TIMEOUT(f.fillHeight(), 54, kWaitMs);
    QVERIFY(!f.fillGreen());
    // A few lost replies cost samples, not the test.
    SimKbdControl::addFault(0x12, SimKbdControl::NoReply, 0, 3);
    SimKbdControl::holdKeyDepth(kBIndex, 1800);
    QTRY_COMPARE_WITH_TIMEOUT(f.fillHeight(), 108, kWaitMs);

    // Moving keys: every sample shown as it came, going all the way down.
    QList<int> heights;
    int unshown = 0;
    QObject context;
    connect(&f.hub, &SignalObject::sigUpdateAdjustingPageMMData2, &context, [&](ushort um) {
        const int expected = um < 100 ? 0 : int(um / 1000.0 * 60.0);
        unshown += f.fillHeight() == expected ? 0 : 1;
        heights << f.fillHeight();
    });
    SimKbdControl::holdKeyDepth(-1, 0);
    // A slow machine gets fewer samples a second, not different ones.
    QVERIFY(kit::waitUntil(
        [&] {
            return heights.size() >= 20 && QSet<int>(heights.begin(), heights.end()).size() >= 10
                   && *std::max_element(heights.begin(), heights.end()) >= 200;
        },
        30000));
    QCOMPARE(unshown, 0);

    f.keyTestButton()->click();
    QVERIFY(backOnQueue(f.worker));
    QTRY_COMPARE_WITH_TIMEOUT(f.fillHeight(), 0, kWaitMs);
    QCOMPARE(m_recorder->count(QStringLiteral("RequestFailed")), 1);
}

void tst_PerformanceKeyDepth::liveCalibration_data() { addLatencyRows(); }

void tst_PerformanceKeyDepth::liveCalibration()
{
    QFETCH(int, latencyMs);
    SimKbdControl::setLatency(latencyMs);
    LiveFixture f(*m_recorder);

    SimKbdControl::holdKeyDepth(kEscIndex, 3000);
    f.startCalibration();
    QCOMPARE(SimKbdControl::value("calibrating"), 1LL);
    QTRY_COMPARE_WITH_TIMEOUT(f.movieFrame(), 30, kWaitMs);
    QCOMPARE(f.chartPoints().at(f.chartPoints().size() - 1).y(), 15.0);

    QList<QPointF> points;
    QList<int> framesShown;
    int unshown = 0;
    QObject context;
    // Each sample is the newest point, and the one before it moved a step left.
    double previous = f.chartPoints().at(f.chartPoints().size() - 1).y();
    connect(&f.hub, &SignalObject::sigUpdateAdjustingPageMMData, &context, [&](ushort um) {
        const int shown = um < 100 ? 0 : um;
        const int count = f.chartPoints().size();
        points << f.chartPoints().at(count - 1);
        framesShown << f.movieFrame();
        unshown += f.movieFrame() == shown / 100 && points.last().y() == 45.0 - shown / 100.0
                           && f.chartPoints().at(count - 2) == QPointF(points.last().x() - 1, previous)
                       ? 0
                       : 1;
        previous = points.last().y();
    });
    SimKbdControl::holdKeyDepth(-1, 0);
    QVERIFY(kit::waitUntil(
        [&] {
            return points.size() >= 20 && QSet<int>(framesShown.begin(), framesShown.end()).size() >= 10
                   && *std::max_element(framesShown.begin(), framesShown.end()) >= 35;
        },
        30000));
    QCOMPARE(unshown, 0);
    for (const QPointF &point : qAsConst(points))
        QCOMPARE(point.x(), f.axisX()->max());

    f.adjustingButton()->click();
    QVERIFY(backOnQueue(f.worker));
    verifyCalibrationFrames();
}

// The main window closes the device and stops both through the hub; the
// stop command then has no keyboard to reach, which is reported.
void tst_PerformanceKeyDepth::keyboardRemovedWhileRunning()
{
    LiveFixture f(*m_recorder);
    f.startKeyTest();
    SimKbdControl::unplug();
    f.worker->closeDevice();
    emit f.hub.sigStopKeyTest();
    emit f.hub.sigStopAdjusting();
    QVERIFY(!f.keyTestButton()->isChecked());
    QCOMPARE(f.fillHeight(), 0);
    QVERIFY(!getAdjustingState());

    QVERIFY(kit::connectFresh(*m_recorder));
    f.startCalibration();
    m_recorder->clear();
    SimKbdControl::unplug();
    f.worker->closeDevice();
    emit f.hub.sigStopKeyTest();
    emit f.hub.sigStopAdjusting();
    QVERIFY(!f.adjustingButton()->isChecked());
    QCOMPARE(f.adjustingButton()->text(), kStartCalibration);
    QVERIFY(!getAdjustingState());
    // The stream's own failure may come first.
    QVERIFY(kit::waitUntil([this] {
        for (const SignalRecord &record : m_recorder->records()) {
            if (record.name == QLatin1String("RequestFailed") && record.args.value(1).toInt() == 0x00
                && record.args.value(2).toInt() == KeyboardAction::RequestDropped)
                return true;
        }
        return false;
    }));
}

TANDRY_TEST_MAIN(tst_PerformanceKeyDepth)
#include "tst_performancekeydepth.moc"
