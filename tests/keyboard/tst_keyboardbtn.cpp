/*
 * Drives single KeyboardBtn widgets and checks what they paint, what their KeyInfo record holds
 * and which signals they send through a SignalObject. A case builds its own hub and key, sets the
 * shared page state with setKeyConfigPage, setPerformancePage and setAdjustingState, acts on the
 * key and compares. Painting is judged from images: rendered and figureStrip take the picture, and
 * near, isDark, isLight and pixelsWhere turn it into colours and bounding boxes. Input is sent
 * straight to the key or made by QTest, while spies, lambdas and PaintCounter record the answer.
 * The page state lies outside the keys, so two keys compared under it are drawn by the same rules.
 */
#include "ImageDifference.h"
#include "KeyType.h"
#include "KeyboardTestKit.h"
#include "ResetEachCase.h"
#include "TestKeyIds.h"
#include "TestWaits.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

namespace {

// Has to stay equal to the MT row of badgeColours_data; both places compare it exactly, without a
// tolerance.
const QColor kMtBadge(247, 104, 50);

// A pixel inside the lower left of the 30 x 20 badge, clear of its text.
QColor badgePixel(KeyboardBtn &key)
{
    const QImage image = key.grab().toImage();
    // On the default 40 x 40 key this is pixel (7, 27). The badge covers columns 5 to 34 and rows
    // 10 to 29, so the point lies two pixels in from its left and bottom edges.
    return image.pixelColor(key.width() / 2 - 13, key.height() / 2 + 7);
}

// The strip at the top of the key, where the travel figures go.
QImage figureStrip(KeyboardBtn &key) { return key.grab().toImage().copy(0, 0, key.width(), 14); }

// The key as it paints itself over the keyboard's background, one pixel a
// logical pixel whatever the screen's scale.
QImage rendered(KeyboardBtn &key)
{
    // A new QImage has a device pixel ratio of 1, so positions read from it are the widget's own
    // coordinates.
    QImage image(key.size(), QImage::Format_ARGB32);
    // The constructor leaves the pixels uninitialised, so the fill must come before render: a
    // corner the key did not cover would otherwise hold random data.
    image.fill(QColor(245, 247, 250));
    key.render(&image);
    return image;
}

// Compares channel by channel with an inclusive limit: at tolerance 24 a red of 254 is matched by
// 230 but not by 229. Alpha plays no part.
bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The rows (top, bottom) and bounding box of the pixels that match.
QRect pixelsWhere(const QImage &image, const std::function<bool(const QColor &)> &match)
{
    // Starts as a null rectangle, and uniting with a null rectangle gives the other one, so the
    // first match sets the box. With no match it stays null and isValid() is false, which callers
    // test before using its edges.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (match(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// All three channels must pass, so a saturated colour such as pure red is neither dark nor light,
// and a grey between 90 and 190 is neither as well.
bool isDark(const QColor &c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }
bool isLight(const QColor &c) { return c.red() > 190 && c.green() > 190 && c.blue() > 190; }
// The inside of a key (away from its border) of the given size.
QRect inside(const QSize &size) { return QRect(QPoint(4, 4), size - QSize(8, 8)); }

// What one drag did to a key, filled in by dropOn from the events themselves and from the signals
// heard meanwhile.
struct DropResult {
    // The answer to the drag enter, not to the drop: a label can be accepted here and still be
    // refused when it is dropped.
    bool accepted = false;
    // Pairs of the key's first type and its new type, one for each signal, so a remap sent twice
    // would show as two entries.
    QList<QPair<int, int>> remaps;
    int fnColourRequests = 0;
};

// Plays a drag by hand: an enter event, then a drop with the same data, both delivered
// synchronously. The drop is sent whatever the enter answered. The caller keeps ownership of the
// data, which must live until this returns.
DropResult dropOn(KeyboardBtn &key, SignalObject &hub, const QMimeData &data)
{
    DropResult result;
    // Context object of both connections. The lambdas write to locals by reference, and its
    // destruction at the end of the function cuts them off before a later signal could reach them.
    QObject listening;
    QObject::connect(&key, &KeyboardBtn::sigUpateLayoutNewKey, &listening, [&](int first, int type) {
        result.remaps.append({first, type});
    });
    QObject::connect(&hub, &SignalObject::sigShowFnKeyColor, &listening, [&] { ++result.fnColourRequests; });
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&key, &enter);
    // Read before the drop is sent, so it reflects the enter event alone.
    result.accepted = enter.isAccepted();
    QDropEvent dropped(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&key, &dropped);
    return result;
}

// Builds the data as the picker does. The caller owns the result; the cases hold it in a
// unique_ptr.
QMimeData *pickerDrag(const QString &label)
{
    auto *data = new QMimeData;
    // The format works as a marker: its content is empty and its presence is what counts. The
    // label itself travels as plain text.
    data->setData(QStringLiteral("widget/text"), QByteArray());
    data->setText(label);
    return data;
}

// Counts the paint events that reach one widget, leaving them to be handled as usual. The count
// lives with the caller and is held by reference, so it has to be declared before the counter and
// outlive it.
class PaintCounter : public QObject
{
public:
    PaintCounter(QWidget *widget, int &count)
        : m_count(count)
    {
        // Qt drops the filter by itself when this object is destroyed, so no removal is needed.
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_count += event->type() == QEvent::Paint ? 1 : 0;
        // False passes the event on to the widget; true would swallow it and the widget would not
        // paint.
        return false;
    }

private:
    int &m_count;
};

} // namespace

