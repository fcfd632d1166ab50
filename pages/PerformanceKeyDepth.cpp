// The two live functions of the performance page: the key-depth test on the
// travel sub-page and the switch calibration on its own sub-page. Both
// switch the worker's run mode, and the page takes the samples of the stream
// it started straight from the worker: each is read against the keys of the
// layer shown (KeyDepthReader), the calibration's figures go to the keys'
// table for the keyboard view to draw, and the deepest key to the page's own
// bar, movie and chart. The hub hears of each sample shown.

#include "PerformancePageWgt.h"

#include "GlobalState.h"
#include "KeyDepthReader.h"
#include "KeyboardAction.h"
#include "KeyboardState.h"
#include "LiveChartLine.h"
#include "LiveChartView.h"
#include "MovieFrameView.h"
#include "PagesLog.h"
#include "PressProgressBar.h"
#include "ShadowFrame.h"
#include "SignalObject.h"
#include "TravelUnits.h"

#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

namespace {

constexpr int kButtonWidth = 160;
constexpr int kButtonHeight = 40;
constexpr int kMovieSide = 200;
constexpr QSize kChartSize(600, 240);
constexpr int kChartShadowBlur = 3;
constexpr qreal kChartCornerRadius = 8;
// The pages' panel, behind the key-depth bar and the chart.
const QColor kPageColour(Qt::white);
// The button's stop leaves the last depth on the bar this long.
constexpr int kBarClearDelayMs = 30;
// Depths below this show as 0 (the key at rest reads a little above 0).
constexpr int kRestUm = 100;
// One movie frame and one chart unit per 0.1 mm; an unpressed key sits at 45.
constexpr int kUmPerFrame = 100;
constexpr double kChartRestValue = 45.0;

// A sample's depth in micrometres as shown: below 0.1 mm it is 0.
int shownDepthUm(ushort um) { return um < kRestUm ? 0 : um; }

// Only the series changes with a sample. The chart's plain shapes (its
// background, grid and axis lines) are kept as pictures and copied, not
// drawn again each time; its objects (the series, the title, whose text
// would render differently into a picture) draw themselves.
void cacheStaticChartShapes(QChart *chart)
{
    for (QGraphicsItem *item : chart->scene()->items()) {
        if (!item->toGraphicsObject() && item->cacheMode() == QGraphicsItem::NoCache)
            item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    }
}

QToolButton *newLiveButton()
{
    auto *button = new QToolButton;
    button->setCheckable(true);
    button->setMinimumHeight(kButtonHeight);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    return button;
}

} // namespace

// --- Building -------------------------------------------------------------------------

