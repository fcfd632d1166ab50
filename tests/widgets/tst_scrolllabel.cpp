/*
 * Checks when the label scrolls and how its text moves. An event filter on the label collects the
 * timer events it gets, which shows whether it ticks, how many timers do so and under which id.
 * The movement case then takes over that id and sends the ticks itself, comparing grabbed pictures
 * between them. Each case gets a new label, narrower than the long text.
 */
#include "ResetEachCase.h"
#include "ScrollLabel.h"
#include "TestWaits.h"

#include <QImage>
#include <QSet>
#include <QTimerEvent>
#include <QtTest>

namespace {

// Records the timers that tick on the label.
class TimerWatch : public QObject
{
public:
    explicit TimerWatch(QObject *target) { target->installEventFilter(this); }
    // A set keeps one entry per timer however often it ticks, so its size is the number of
    // different timers seen.
    QSet<int> ids;
    // Events sent by hand pass the filter too and are counted with the real ones.
    int ticks = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer) {
            ids.insert(static_cast<QTimerEvent *>(event)->timerId());
            ++ticks;
        }
        return false;
    }
};

const QString kLong = QStringLiteral("Keyboard with a rather long product name 0123456789");

// Looks for dark pixels in the columns from fromX up to, but not including, toX; it relies on the
// black on white set in init().
bool hasInk(const QImage &image, int fromX, int toX)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < toX; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

} // namespace

class TestScrollLabel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void scrollsOnlyWhenNeeded_data();
    void scrollsOnlyWhenNeeded();
    void oneTimerAfterTwoLongTexts();
    void movesByStepAndRestartsFromTheRight();

private:
    ScrollLabel *m_label = nullptr;
};

void TestScrollLabel::init()
{
    m_label = new ScrollLabel;
    m_label->setFixedSize(120, 30);
    m_label->setStyleSheet(QStringLiteral("background: white; color: black;"));
    m_label->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_label, kWaitMs));
}

// Qt Test calls this after a failed case as well, so the label is freed either way.
void TestScrollLabel::cleanup() { delete m_label; }

void TestScrollLabel::scrollsOnlyWhenNeeded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("throughBase");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("fits") << "Connected" << false << false;
    QTest::newRow("wider plain text") << kLong << false << true;
    QTest::newRow("wider rich text") << "<b>" + kLong + "</b>" << false << false;
    QTest::newRow("wider, set through QLabel") << kLong << true << false;
}

void TestScrollLabel::scrollsOnlyWhenNeeded()
{
    QFETCH(QString, text);
    QFETCH(bool, throughBase);
    QFETCH(bool, scrolls);
    TimerWatch watch(m_label);
    // The cast selects QLabel::setText(), which is not virtual, so the label's own setText() is
    // bypassed and no scrolling may start.
    if (throughBase)
        static_cast<QLabel *>(m_label)->setText(text);
    else
        m_label->setText(text);
    QCOMPARE(m_label->isScrolling(), scrolls);
    if (scrolls)
        QTRY_VERIFY_WITH_TIMEOUT(watch.ticks > 0, kWaitMs);

    // A text that fits again stops the scrolling.
    m_label->setText(QStringLiteral("OK"));
    QVERIFY(!m_label->isScrolling());
}

void TestScrollLabel::oneTimerAfterTwoLongTexts()
{
    TimerWatch watch(m_label);
    m_label->setText(kLong);
    m_label->setText(kLong + QStringLiteral(" again"));
    QTRY_VERIFY_WITH_TIMEOUT(watch.ticks >= 3, kWaitMs);
    // A second long text must not leave the first one's timer running beside its own; the three
    // ticks awaited above give a leftover timer the chance to show itself.
    QCOMPARE(watch.ids.size(), 1);
}

void TestScrollLabel::movesByStepAndRestartsFromTheRight()
{
    TimerWatch watch(m_label);
    m_label->setText(kLong);
    QTRY_VERIFY_WITH_TIMEOUT(watch.ticks > 0, kWaitMs);
    // From here on no events are processed: only the ticks sent below move it.
    const int id = *watch.ids.begin();
    auto tick = [&] {
        QTimerEvent event(id);
        QCoreApplication::sendEvent(m_label, &event);
        return m_label->grab().toImage();
    };

    const QImage before = m_label->grab().toImage();
    const QImage after = tick();
    const int w = m_label->width();
    // One tick moves the picture 10 px to the left. The last 10 columns are left out, since what
    // enters there was not visible before.
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x + 10 < w; ++x)
            QCOMPARE(after.pixel(x, y), before.pixel(x + 10, y));

    // The offset grows 10 px a tick until offset + 20 passes the blank and
    // the text; then the text re-enters at the right edge.
    const QFontMetrics metrics = m_label->fontMetrics();
    const int length = metrics.horizontalAdvance(QStringLiteral(" ")) + metrics.horizontalAdvance(kLong);
    int restartTick = 1;
    // With a length of 300, tick 28 still gives 280 + 20 <= 300, so the restart comes at tick 29.
    while (10 * restartTick + 20 <= length)
        ++restartTick;
    QImage image = after;
    // The ticks that came from the real timer are already counted, so the loop stops one short of
    // the restart however many there were.
    while (watch.ticks < restartTick - 1)
        image = tick();
    QVERIFY2(hasInk(image, 0, w - 1), "the end of the text is still shown");
    image = tick();
    QCOMPARE(watch.ticks, restartTick);
    // The last column is not examined, as the text re-entering at the right edge may already touch
    // it.
    QVERIFY2(!hasInk(image, 0, w - 1), "the text starts again at the right edge");
    image = tick();
    // One tick after the restart the text has come 10 px in, so its first letter shows within the
    // last 12 columns.
    QVERIFY(hasInk(image, w - 12, w));
}

TANDRY_TEST_MAIN(TestScrollLabel)
#include "tst_scrolllabel.moc"
