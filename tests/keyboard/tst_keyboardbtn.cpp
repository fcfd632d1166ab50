#include "KeyType.h"
#include "KeyboardTestKit.h"
#include "ResetEachCase.h"
#include "TestKeyIds.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

namespace {

const QColor kMtBadge(247, 104, 50);

// A pixel inside the lower left of the 30 x 20 badge, clear of its text.
QColor badgePixel(KeyboardBtn &key)
{
    const QImage image = key.grab().toImage();
    return image.pixelColor(key.width() / 2 - 13, key.height() / 2 + 7);
}

// The strip at the top of the key, where the travel figures go.
QImage figureStrip(KeyboardBtn &key) { return key.grab().toImage().copy(0, 0, key.width(), 14); }

struct DropResult {
    bool accepted = false;
    QList<QPair<int, int>> remaps;
    int fnColourRequests = 0;
};

DropResult dropOn(KeyboardBtn &key, SignalObject &hub, const QMimeData &data)
{
    DropResult result;
    QObject listening;
    QObject::connect(&key, &KeyboardBtn::sigUpateLayoutNewKey, &listening, [&](int first, int type) {
        result.remaps.append({first, type});
    });
    QObject::connect(&hub, &SignalObject::sigShowFnKeyColor, &listening, [&] { ++result.fnColourRequests; });
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&key, &enter);
    result.accepted = enter.isAccepted();
    QDropEvent dropped(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&key, &dropped);
    return result;
}

QMimeData *pickerDrag(const QString &label)
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("widget/text"), QByteArray());
    data->setText(label);
    return data;
}

class PaintCounter : public QObject
{
public:
    PaintCounter(QWidget *widget, int &count)
        : m_count(count)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_count += event->type() == QEvent::Paint ? 1 : 0;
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
    void initTestCase() { initKeyNameMap(); }
    void cleanup() { QToolTip::hideText(); }

    void badgeReplacesLabelOnKeyPages_data();
    void badgeReplacesLabelOnKeyPages();
    void travelFiguresByPage_data();
    void travelFiguresByPage();
    void liveSamplesRepaintOnlyChangedKeys();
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
};

void TestKeyboardBtn::badgeReplacesLabelOnKeyPages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<bool>("badge");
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
    setKeyConfigPage(page);

    QCOMPARE(badgePixel(key) == kMtBadge, badge);
}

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
    for (KeyboardBtn *k : {&plain, &key})
        k->setKeyInfo(KeyInfo(kA));
    if (ownTravel)
        key.setKeyTouchDis(0.8);
    key.setQuickTouch(rapidTrigger);
    key.setQuickTouchDis(0.2, 0.4);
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
    key.setAdjustingData(1234, 56);
    key.show();
    QVERIFY(QTest::qWaitForWindowExposed(&key));
    int paints = 0;
    PaintCounter counter(&key, paints);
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

    QCOMPARE(paintsAfter([&] { key.setAdjustingData(1234, 56); }), 1);
    QCOMPARE(figureStrip(key), [] {
        SignalObject otherHub;
        KeyboardBtn fresh(nullptr, &otherHub);
        fresh.setKeyInfo(KeyInfo(kA));
        fresh.setAdjustingData(1234, 56);
        return figureStrip(fresh);
    }());
    QCOMPARE(paintsAfter([&] { key.setAdjustingData(1234, 56); }), 0);
    QCOMPARE(paintsAfter([&] { key.setAdjustingData(1300, 56); }), 1);
    QCOMPARE(paintsAfter([&] { key.setBgColor(key.bgColor()); }), 0);
    QCOMPARE(paintsAfter([&] { key.setBgColor(Qt::red); }), 1);
}

void TestKeyboardBtn::ownTravelComparesMicrometres_data()
{
    QTest::addColumn<double>("global");
    QTest::addColumn<double>("travel");
    QTest::addColumn<bool>("own");
    QTest::newRow("the global travel") << 1.5 << 1.5 << false;
    QTest::newRow("another travel") << 1.5 << 1.2 << true;
    QTest::newRow("global in single precision") << 1.2 << double(1.2f) << false;
    QTest::newRow("one micrometre apart") << 1.2 << 1.201 << true;
}