class TestKeyboardBtn : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first case, so the name map is filled before any key looks
    // up its label.
    void initTestCase() { initKeyNameMap(); }
    // Runs after each data row. The tooltip belongs to the application, not to a key, so one left
    // by a waiting row of clickWaitsForPickOnCustomKeyPage would still be visible in the next row.
    void cleanup() { QToolTip::hideText(); }

    void badgeReplacesLabelOnKeyPages_data();
    void badgeReplacesLabelOnKeyPages();
    void travelFiguresByPage_data();
    void travelFiguresByPage();
    void liveSamplesRepaintOnlyChangedKeys();
    void aChangedKeyLeavesTheViewBehindUnpainted();
    void ownTravelComparesMicrometres_data();
    void ownTravelComparesMicrometres();
    void setKeyChecked_data();
    void setKeyChecked();
    void clickInSelectionMode();
    void clickWaitsForPickOnCustomKeyPage_data();
    void clickWaitsForPickOnCustomKeyPage();
    void drop_data();
    void drop();
    void dragWithoutPickerFormatIsIgnored();
    void recordOperations();
    void hoverIconIsCentredOnTheAdvancedKeyPage();
    void highlightOutlinesTheKey();
    void badgeColours_data();
    void badgeColours();
    void calibrationFiguresAboveAndBelowTheLabel();
    void rapidTriggerFiguresBelowTheLabel();
    void labelContrastsWithTheKeyColour_data();
    void labelContrastsWithTheKeyColour();
    void keyWithoutColourShowsThePlainFace();
};

void TestKeyboardBtn::badgeReplacesLabelOnKeyPages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<bool>("badge");
    // Two rows a page, eight in all. Only an MT key on page 2 or 3 expects the badge; the unbound
    // rows show that the page alone does not bring it.
    for (int page = 0; page < 4; ++page) {
        const bool keyPage = page >= 2;
        QTest::addRow("page %d, MT", page) << page << true << keyPage;
        QTest::addRow("page %d, unbound", page) << page << false << false;
    }
}

void TestKeyboardBtn::badgeReplacesLabelOnKeyPages()
{
    QFETCH(int, page);
    QFETCH(bool, bound);
    QFETCH(bool, badge);
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    KeyInfo info(kA);
    if (bound)
        info.bindType = BindMT;
    key.setKeyInfo(info);
    // Set after the key has its record: the grab that follows paints afresh and so takes the page
    // in force at that moment.
    setKeyConfigPage(page);

    // Compares two booleans, so a badge that appears where none belongs fails just like a missing
    // one.
    QCOMPARE(badgePixel(key) == kMtBadge, badge);
}

// The rule behind the rows: figures belong to page 1. Its sub-page 2 shows them only while a
// calibration runs, its other sub-pages when the key has its own travel or rapid trigger. The last
// row turns everything on at page 2 and still expects nothing.
void TestKeyboardBtn::travelFiguresByPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("subPage");
    QTest::addColumn<bool>("calibrating");
    QTest::addColumn<bool>("ownTravel");
    QTest::addColumn<bool>("rapidTrigger");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("performance, own travel") << 1 << 0 << false << true << false << true;
    QTest::newRow("performance, rapid trigger") << 1 << 1 << false << false << true << true;
    QTest::newRow("performance, neither") << 1 << 0 << false << false << false << false;
    QTest::newRow("calibration sub-page, not running") << 1 << 2 << false << true << false << false;
    QTest::newRow("calibration running") << 1 << 2 << true << false << false << true;
    QTest::newRow("lighting page") << 0 << 0 << false << true << true << false;
    QTest::newRow("custom-key page") << 2 << 0 << true << true << true << false;
}

void TestKeyboardBtn::travelFiguresByPage()
{
    QFETCH(int, page);
    QFETCH(int, subPage);
    QFETCH(bool, calibrating);
    QFETCH(bool, ownTravel);
    QFETCH(bool, rapidTrigger);
    QFETCH(bool, drawn);
    SignalObject hub;
    KeyboardBtn plain(nullptr, &hub);
    KeyboardBtn key(nullptr, &hub);
    // Both keys carry the same label and face, so any difference in the strip comes from the
    // figures given to one of them below.
    for (KeyboardBtn *k : {&plain, &key})
        k->setKeyInfo(KeyInfo(kA));
    if (ownTravel)
        key.setKeyTouchDis(0.8);
    key.setQuickTouch(rapidTrigger);
    key.setQuickTouchDis(0.2, 0.4);
    // Given in every row, also where no calibration runs, so stored samples alone must not make
    // figures appear.
    key.setAdjustingData(1234, 56);
    setKeyConfigPage(page);
    setPerformancePage(subPage);
    setAdjustingState(calibrating);

    QCOMPARE(figureStrip(key) != figureStrip(plain), drawn);
}

