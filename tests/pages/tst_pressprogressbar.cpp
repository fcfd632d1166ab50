#include "ImageDifference.h"
#include "PressColumn.h"
#include "PressProgressBar.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QBackingStore>
#include <QLabel>
#include <QPaintEvent>
#include <QtTest>

#include <limits>

namespace {

const QColor kGrey(238, 238, 242);
const QColor kYellow(249, 189, 16);
const QColor kGreen(108, 226, 108);

struct ShownBar {
    ShownBar()
    {
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar, kWaitMs));
        column = bar.findChild<PressColumn *>(QStringLiteral("pressColumn"));
        scale = bar.findChild<QLabel *>(QStringLiteral("pressScale"));
        QVERIFY(column && scale);
    }
    // Lets the layouts place the column.
    void settle() { QCoreApplication::processEvents(); }
    // The bar as the screen holds it, after the repaints so far.
    QImage onScreen()
    {
        const auto *screen = static_cast<const QImage *>(bar.backingStore()->paintDevice());
        const qreal ratio = screen->devicePixelRatio();
        const QRect area(bar.mapTo(bar.window(), QPoint()) * ratio, bar.size() * ratio);
        return screen->copy(area).convertToFormat(QImage::Format_RGB32);
    }
    // Colour at a height inside the column, in the middle of its width.
    QColor columnAt(int y)
    {
        settle();
        const QImage image = bar.grab().toImage();
        return image.pixelColor(column->x() + column->width() / 2, column->y() + y);
    }

    PressProgressBar bar;
    PressColumn *column = nullptr;
    QLabel *scale = nullptr;
};

// The area the bar and its parts paint, in the bar's coordinates.
class PaintedArea : public QObject
{
public:
    explicit PaintedArea(QWidget *bar)
        : m_bar(bar)
    {
        QList<QWidget *> widgets = bar->findChildren<QWidget *>();
        widgets << bar;
        for (QWidget *w : widgets)
            w->installEventFilter(this);
    }
    QRegion area;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = static_cast<QWidget *>(object);
            area += static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(m_bar, QPoint()));
        }
        return false;
    }

private:
    QWidget *m_bar;
};

} // namespace

class TestPressProgressBar : public QObject
{
    Q_OBJECT

private slots:
    void newBarIsEmpty();
    void columnFollowsMaxTravel_data();
    void columnFollowsMaxTravel();
    void fillFollowsDepth();
    void depthRepaintsOnlyTheStripThatChanged();
    void screenShowsTheDepthAsDrawnAfresh();
    void depthThatCannotBeShown_data();
    void depthThatCannotBeShown();
    void rulerTicksLineUpWithFill();
};

void TestPressProgressBar::newBarIsEmpty()
{
    ShownBar shown;
    shown.settle();
    QCOMPARE(shown.column->height(), 240);
    QCOMPARE(shown.column->fillRows(), 0);
    QCOMPARE(shown.columnAt(2), kGrey);
    QCOMPARE(shown.columnAt(235), kGrey);
    QCOMPARE(shown.scale->size(), QSize(100, 240));
    QCOMPARE(shown.scale->y(), shown.column->y());
}

void TestPressProgressBar::columnFollowsMaxTravel_data()
{
    QTest::addColumn<int>("maxUm");
    QTest::addColumn<int>("height");
    QTest::newRow("4000") << 4000 << 240;
    QTest::newRow("3500") << 3500 << 210;
    QTest::newRow("3333") << 3333 << 199;
}

void TestPressProgressBar::columnFollowsMaxTravel()
{
    QFETCH(int, maxUm);
    QFETCH(int, height);
    ShownBar shown;
    shown.bar.setMaxTravel(quint16(maxUm));
    shown.settle();
    QCOMPARE(shown.column->height(), height);
}

void TestPressProgressBar::fillFollowsDepth()
{
    ShownBar shown;
    struct Step {
        double mm;
        bool reached;
        int height;
        QColor colour;
    };
    const Step steps[] = {{1.5, false, 90, kYellow},   {1.5, true, 90, kGreen},  {0.016, true, 0, kGreen},
                          {3.9999, true, 239, kGreen}, {0.0, false, 0, kYellow}, {2.0, false, 120, kYellow}};
    for (const Step &step : steps) {
        shown.bar.setValue(step.mm, step.reached);
        shown.settle();
        QCOMPARE(shown.column->fillRows(), step.height);
        QCOMPARE(shown.column->reached(), step.reached);
        if (step.height > 0)
            QCOMPARE(shown.columnAt(step.height - 1), step.colour);
        if (step.height + 1 < shown.column->height())
            QCOMPARE(shown.columnAt(step.height + 1), kGrey);
    }
}