void TestKeyboardBtn::ownTravelComparesMicrometres()
{
    QFETCH(double, global);
    QFETCH(double, travel);
    QFETCH(bool, own);
    setGlobalTouchDis(global);
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    key.setQuickTouch(true);
    key.setKeyTouchDis(travel);
    QCOMPARE(key.getKeyInfo().keyTouchDis, travel);
    QCOMPARE(key.getKeyInfo().isTouchDisSet, own);

    key.resetKeyTouchDis();
    const KeyInfo reset = key.getKeyInfo();
    QCOMPARE(reset.keyTouchDis, global);
    QVERIFY(!reset.isTouchDisSet);
    QVERIFY(!reset.isQuickTouch);
}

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
    key.show();
    key.setKeyOptional(optional);
    key.setKeyChecked(before);
    key.setQuickTouch(rapidTrigger);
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
    QStringList heard;
    connect(&hub, &SignalObject::sigHasKeyCheck, this,
            [&](int r) { heard << QStringLiteral("check %1").arg(r); });
    connect(&hub, &SignalObject::sigHasKeyCancelCheck, this,
            [&](int r) { heard << QStringLiteral("cancel %1").arg(r); });
    connect(&hub, &SignalObject::sigUpdateSignalSliderValue, this,
            [&](double mm) { heard << QStringLiteral("travel %1").arg(mm); });
    connect(&hub, &SignalObject::sigUpdateQuickSliderValue, this,
            [&](double p, double u) { heard << QStringLiteral("rapid %1 %2").arg(p).arg(u); });

    QTest::mouseClick(&key, Qt::LeftButton);
    QVERIFY(!key.isKeyChecked());
    QVERIFY(heard.isEmpty());

    key.setKeyOptional(true);
    QTest::mouseClick(&key, Qt::LeftButton);
    QVERIFY(key.isKeyChecked());
    QTest::mouseClick(&key, Qt::LeftButton);
    QVERIFY(!key.isKeyChecked());
    QCOMPARE(heard, QStringList({QStringLiteral("check 1"), QStringLiteral("travel 0.7"),
                                 QStringLiteral("rapid 0.25 0.4"), QStringLiteral("cancel 1")}));

    // A key of a hidden view never counts as checked.
    QTest::mouseClick(&key, Qt::LeftButton);
    key.hide();
    QVERIFY(!key.isKeyChecked());
}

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

    QCOMPARE(key.getKeyText(), waits ? QString() : QStringLiteral("A"));
    QCOMPARE(QToolTip::isVisible() && QToolTip::text() == QStringLiteral("开始绑定"), waits);
    key.resetKeyText();
    QCOMPARE(key.getKeyText(), QStringLiteral("A"));
}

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
    g_currentLayer = layer;
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    KeyInfo info(kA);
    info.bindType = bound ? BindEND : BindNone;
    key.setKeyInfo(info);
    std::unique_ptr<QMimeData> data(pickerDrag(text));

    const DropResult result = dropOn(key, hub, *data);

    QVERIFY(result.accepted);
    const bool taken = assigned != -2;
    QCOMPARE(key.keyType(), taken ? assigned : kA);
    QCOMPARE(key.getKeyText(), taken ? text : QStringLiteral("A"));
    QCOMPARE(key.getKeyInfo().keyName, key.getKeyText());
    QCOMPARE(key.firstType(), kA);
    const QList<QPair<int, int>> remaps =
        taken ? QList<QPair<int, int>>{{kA, assigned}} : QList<QPair<int, int>>();
    QCOMPARE(result.remaps, remaps);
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
    noText->removeFormat(QStringLiteral("text/plain"));
    dropOn(key, hub, *noText);
    QCOMPARE(key.keyType(), kA);
}

void TestKeyboardBtn::recordOperations()
{
    SignalObject hub;
    KeyboardBtn key(nullptr, &hub);
    QCOMPARE(key.size(), QSize(40, 40));
    QCOMPARE(key.getKeyText(), QStringLiteral("F1"));

    KeyInfo info(kA);
    info.keyColor = Qt::red;
    info.bindType = BindMT;
    info.mtInfo = {kA, 30, 31, 350};
    key.setKeyInfo(info);
    QCOMPARE(key.bgColor(), QColor(Qt::red));
    key.setBgColor(Qt::blue);
    QCOMPARE(key.getKeyInfo().keyColor, QColor(Qt::blue));

    key.clearBindInfo();
    const KeyInfo cleared = key.getKeyInfo();
    QCOMPARE(cleared.bindType, int(BindNone));
    QCOMPARE(cleared.mtInfo.pressType, -1);
    QCOMPARE(cleared.mtInfo.clickType, -1);
    QCOMPARE(cleared.mtInfo.delay, 200);

    key.updateLayoutKeyType(104);
    QCOMPARE(key.getKeyText(), QString());
    key.updateLayoutKeyType(KeyNone);
    QCOMPARE(key.getKeyText(), QStringLiteral("△"));
    key.resetKeyType();
    QCOMPARE(key.keyType(), kA);
    QCOMPARE(key.getKeyText(), QStringLiteral("A"));

    key.setKeySize(7.05, 1);
    QCOMPARE(key.size(), QSize(282, 40));
    key.setKeySize(2.15, 0.6);
    QCOMPARE(key.size(), QSize(86, 24));
}

TANDRY_TEST_MAIN(TestKeyboardBtn)
#include "tst_keyboardbtn.moc"