// A calibration sets every key 60 times a second; a key whose figures and
// colour stay the same is not painted again, but the first sample of a run
// is, even when it brings the values the key already holds.
void TestKeyboardBtn::liveSamplesRepaintOnlyChangedKeys()
{
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    key.setKeyInfo(KeyInfo(kA));
    // Stored before the window is shown, so the first sample of the run below brings values the
    // key already holds.
    key.setAdjustingData(1234, 56);
    key.show();
    QVERIFY(QTest::qWaitForWindowExposed(&key, kWaitMs));
    int paints = 0;
    PaintCounter counter(&key, paints);
    // Counts the paints one change causes. The first processEvents clears repaints still pending
    // from earlier steps, such as the page switches, the count is zeroed, and the second lets the
    // change take effect. Without the first pass old repaints would be counted too.
    const auto paintsAfter = [&](const std::function<void()> &change) {
        QCoreApplication::processEvents();
        paints = 0;
        change();
        QCoreApplication::processEvents();
        return paints;
    };
    setKeyConfigPage(1);
    setPerformancePage(2);
    setAdjustingState(true);

    // The values are the old ones, yet one paint is expected: the run has just begun and the
    // figures are not on the key yet.
    QCOMPARE(paintsAfter([&] { key.setAdjustingData(1234, 56); }), 1);
    // A fresh key with the same sample, drawn under the same page state, says what the strip
    // should look like; this shows that the paint above really drew the figures.
    QCOMPARE(figureStrip(key), [] {
        SignalObject otherHub;
        KeyboardBtn fresh(nullptr, &otherHub);
        fresh.setKeyInfo(KeyInfo(kA));
        fresh.setAdjustingData(1234, 56);
        return figureStrip(fresh);
    }());
    // Same sample again within the run, so no repaint; the next line changes one of the two
    // values, and that is enough for one.
    QCOMPARE(paintsAfter([&] { key.setAdjustingData(1234, 56); }), 0);
    QCOMPARE(paintsAfter([&] { key.setAdjustingData(1300, 56); }), 1);
    // Colour follows the same rule as the samples: setting the one already there costs nothing, a
    // new one costs a single paint.
    QCOMPARE(paintsAfter([&] { key.setBgColor(key.bgColor()); }), 0);
    QCOMPARE(paintsAfter([&] { key.setBgColor(Qt::red); }), 1);
}

// A key covers its whole rectangle, the keyboard's background in its
// corners: its figures change many times a second, the view behind it is not
// painted again, and the key looks as it does over that background.
void TestKeyboardBtn::aChangedKeyLeavesTheViewBehindUnpainted()
{
    SignalObject hub;
    QWidget view;
    view.setObjectName(QStringLiteral("view"));
    // The object name in the selector keeps the background to the view; a bare QWidget rule would
    // also reach the key inside it.
    view.setStyleSheet(QStringLiteral("QWidget#view{background:rgb(245, 247, 250);}"));
    view.resize(120, 80);
    // The view is the parent and deletes the key, so nothing frees it here.
    auto *key = new KeyboardBtn(&view, &hub);
    key->setKeyInfo(KeyInfo(kA));
    key->move(20, 20);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, kWaitMs));
    setKeyConfigPage(1);
    setPerformancePage(2);
    setAdjustingState(true);
    key->setAdjustingData(1234, 56);
    // Paints the first sample before the counters are installed, so they see the second one alone.
    QCoreApplication::processEvents();

    int viewPaints = 0;
    int keyPaints = 0;
    PaintCounter behind(&view, viewPaints);
    PaintCounter own(key, keyPaints);
    key->setAdjustingData(1300, 57);
    // Waits until the key has been painted; checking the view earlier would prove nothing, as its
    // paint might still be pending.
    QTRY_COMPARE_WITH_TIMEOUT(keyPaints, 1, kWaitMs);
    QCOMPARE(viewPaints, 0);

    // QImage's comparison also takes the format into account, so both pictures are brought to
    // RGB32, which drops the alpha channel.
    const QImage onView = view.grab(key->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(onView, rendered(*key).convertToFormat(QImage::Format_RGB32));
}

void TestKeyboardBtn::ownTravelComparesMicrometres_data()
{
    QTest::addColumn<double>("global");
    QTest::addColumn<double>("travel");
    QTest::addColumn<bool>("own");
    QTest::newRow("the global travel") << 1.5 << 1.5 << false;
    QTest::newRow("another travel") << 1.5 << 1.2 << true;
    // 1.2f widened to double is about 1.20000005, which is not equal to 1.2 but is the same 1200
    // micrometres. The next row, 1200 against 1201, is the smallest difference that must count.
    QTest::newRow("global in single precision") << 1.2 << double(1.2f) << false;
    QTest::newRow("one micrometre apart") << 1.2 << 1.201 << true;
}

