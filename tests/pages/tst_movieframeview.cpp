/*
 * Checks MovieFrameView pixel by pixel against frames that QMovie decodes from the same resource
 * at the same size. The first tests jump between frames, ask for ones that do not exist and decode
 * the whole movie ahead, comparing what the view grabs with the reference. The last test shows the
 * view in a real window, partly under a sibling, and records paint events to see which area a
 * frame change repaints.
 */
#include "MovieFrameView.h"
#include "ImageDifference.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QBackingStore>
#include <QMovie>
#include <QPaintEvent>
#include <QtTest>

namespace {

const QString kMovie = QStringLiteral(":/Resource/Icon/001-min.gif");
const QSize kSide(200, 200);

// A frame as a movie scaled to the same size shows it.
QImage movieFrame(int frame)
{
    // A fresh movie for each call keeps the reference independent of frames asked for earlier. A
    // failed jump gives a null image, which matches no grabbed frame.
    QMovie movie(kMovie);
    movie.setScaledSize(kSide);
    movie.setCacheMode(QMovie::CacheAll);
    if (!movie.jumpToFrame(frame))
        return {};
    return movie.currentPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}


// Where a widget is painted, in the coordinates of `parent`.
class PaintedArea : public QObject
{
public:
    PaintedArea(QWidget *widget, QWidget *parent)
        : m_parent(parent)
    {
        widget->installEventFilter(this);
    }
    QRegion area;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Regions add up over several paints, moved into the parent's coordinates. Returning false
        // lets the widget still handle the event.
        if (event->type() == QEvent::Paint)
            area += static_cast<QPaintEvent *>(event)->region().translated(
                static_cast<QWidget *>(object)->mapTo(m_parent, QPoint()));
        return false;
    }

private:
    QWidget *m_parent;
};

} // namespace

class TestMovieFrameView : public QObject
{
    Q_OBJECT

private slots:
    void showsTheMoviesFrames();
    void framesTheFileLacksLeaveTheFrameShown_data();
    void framesTheFileLacksLeaveTheFrameShown();
    void decodesAllFramesAtOnce();
    void newFramePaintsOnlyWhatChanged();
};

void TestMovieFrameView::showsTheMoviesFrames()
{
    MovieFrameView view(kMovie, kSide);
    QCOMPARE(view.size(), kSide);
    QCOMPARE(view.currentFrame(), 0);
    // Frames count from 0, so reaching frame 40 below takes at least 41.
    QVERIFY(view.frameCount() >= 41);
    // Forwards, backwards, and the first again.
    for (int frame : {0, 17, 40, 3, 0}) {
        QVERIFY(view.jumpToFrame(frame));
        QCOMPARE(view.currentFrame(), frame);
        QCOMPARE(view.grab().toImage().convertToFormat(QImage::Format_ARGB32), movieFrame(frame));
    }
}

void TestMovieFrameView::framesTheFileLacksLeaveTheFrameShown_data()
{
    QTest::addColumn<int>("frame");
    QTest::newRow("negative") << -1;
    // The count itself is the first invalid index, one past the last frame.
    QTest::newRow("past the last") << MovieFrameView(kMovie, kSide).frameCount();
    QTest::newRow("far past") << 1000;
}

void TestMovieFrameView::framesTheFileLacksLeaveTheFrameShown()
{
    QFETCH(int, frame);
    MovieFrameView view(kMovie, kSide);
    // Starting from 12 rather than 0 tells a refused jump apart from a fall back to the first
    // frame.
    QVERIFY(view.jumpToFrame(12));
    QVERIFY(!view.jumpToFrame(frame));
    QCOMPARE(view.currentFrame(), 12);
    QCOMPARE(view.grab().toImage().convertToFormat(QImage::Format_ARGB32), movieFrame(12));
}

void TestMovieFrameView::decodesAllFramesAtOnce()
{
    MovieFrameView view(kMovie, kSide);
    const int frames = view.frameCount();
    QVERIFY(view.jumpToFrame(2));
    // Reaching frame 2 decodes 0, 1 and 2, and nothing beyond.
    QCOMPARE(view.decodedFrames(), 3);
    view.decodeAll();
    QCOMPARE(view.decodedFrames(), frames);
    QCOMPARE(view.currentFrame(), 2);
    QVERIFY(view.jumpToFrame(frames - 1));
    QCOMPARE(view.grab().toImage().convertToFormat(QImage::Format_ARGB32), movieFrame(frames - 1));
}

// On the calibration page the hint below the picture may reach into its
// last rows; a frame that changes only the key above leaves it unpainted.
void TestMovieFrameView::newFramePaintsOnlyWhatChanged()
{
    QWidget window;
    auto *view = new MovieFrameView(kMovie, kSide, &window);
    view->setAttribute(Qt::WA_OpaquePaintEvent);
    auto *below = new QWidget(&window);
    // Created after the view, this sibling lies on top of it and covers its rows 185 to 199.
    below->setGeometry(0, kSide.height() - 15, kSide.width(), 40);
    below->setAutoFillBackground(true);
    window.resize(kSide.width(), kSide.height() + 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kWaitMs));

    const int frames[] = {0, 20, 40, 7};
    for (size_t i = 1; i < std::size(frames); ++i) {
        const QRect changed = imageDifference(movieFrame(frames[i - 1]), movieFrame(frames[i]));
        QVERIFY(!changed.isEmpty());
        // Changes must end by row 183: the one-pixel margin checked below then reaches row 184 at
        // most, still clear of the sibling at 185.
        QVERIFY2(changed.bottom() < below->y() - 1, "the frames differ in the rows the fixture covers");
        // New recorders for each step start with an empty area, so earlier paints do not count.
        PaintedArea painted(view, &window);
        PaintedArea beside(below, &window);
        QVERIFY(view->jumpToFrame(frames[i]));
        QTRY_VERIFY_WITH_TIMEOUT(!painted.area.isEmpty(), kWaitMs);
        // Handles paints still pending after the first, so a late one of the sibling would be
        // recorded too.
        QCoreApplication::processEvents();
        QVERIFY2(painted.area.boundingRect().contains(changed), "a changed pixel was not painted");
        QVERIFY(painted.area.boundingRect() != view->rect());
        QCOMPARE(painted.area.boundingRect(), changed.adjusted(-1, -1, 1, 1) & view->rect());
        QVERIFY(beside.area.isEmpty());
        // The screen shows the new frame where nothing covers it.
        const auto *screen = static_cast<const QImage *>(window.backingStore()->paintDevice());
        const QRect uncovered(0, 0, kSide.width(), below->y());
        QCOMPARE(screen->copy(uncovered).convertToFormat(QImage::Format_ARGB32),
                 movieFrame(frames[i]).copy(uncovered));
    }
}

TANDRY_TEST_MAIN(TestMovieFrameView)
#include "tst_movieframeview.moc"