void PerformancePageWgt::initKeyTestColumn()
{
    m_keyTestColumn = new QWidget;
    m_pressProgressBar = new PressProgressBar;
    m_pressProgressBar->setBackdrop(kPageColour);
    m_keyTestBtn = newLiveButton();
    m_keyTestBtn->setObjectName(QStringLiteral("keyTestBtn"));
    auto *layout = new QVBoxLayout(m_keyTestColumn);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pressProgressBar, 0, Qt::AlignHCenter);
    layout->addWidget(m_keyTestBtn, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void PerformancePageWgt::initCalibrationPage()
{
    m_calibrationPage = new QWidget;

    // Shows its first frame, and then moves only with the calibration depth.
    m_adjustingMovieLabel =
        new MovieFrameView(QStringLiteral(":/Resource/Icon/001-min.gif"), QSize(kMovieSide, kMovieSide));
    m_adjustingMovieLabel->setObjectName(QStringLiteral("adjustingMovieLabel"));
    // Its frames cover it whole with an opaque picture: the widgets behind
    // it are not painted again with every frame.
    m_adjustingMovieLabel->setAttribute(Qt::WA_OpaquePaintEvent);
    qCDebug(lcPages) << "动画总帧数：" << m_adjustingMovieLabel->frameCount();

    m_adjustingHint = new QLabel;
    m_adjustingHint->setObjectName(QStringLiteral("adjustingHint"));
    m_adjustingHint->setWordWrap(true);
    m_adjustingHint->setStyleSheet(
        QStringLiteral("QLabel{font-size:16px;color:#808080;border:1px solid rgb(160, "
                       "170, 184);border-radius:4px;padding:10px;}"));

    m_adjustingBtn = newLiveButton();
    m_adjustingBtn->setObjectName(QStringLiteral("AdjustingBtn"));

    initCalibrationChart();

    auto *column = new QVBoxLayout;
    column->setSpacing(5);
    column->addWidget(m_adjustingMovieLabel, 0, Qt::AlignHCenter);
    column->addWidget(m_adjustingHint);
    column->addWidget(m_adjustingBtn, 0, Qt::AlignHCenter);

    auto *layout = new QHBoxLayout(m_calibrationPage);
    layout->setSpacing(30);
    layout->addStretch();
    layout->addLayout(column);
    // The chart repaints with every sample: its shadow is drawn from a
    // picture, not blurred again each time, over the page's own white, so
    // that the page and the window behind it are not painted again.
    auto *chartFrame = new ShadowFrame(m_chartView, kChartShadowBlur, Qt::gray, kChartCornerRadius);
    chartFrame->setBackdrop(kPageColour);
    layout->addWidget(chartFrame);
    layout->addStretch();
}

void PerformancePageWgt::initCalibrationChart()
{
    m_chartSeries = new QLineSeries;
    m_chartSeries->setName(QStringLiteral("spline"));
    m_chart = new QChart;
    m_chart->addSeries(m_chartSeries);
    m_chart->legend()->hide();
    m_chart->setTitleFont(QFont(programFontFamily(), 10));
    m_chart->createDefaultAxes();
    m_chartAxisX = qobject_cast<QValueAxis *>(m_chart->axes(Qt::Horizontal).value(0));
    auto *axisY = qobject_cast<QValueAxis *>(m_chart->axes(Qt::Vertical).value(0));
    axisY->setRange(0, m_chartYMax);
    // The newest point stands at the right edge and the older ones move
    // left: the axis stays put, so its ticks and labels are not laid out
    // again with every sample.
    m_chartAxisX->setRange(0, kChartPoints);
    for (QValueAxis *axis : {m_chartAxisX, axisY}) {
        axis->setLabelsVisible(false);
        axis->setLineVisible(false);
    }
    // The series stays empty: the line draws its points.
    m_chartLine = new LiveChartLine(m_chart, m_chartSeries);

    m_chartView = new LiveChartView(m_chart);
    m_chartView->setObjectName(QStringLiteral("adjustingChart"));
    m_chartView->setFixedSize(kChartSize);
    // High-quality antialiasing is Qt's plain antialiasing now.
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setStyleSheet(QStringLiteral("border-radius:8px;border:1px solid rgb(226, 228, 231);"));
}

void PerformancePageWgt::connectKeyDepth()
{
    connect(m_keyTestBtn, &QToolButton::clicked, this, &PerformancePageWgt::onKeyTestClicked);
    connect(m_worker, &KeyboardAction::sigUpdateMMData, this, &PerformancePageWgt::onKeyDepthSample);
    connect(m_hub, &SignalObject::sigStopKeyTest, this, &PerformancePageWgt::stopKeyTest);
    connect(m_adjustingBtn, &QToolButton::clicked, this, &PerformancePageWgt::onAdjustingClicked);
    connect(m_worker, &KeyboardAction::sigUpdateAdjustingData, this,
            &PerformancePageWgt::onCalibrationSample);
    connect(m_hub, &SignalObject::sigStopAdjusting, this, &PerformancePageWgt::endCalibration);
}

KeyStateTable *PerformancePageWgt::shownKeys()
{
    KeyboardState *state = KeyboardState::shown();
    return state ? &state->table() : nullptr;
}

// The buttons name what a click does next, also after a language change
// while a test or calibration runs.
void PerformancePageWgt::retranslateKeyDepth()
{
    m_keyTestBtn->setText(m_isKeyTesting ? tr("停止测试") : tr("开始测试"));
    m_adjustingBtn->setText(m_isAdjusting ? tr("保存校准") : tr("开始校准"));
    m_adjustingHint->setText(
        tr("校准时请完全按下按键并保持1到2秒，同时上下左右轻微晃动按键。注意：快速的按下并抬"
           "起按键会导致校准结果不准确。"));
    m_chart->setTitle(tr("实时行程"));
}

// --- Key-depth test -------------------------------------------------------------------

void PerformancePageWgt::onKeyTestClicked(bool checked)
{
    if (checked) {
        m_isKeyTesting = true;
        m_keyTestBtn->setText(tr("停止测试"));
        m_worker->startKeyTest();
        return;
    }
    m_keyTestBtn->setText(tr("开始测试"));
    m_worker->stopKeyTest();
    m_isKeyTesting = false;
    QTimer::singleShot(kBarClearDelayMs, this, [this] {
        if (!m_isKeyTesting)
            m_pressProgressBar->setValue(0, false);
    });
}

void PerformancePageWgt::stopKeyTest()
{
    if (!m_isKeyTesting)
        return;
    m_keyTestBtn->setText(tr("开始测试"));
    m_keyTestBtn->setChecked(false);
    m_worker->stopKeyTest();
    m_isKeyTesting = false;
    m_pressProgressBar->setValue(0, false);
}

// A sample still on its way when the test stopped would fill the emptied
// bar again: only samples of a running test are shown.
void PerformancePageWgt::onKeyDepthSample(const QList<QList<quint16>> &depths,
                                          const QList<QList<quint8>> &states)
{
    if (!m_isKeyTesting)
        return;
    const KeyDepthReader::KeyDepth deepest =
        KeyDepthReader::keyTest(shownKeys(), g_currentLayer, depths, states);
    showKeyDepth(deepest.depth, deepest.reached);
}

void PerformancePageWgt::showKeyDepth(ushort um, bool reached)
{
    m_pressProgressBar->setValue(umToMm(shownDepthUm(um)), reached);
    emit m_hub->sigUpdateAdjustingPageMMData2(um, reached);
}

// --- Calibration ----------------------------------------------------------------------

void PerformancePageWgt::onAdjustingClicked(bool checked)
{
    qCDebug(lcPages) << "点击开始校准按钮" << checked;
    if (checked) {
        m_isAdjusting = true;
        m_chartShapesCached = false;
        // Once, before the first sample: a deep press would otherwise wait
        // for the frames down to its depth in the middle of the stream.
        m_adjustingMovieLabel->decodeAll();
        m_worker->startCalibration();
        m_adjustingBtn->setText(tr("保存校准"));
        setAdjustingState(true);
    } else if (m_isAdjusting) {
        endCalibration();
    }
}

void PerformancePageWgt::endCalibration()
{
    if (!m_isAdjusting)
        return;
    m_worker->stopCalibration();
    m_isAdjusting = false;
    m_adjustingBtn->setText(tr("开始校准"));
    m_adjustingBtn->setChecked(false);
    setAdjustingState(false);
}

void PerformancePageWgt::onCalibrationSample(const QList<QList<quint16>> &readings,
                                             const QList<QList<quint16>> &depths)
{
    if (!m_isAdjusting)
        return;
    showCalibrationDepth(KeyDepthReader::calibration(shownKeys(), g_currentLayer, readings, depths));
}

// One movie frame and one chart point per sample, in tenths of a millimetre
// counted in whole micrometres. The values are never cleared: a new
// calibration carries on where the last one stopped.
void PerformancePageWgt::showCalibrationDepth(ushort um)
{
    qCDebug(lcPages) << "当前最大按下行程：" << umToMm(um);
    const int depthUm = shownDepthUm(um);
    m_adjustingMovieLabel->jumpToFrame(depthUm / kUmPerFrame);
    m_chartValues.push_back(kChartRestValue - double(depthUm) / kUmPerFrame);
    if (int(m_chartValues.size()) > kChartPoints)
        m_chartValues.pop_front();
    QVector<QPointF> points;
    points.reserve(int(m_chartValues.size()));
    int x = kChartPoints - int(m_chartValues.size());
    for (double value : m_chartValues)
        points.append(QPointF(++x, value));
    // By the first sample of a run the chart has been laid out and holds
    // all its shapes.
    if (!m_chartShapesCached) {
        cacheStaticChartShapes(m_chart);
        m_chartShapesCached = true;
    }
    m_chartLine->setPoints(points);
    emit m_hub->sigUpdateAdjustingPageMMData(um);
}