void TestKeyboardBtn::ownTravelComparesMicrometres()
{
    QFETCH(double, global);
    QFETCH(double, travel);
    QFETCH(bool, own);
    // The global travel has to be set before the key's own, since the own flag comes from
    // comparing the two.
    setGlobalTouchDis(global);
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    // Switched on so that the reset below has something to clear; on a fresh key the last check
    // would say little.
    key.setQuickTouch(true);
    key.setKeyTouchDis(travel);
    // The value is stored exactly as given, also when it counts as the global one: 1.2f is not
    // replaced by 1.2.
    QCOMPARE(key.getKeyInfo().keyTouchDis, travel);
    QCOMPARE(key.getKeyInfo().isTouchDisSet, own);

    key.resetKeyTouchDis();
    const KeyInfo reset = key.getKeyInfo();
    QCOMPARE(reset.keyTouchDis, global);
    QVERIFY(!reset.isTouchDisSet);
    QVERIFY(!reset.isQuickTouch);
}

// Each signal carries 1 for a rapid-trigger key and 0 for another. A call that leaves the state as
// it was sends nothing, and outside selection mode a check has no effect at all.
void TestKeyboardBtn::setKeyChecked_data()
{
    QTest::addColumn<bool>("optional");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("argument");
    QTest::addColumn<bool>("rapidTrigger");
    QTest::addColumn<QList<int>>("checks");  // flags of sigHasKeyCheck
    QTest::addColumn<QList<int>>("cancels"); // flags of sigHasKeyCancelCheck
    QTest::addColumn<bool>("after");
    using L = QList<int>;
    QTest::newRow("check") << true << false << true << false << L{0} << L{} << true;
    QTest::newRow("check a rapid-trigger key") << true << false << true << true << L{1} << L{} << true;
    QTest::newRow("already checked") << true << true << true << false << L{} << L{} << true;
    QTest::newRow("uncheck") << true << true << false << true << L{} << L{1} << false;
    QTest::newRow("already unchecked") << true << false << false << false << L{} << L{} << false;
    QTest::newRow("outside selection mode") << false << false << true << false << L{} << L{} << false;
}

void TestKeyboardBtn::setKeyChecked()
{
    QFETCH(bool, optional);
    QFETCH(bool, before);
    QFETCH(bool, argument);
    QFETCH(bool, rapidTrigger);
    QFETCH(QList<int>, checks);
    QFETCH(QList<int>, cancels);
    QFETCH(bool, after);
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    // A key that is not visible reports itself unchecked, as clickInSelectionMode shows, so
    // without this the expected true could not be read.
    key.show();
    key.setKeyOptional(optional);
    key.setKeyChecked(before);
    key.setQuickTouch(rapidTrigger);
    // The spies are attached after the starting state is set; otherwise the check made by the
    // preparation would be counted as well.
    QSignalSpy checked(&hub, &SignalObject::sigHasKeyCheck);
    QSignalSpy cancelled(&hub, &SignalObject::sigHasKeyCancelCheck);

    key.setKeyChecked(argument);

    QList<int> checkFlags, cancelFlags;
    for (const auto &args : checked)
        checkFlags << args.at(0).toInt();
    for (const auto &args : cancelled)
        cancelFlags << args.at(0).toInt();
    QCOMPARE(checkFlags, checks);
    QCOMPARE(cancelFlags, cancels);
    QCOMPARE(key.isKeyChecked(), after);

    // Leaving or entering selection mode always starts unchecked.
    key.setKeyOptional(!optional);
    // Flipping the mode covers both directions: rows in selection mode leave it here, and the last
    // row enters it.
    QVERIFY(!key.isKeyChecked());
}

void TestKeyboardBtn::clickInSelectionMode()
{
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    key.setKeyInfo(KeyInfo(kA));
    key.setKeyTouchDis(0.7);
    key.setQuickTouch(true);
    key.setQuickTouchDis(0.25, 0.4);
    key.show();
    // One list for four signals, so their order is checked along with their values.
    QStringList heard;
    connect(&hub, &SignalObject::sigHasKeyCheck, this,
            [&](int r) { heard << QStringLiteral("check %1").arg(r); });
    connect(&hub, &SignalObject::sigHasKeyCancelCheck, this,
            [&](int r) { heard << QStringLiteral("cancel %1").arg(r); });
    connect(&hub, &SignalObject::sigUpdateSignalSliderValue, this,
            [&](double mm) { heard << QStringLiteral("travel %1").arg(mm); });
    connect(&hub, &SignalObject::sigUpdateQuickSliderValue, this,
            [&](double p, double u) { heard << QStringLiteral("rapid %1 %2").arg(p).arg(u); });

    // Outside selection mode a click neither checks the key nor sends any of the four signals.
    QTest::mouseClick(&key, Qt::LeftButton);
    QVERIFY(!key.isKeyChecked());
    QVERIFY(heard.isEmpty());

    key.setKeyOptional(true);
    QTest::mouseClick(&key, Qt::LeftButton);
    QVERIFY(key.isKeyChecked());
    QTest::mouseClick(&key, Qt::LeftButton);
    QVERIFY(!key.isKeyChecked());
    // The first click reports the check and then the key's own values, 0.7 and 0.25 with 0.4, for
    // the sliders. The second sends the cancel alone, without values. Both flags are 1 because
    // rapid trigger is on.
    QCOMPARE(heard, QStringList({QStringLiteral("check 1"), QStringLiteral("travel 0.7"),
                                 QStringLiteral("rapid 0.25 0.4"), QStringLiteral("cancel 1")}));

    // A key of a hidden view never counts as checked.
    QTest::mouseClick(&key, Qt::LeftButton);
    // The click before this checked the key again, so the false that follows comes from hiding it
    // and not from an earlier uncheck.
    key.hide();
    QVERIFY(!key.isKeyChecked());
}