// At 60 samples a second, a new depth paints the rows between the old depth
// and the new one, not the whole fill, and not rows the last sample painted
// while the key moves on (Qt would wait for the X server before painting
// them again); what the screen holds is still the fill up to the new depth.
void TestPressProgressBar::depthRepaintsOnlyTheStripThatChanged()
{
    ShownBar shown;
    shown.bar.setValue(1.0, false);
    shown.settle();
    const QRect column = shown.column->geometry();
    const auto onScreen = [&](int y) {
        const auto *screen = static_cast<const QImage *>(shown.bar.backingStore()->paintDevice());
        const QPoint at = shown.bar.mapTo(shown.bar.window(), QPoint(column.center().x(), column.y() + y));
        return screen->pixelColor(at * screen->devicePixelRatio());
    };
    struct Step {
        double mm;
        int from; // rows of the column painted again
        int to;
        QColor colour;
    };
    // 60 px per mm: deeper, deeper still, shallower, then the same depth
    // reached (all of the fill turns green).
    const Step steps[] = {
        {2.0, 60, 120, kYellow}, {2.5, 120, 150, kYellow}, {0.5, 30, 150, kYellow}, {0.5, 0, 30, kGreen}};
    for (const Step &step : steps) {
        PaintedArea painted(&shown.bar);
        shown.bar.setValue(step.mm, step.colour == kGreen);
        QTRY_VERIFY_WITH_TIMEOUT(!painted.area.isEmpty(), kWaitMs);
        shown.settle();
        QCOMPARE(painted.area.boundingRect(), QRect(column.x(), column.y() + step.from, column.width(),
                                                    step.to - step.from));
        const int height = shown.column->fillRows();
        QCOMPARE(onScreen(height - 1), step.colour);
        QCOMPARE(onScreen(height + 1), kGrey);
    }
}

void TestPressProgressBar::depthThatCannotBeShown_data()
{
    QTest::addColumn<double>("mm");
    QTest::newRow("negative") << -0.5;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
}

void TestPressProgressBar::depthThatCannotBeShown()
{
    QFETCH(double, mm);
    ShownBar shown;
    shown.bar.setValue(1.0, false);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be shown")));
    shown.bar.setValue(mm, true);
    shown.settle();
    QCOMPARE(shown.column->fillRows(), 0);
}

// Only strips are painted again, yet after any run of depths the screen holds
// what a fresh paint of the bar shows: no corner of an earlier fill's edge is
// left inside the fill, no row of an earlier colour.
void TestPressProgressBar::screenShowsTheDepthAsDrawnAfresh()
{
    ShownBar shown;
    struct Step {
        double mm;
        bool reached;
    };
    const Step steps[] = {{1.0, false}, {1.1, false}, {2.0, false}, {1.95, true}, {0.05, true},
                          {0.03, false}, {3.0, false}, {5.0, true}, {0.0, false}, {0.1, false}};
    for (const Step &step : steps) {
        PaintedArea painted(&shown.bar);
        shown.bar.setValue(step.mm, step.reached);
        QTRY_VERIFY_WITH_TIMEOUT(!painted.area.isEmpty(), kWaitMs);
        shown.settle();
        const QImage fresh = shown.bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage screen = shown.onScreen();
        QCOMPARE(screen.size(), fresh.size());
        const QRect differs = imageDifference(screen, fresh);
        QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("%1 mm: the screen differs from row %2 to %3")
                                                   .arg(step.mm)
                                                   .arg(differs.top())
                                                   .arg(differs.bottom())));
    }
}

// Each whole-millimetre tick of the ruler sits where a fill of that depth ends.
void TestPressProgressBar::rulerTicksLineUpWithFill()
{
    ShownBar shown;
    shown.settle();
    const QImage image = shown.bar.grab().toImage();
    // Only the whole-millimetre ticks reach this far right.
    const int x = shown.scale->x() + 22;
    for (int mm = 1; mm <= 3; ++mm) {
        const int edge = shown.column->y() + mm * 60;
        int darkest = -1;
        int darkestValue = 256;
        for (int y = edge - 10; y <= edge + 10; ++y) {
            const int value = image.pixelColor(x, y).value();
            if (value < darkestValue) {
                darkestValue = value;
                darkest = y;
            }
        }
        QVERIFY2(darkestValue < 200, qPrintable(QString::number(darkestValue)));
        QVERIFY2(darkest == edge || darkest == edge - 1, qPrintable(QString::number(darkest - edge)));
    }
}

TANDRY_TEST_MAIN(TestPressProgressBar)
#include "tst_pressprogressbar.moc"