// Waiting takes page 2 and an unbound key; selection mode makes no difference to it. Each other
// row breaks one of these two conditions.
void TestKeyboardBtn::clickWaitsForPickOnCustomKeyPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("selectionMode");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<bool>("waits");
    QTest::newRow("custom keys") << 2 << false << false << true;
    QTest::newRow("custom keys, selection mode") << 2 << true << false << true;
    QTest::newRow("custom keys, bound key") << 2 << false << true << false;
    QTest::newRow("lighting") << 0 << false << false << false;
    QTest::newRow("performance") << 1 << true << false << false;
    QTest::newRow("advanced keys") << 3 << false << false << false;
}

void TestKeyboardBtn::clickWaitsForPickOnCustomKeyPage()
{
    QFETCH(int, page);
    QFETCH(bool, selectionMode);
    QFETCH(bool, bound);
    QFETCH(bool, waits);
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    KeyInfo info(kA);
    info.bindType = bound ? BindTGL : BindNone;
    key.setKeyInfo(info);
    key.setKeyOptional(selectionMode);
    key.show();
    setKeyConfigPage(page);

    QTest::mouseClick(&key, Qt::LeftButton);

    // A waiting key shows an empty label until a pick arrives, and the tooltip below appears with
    // it; in the other rows the click leaves "A" in place.
    QCOMPARE(key.getKeyText(), waits ? QString() : QStringLiteral("A"));
    QCOMPARE(QToolTip::isVisible() && QToolTip::text() == QStringLiteral("开始绑定"), waits);
    // Called in every row: it brings back the label of a waiting key and leaves an ordinary one as
    // it is.
    key.resetKeyText();
    QCOMPARE(key.getKeyText(), QStringLiteral("A"));
}

// Of the Fn labels, layer 0 takes Fn1, layer 1 Fn2 and layer 2 Fn3. Labels must match in full,
// line break and case included, so "fn1" and "Shift" change nothing, and a bound key refuses
// whatever is dropped.
void TestKeyboardBtn::drop_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<int>("assigned"); // -2: refused
    const int refused = -2;
    QTest::newRow("layer 0 takes Fn1") << 0 << QStringLiteral("Fn1") << false << kFn1;
    QTest::newRow("layer 1 refuses Fn1") << 1 << QStringLiteral("Fn1") << false << refused;
    QTest::newRow("layer 1 takes Fn2") << 1 << QStringLiteral("Fn2") << false << kFn2;
    QTest::newRow("layer 2 refuses Fn1") << 2 << QStringLiteral("Fn1") << false << refused;
    QTest::newRow("layer 2 refuses Fn2") << 2 << QStringLiteral("Fn2") << false << refused;
    QTest::newRow("layer 2 takes Fn3") << 2 << QStringLiteral("Fn3") << false << kFn3;
    QTest::newRow("layer 3 refuses Fn3") << 3 << QStringLiteral("Fn3") << false << refused;
    QTest::newRow("layer 3 takes Mute") << 3 << QStringLiteral("Mute") << false << 117;
    QTest::newRow("a label with a line break") << 1 << QStringLiteral("RGB\nON/OFF") << false << 141;
    QTest::newRow("Esc") << 0 << QStringLiteral("Esc") << false << int(KeyEsc);
    QTest::newRow("a bound key") << 0 << QStringLiteral("Q") << true << refused;
    QTest::newRow("text that is no label") << 0 << QStringLiteral("Shift") << false << refused;
    QTest::newRow("a label in other case") << 0 << QStringLiteral("fn1") << false << refused;
}

void TestKeyboardBtn::drop()
{
    QFETCH(int, layer);
    QFETCH(QString, text);
    QFETCH(bool, bound);
    QFETCH(int, assigned);
    // The layer is a global, so it has to be in place before the drop, whose outcome depends on
    // it.
    g_currentLayer = layer;
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    KeyInfo info(kA);
    info.bindType = bound ? BindEND : BindNone;
    key.setKeyInfo(info);
    std::unique_ptr<QMimeData> data(pickerDrag(text));

    const DropResult result = dropOn(key, hub, *data);

    // Holds for refused rows too: the picker's format alone decides the enter, while layer,
    // binding and label are weighed at the drop.
    QVERIFY(result.accepted);
    const bool taken = assigned != -2;
    QCOMPARE(key.keyType(), taken ? assigned : kA);
    QCOMPARE(key.getKeyText(), taken ? text : QStringLiteral("A"));
    QCOMPARE(key.getKeyInfo().keyName, key.getKeyText());
    // The first type survives a remap; it identifies the key on the board. With Fn1 on layer 0 the
    // signal therefore carries the pair kA, kFn1.
    QCOMPARE(key.firstType(), kA);
    const QList<QPair<int, int>> remaps =
        taken ? QList<QPair<int, int>>{{kA, assigned}} : QList<QPair<int, int>>();
    QCOMPARE(result.remaps, remaps);
    // One request for each label taken, also for one like Mute that is no Fn key, and none after a
    // refusal.
    QCOMPARE(result.fnColourRequests, taken ? 1 : 0);
}

void TestKeyboardBtn::dragWithoutPickerFormatIsIgnored()
{
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    key.setKeyInfo(KeyInfo(kA));
    QMimeData plainText;
    plainText.setText(QStringLiteral("Q"));

    const DropResult result = dropOn(key, hub, plainText);

    QVERIFY(!result.accepted);
    // A drop without text changes nothing either.
    std::unique_ptr<QMimeData> noText(pickerDrag(QString()));
    // An empty text can still leave a text/plain entry behind, so it is removed and the marker
    // stays as the sole format.
    noText->removeFormat(QStringLiteral("text/plain"));
    dropOn(key, hub, *noText);
    QCOMPARE(key.keyType(), kA);
}

void TestKeyboardBtn::recordOperations()
{
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    // Size and label of a key before any record is given to it; other cases rely on the 40 x 40
    // for their pixel positions.
    QCOMPARE(key.size(), QSize(40, 40));
    QCOMPARE(key.getKeyText(), QStringLiteral("F1"));

    KeyInfo info(kA);
    info.keyColor = Qt::red;
    info.bindType = BindMT;
    info.mtInfo = {kA, 30, 31, 350};
    key.setKeyInfo(info);
    // Record and face stay in step both ways: setKeyInfo colours the key, and setBgColor below
    // writes the colour back into the record.
    QCOMPARE(key.bgColor(), QColor(Qt::red));
    key.setBgColor(Qt::blue);
    QCOMPARE(key.getKeyInfo().keyColor, QColor(Qt::blue));

    key.clearBindInfo();
    const KeyInfo cleared = key.getKeyInfo();
    QCOMPARE(cleared.bindType, int(BindNone));
    // Clearing does not zero the fields: the two types go back to -1 and the delay to 200, so the
    // 30, 31 and 350 set above must be gone.
    QCOMPARE(cleared.mtInfo.pressType, -1);
    QCOMPARE(cleared.mtInfo.clickType, -1);
    QCOMPARE(cleared.mtInfo.delay, 200);

    key.updateLayoutKeyType(104);
    // A type without a name gives an empty label, whereas KeyNone below has a sign of its own.
    QCOMPARE(key.getKeyText(), QString());
    key.updateLayoutKeyType(KeyNone);
    QCOMPARE(key.getKeyText(), QStringLiteral("△"));
    // Goes back to the first type, kA, past both remaps made above, not just the latest.
    key.resetKeyType();
    QCOMPARE(key.keyType(), kA);
    QCOMPARE(key.getKeyText(), QStringLiteral("A"));

    // One unit is 40 pixels and the product is cut to whole pixels: 7.05 gives 282, 2.15 gives 86
    // and 0.6 gives 24.
    key.setKeySize(7.05, 1);
    QCOMPARE(key.size(), QSize(282, 40));
    key.setKeySize(2.15, 0.6);
    QCOMPARE(key.size(), QSize(86, 24));
}

// The add icon of an unbound key under the pointer: in the middle of the key
// on the advanced-key page, nowhere on the others.
void TestKeyboardBtn::hoverIconIsCentredOnTheAdvancedKeyPage()
{
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    key.setKeyInfo(KeyInfo(kA));
    // With an empty label the middle of the key is free, so the white found there later can only
    // be the icon's cross.
    key.setKeyText(QString());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&key, &enter);
    // Both pictures are taken with the pointer over the key. The hover tint is in each of them and
    // cancels out, leaving the icon as the one difference.
    setKeyConfigPage(2);
    const QImage withoutIcon = rendered(key);
    setKeyConfigPage(3);
    const QImage withIcon = rendered(key);

    const QRect icon = imageDifference(withIcon, withoutIcon);
    // For a 40 x 40 key the square from (10, 10) to (29, 29).
    const QRect centre(QPoint(key.width() / 2 - 10, key.height() / 2 - 10), QSize(20, 20));
    QVERIFY2(centre.contains(icon), qPrintable(QStringLiteral("icon at %1,%2 %3x%4")
                                                   .arg(icon.x())
                                                   .arg(icon.y())
                                                   .arg(icon.width())
                                                   .arg(icon.height())));
    // Also catches the case of no icon at all, where the difference is an empty rectangle.
    QVERIFY(icon.width() >= 16 && icon.height() >= 16);
    // Its blue disc and white cross.
    QVERIFY(near(withIcon.pixelColor(centre.left() + 4, centre.top() + 4), QColor(0, 110, 201), 40));
    QVERIFY(isLight(withIcon.pixelColor(key.width() / 2, key.height() / 2)));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&key, &leave);
    QVERIFY(imageDifference(rendered(key), withoutIcon).isValid()); // the hover tint goes too
    setKeyConfigPage(2);
    // After the pointer has left, the key must look exactly like one that was never hovered, so an
    // invalid rectangle, meaning no difference, is wanted.
    QVERIFY(!imageDifference(rendered(key),
                        [&] {
                            KeyboardBtn plain(nullptr, &hub);
                            plain.setKeyInfo(KeyInfo(kA));
                            plain.setKeyText(QString());
                            return rendered(plain);
                        }())
                 .isValid());
}

void TestKeyboardBtn::highlightOutlinesTheKey()
{
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    key.setKeyInfo(KeyInfo(kA));
    key.setKeySize(2, 1);
    // Taken before the highlight is switched on, as the reference for the inner part compared at
    // the end.
    const QImage plain = rendered(key);
    key.setHighlight(true);
    const QImage outlined = rendered(key);

    const QColor amber(254, 187, 36);
    // The middle of each side; on this 80 x 40 key the points (40, 0), (40, 39), (0, 20) and (79,
    // 20). The corners are left out.
    for (const QPoint &edge : {QPoint(key.width() / 2, 0), QPoint(key.width() / 2, key.height() - 1),
                               QPoint(0, key.height() / 2), QPoint(key.width() - 1, key.height() / 2)})
        QVERIFY2(near(outlined.pixelColor(edge), amber),
                 qPrintable(QStringLiteral("%1,%2").arg(edge.x()).arg(edge.y())));
    // Only the edge changes: the label and the face stay as they were.
    QCOMPARE(outlined.copy(inside(key.size())), plain.copy(inside(key.size())));
}

void TestKeyboardBtn::badgeColours_data()
{
    QTest::addColumn<int>("bindType");
    QTest::addColumn<QColor>("fill");
    // Chooses which of isDark and isLight searches for the text. No fill in the table passes the
    // test used for its own row, so the badge itself is not taken for text.
    QTest::addColumn<bool>("darkText");
    // White on the dark ones, black on the light ones.
    QTest::newRow("DKS") << int(BindDKS) << QColor(28, 136, 27) << false;
    QTest::newRow("MPT") << int(BindMPT) << QColor(0, 122, 204) << false;
    QTest::newRow("MT") << int(BindMT) << QColor(247, 104, 50) << false;
    QTest::newRow("TGL") << int(BindTGL) << QColor(170, 115, 237) << false;
    QTest::newRow("END") << int(BindEND) << QColor(25, 25, 25) << false;
    QTest::newRow("MACRO") << int(BindMACRO) << QColor(226, 161, 2) << true;
    QTest::newRow("SOCD") << int(BindSOCD) << QColor(122, 193, 255) << true;
    QTest::newRow("RS") << int(BindRS) << QColor(150, 214, 147) << true;
}

// The badge in the middle of the key in its type's colour, its text
// readable on it, on both key pages.
void TestKeyboardBtn::badgeColours()
{
    QFETCH(int, bindType);
    QFETCH(QColor, fill);
    QFETCH(bool, darkText);
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    KeyInfo info(kA);
    info.bindType = bindType;
    key.setKeyInfo(info);
    for (int page : {2, 3}) {
        setKeyConfigPage(page);
        const QImage image = rendered(key);
        const QPoint centre(key.width() / 2, key.height() / 2);
        // Eight below the centre is row 28, just inside the badge's last row 29, and fourteen to
        // the left is column 6, just inside its first column 5. With row 33 below, which must
        // differ, the three points pin down the badge's extent.
        QCOMPARE(image.pixelColor(centre + QPoint(0, 8)), fill);
        QCOMPARE(image.pixelColor(centre + QPoint(-14, 0)), fill);
        QVERIFY(image.pixelColor(centre + QPoint(0, 13)) != fill);
        // The badge less one pixel on each side, so the light face around it cannot be mistaken
        // for light text.
        const QRect text = pixelsWhere(image.copy(QRect(centre - QPoint(14, 9), QSize(28, 18))),
                                       darkText ? isDark : isLight);
        QVERIFY2(text.width() >= 8, "no readable text on the badge");
    }
}

// While a calibration runs: the reading on top in green, the depth at the
// bottom in blue, the label between them, none touching another.
void TestKeyboardBtn::calibrationFiguresAboveAndBelowTheLabel()
{
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    key.setKeyInfo(KeyInfo(kA));
    setKeyConfigPage(1);
    setPerformancePage(2);
    setAdjustingState(true);
    // The first value is the depth at the bottom, the second the reading on top; the change to
    // 3000 further down touches the first alone.
    key.setAdjustingData(2000, 3123);
    const QImage image = rendered(key);

    const QRect reading = pixelsWhere(image, [](const QColor &c) { return near(c, QColor(0, 139, 0), 40); });
    const QRect depth = pixelsWhere(image, [](const QColor &c) { return near(c, QColor(32, 159, 223), 40); });
    // The border is cut off before the search, as its dark pixels would widen the box. The result
    // is then moved back by (4, 4) into the key's coordinates, so its rows compare with the other
    // two.
    const QRect label =
        pixelsWhere(image.copy(inside(key.size())), isDark).translated(inside(key.size()).topLeft());
    QVERIFY(reading.isValid() && depth.isValid() && label.isValid());
    QVERIFY2(reading.bottom() < label.top() && label.bottom() < depth.top(),
             qPrintable(QStringLiteral("reading rows %1-%2, label %3-%4, depth %5-%6")
                            .arg(reading.top())
                            .arg(reading.bottom())
                            .arg(label.top())
                            .arg(label.bottom())
                            .arg(depth.top())
                            .arg(depth.bottom())));
    // Together with the next line this keeps both figures off the outermost pixel rows.
    QVERIFY(depth.bottom() < key.height() - 1);
    QVERIFY(reading.top() > 0);

    // Another depth changes the bottom figure, not the reading.
    key.setAdjustingData(3000, 3123);
    const QImage deeper = rendered(key);
    // Uses the rows found in the first picture, so both copies cover the same strip and differ by
    // the figure alone.
    QVERIFY(deeper.copy(0, depth.top(), key.width(), depth.height())
            != image.copy(0, depth.top(), key.width(), depth.height()));
    QCOMPARE(deeper.copy(0, 0, key.width(), reading.bottom() + 1),
             image.copy(0, 0, key.width(), reading.bottom() + 1));
}

// A key with rapid trigger: its travel on top, the press (red) and release
// (green) distances side by side below the label, at a readable size.
void TestKeyboardBtn::rapidTriggerFiguresBelowTheLabel()
{
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    key.setKeyInfo(KeyInfo(kA));
    key.setKeyTouchDis(0.5);
    key.setQuickTouch(true);
    key.setQuickTouchDis(0.15, 0.3);
    setKeyConfigPage(1);
    // Sub-page 0 is used here; on sub-page 2 without a calibration these figures would not be
    // drawn.
    setPerformancePage(0);
    const QImage image = rendered(key);

    const QRect press =
        pixelsWhere(image, [](const QColor &c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; });
    const QRect release = pixelsWhere(image, [](const QColor &c) { return near(c, QColor(0, 139, 0), 40); });
    // The travel on top is dark like the label, so the box spans both, and its bottom is the lower
    // of the two.
    const QRect dark =
        pixelsWhere(image.copy(inside(key.size())), isDark).translated(inside(key.size()).topLeft());
    QVERIFY(press.isValid() && release.isValid() && dark.isValid());
    QVERIFY2(dark.bottom() < press.top() && dark.bottom() < release.top(),
             qPrintable(QStringLiteral("label and travel down to row %1, figures from %2")
                            .arg(dark.bottom())
                            .arg(qMin(press.top(), release.top()))));
    // The whole press figure ends before the release figure begins, so the two cannot run into
    // each other.
    QVERIFY(press.right() < release.left());

}

// Brightness decides, not a single channel: purple has a blue of 160 but still needs a light
// label, and yellow without any blue needs a dark one.
void TestKeyboardBtn::labelContrastsWithTheKeyColour_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("lightLabel");
    QTest::newRow("black") << QColor(0, 0, 0) << true;
    QTest::newRow("navy") << QColor(0, 0, 128) << true;
    QTest::newRow("purple") << QColor(90, 0, 160) << true;
    QTest::newRow("white") << QColor(255, 255, 255) << false;
    QTest::newRow("yellow") << QColor(255, 230, 0) << false;
    QTest::newRow("plain") << QColor(245, 247, 250) << false;
}

void TestKeyboardBtn::labelContrastsWithTheKeyColour()
{
    QFETCH(QColor, colour);
    QFETCH(bool, lightLabel);
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    key.setKeyInfo(KeyInfo(kA));
    key.setKeySize(2, 1);
    key.setBgColor(colour);
    setKeyConfigPage(0);
    // Cuts off the border, which could pass as dark or light pixels and make a missing label look
    // present.
    const QImage middle = rendered(key).copy(inside(key.size()));
    // None of the six faces passes the test used for it, so what matches belongs to the label.
    const QRect label = pixelsWhere(middle, lightLabel ? isLight : isDark);
    QVERIFY2(label.width() >= 5 && label.height() >= 5, "the label does not stand out");
}

// A key the keyboard's colour map leaves out shows as a plain key, not as a
// dark one.
void TestKeyboardBtn::keyWithoutColourShowsThePlainFace()
{
    SignalObject hub;
    KeyboardBtn plain(nullptr, &hub);
    KeyboardBtn unnamed(nullptr, &hub);
    for (KeyboardBtn *k : {&plain, &unnamed})
        k->setKeyInfo(KeyInfo(kA));
    // A default QColor is invalid, yet its channels read as 0, so a key that painted it without
    // asking isValid() would turn black.
    unnamed.setBgColor(QColor());
    setKeyConfigPage(0);
    QCOMPARE(rendered(unnamed), rendered(plain));
}

TANDRY_TEST_MAIN(TestKeyboardBtn)
#include "tst_keyboardbtn.moc"
