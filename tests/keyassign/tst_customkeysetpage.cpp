/*
 * Checks the page that wraps a KeyChooseWgt picker and passes its picks, and whole preset tables,
 * on to a SignalObject. For each test and data row, init() builds a new hub and page, finds the
 * picker inside the page and connects two recorders: one for single picked keys, one for resets
 * with their id and table. A test then clicks, drags or calls the reset slot and compares the
 * recorders with what it expects. Both recorders are checked where it matters, since a pick must
 * not look like a reset, nor a reset like a pick.
 */
#include "CustomKeySetPageWgt.h"
#include "KeyChooseWgt.h"
#include "KeyType.h"
#include "PickerTestKit.h"
#include "ResetEachCase.h"
#include "SignalObject.h"
#include "TestWaits.h"

#include <QMimeData>

#include <memory>

using Table = QMap<KeyType, KeyType>;

class TestCustomKeySetPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsOnlyTheFullPickerCentred();
    void everyPickedKeyReachesTheView_data();
    void everyPickedKeyReachesTheView();
    void dragPassesThePageBy_data();
    void dragPassesThePageBy();
    void defaultMapIsLayerOnePreset();
    void resetSendsOnlyThePresetItKnows_data();
    void resetSendsOnlyThePresetItKnows();
    void pickerFollowsLanguageChange();

private:
    // Declared before the page, so that the page is destroyed first even if cleanup() has not run.
    std::unique_ptr<SignalObject> m_hub;
    std::unique_ptr<CustomKeySetPageWgt> m_page;
    // Owned by the page. It is only good between init() and cleanup(), and init() looks it up
    // again for each new page.
    KeyChooseWgt *m_picker = nullptr;
    // The picked types in the order they reach the hub; type 0 is a real key (Esc), so an empty
    // list and a list holding 0 differ.
    QList<int> m_modified;
    QList<QPair<int, Table>> m_resets;
};

void TestCustomKeySetPage::initTestCase()
{
    initKeyNameMap();
    // Fixed here so that the drag rows do not depend on the desktop's own setting.
    QApplication::setStartDragDistance(kDragDistance);
}

void TestCustomKeySetPage::init()
{
    m_hub = std::make_unique<SignalObject>();
    m_page = std::make_unique<CustomKeySetPageWgt>(nullptr, m_hub.get());
    m_picker = m_page->findChild<KeyChooseWgt *>();
    QVERIFY(m_picker);
    // The test object lives through the whole run, so records of the previous test would otherwise
    // still be here.
    m_modified.clear();
    m_resets.clear();
    // Plain receivers: KeyType and the table are no registered meta-types.
    connect(m_hub.get(), &SignalObject::sigModifyKeyType, this, [this](KeyType t) { m_modified << t; });
    connect(m_hub.get(), &SignalObject::sigResetCustomKeyType, this, [this](int id, const Table &table) {
        m_resets.append({id, table});
    });
    // Larger than the picker in both directions, which the centring test relies on.
    m_page->resize(1300, 520);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), kWaitMs));
}

void TestCustomKeySetPage::cleanup()
{
    // The page was built with a pointer to the hub, so it has to go first.
    m_page.reset();
    m_hub.reset();
    dropDeleted();
}

void TestCustomKeySetPage::showsOnlyTheFullPickerCentred()
{
    QCOMPARE(m_page->findChildren<KeyChooseWgt *>().size(), 1);
    QCOMPARE(m_picker->parentWidget(), m_page.get());
    // Relies on the page enumerators being consecutive from BasicPage to ControlPage.
    for (int page = KeyChooseWgt::BasicPage; page <= KeyChooseWgt::ControlPage; ++page)
        QVERIFY(m_picker->menuButton(KeyChooseWgt::Page(page))->isVisible());

    const QRect area = m_page->rect();
    const QRect shown = m_picker->geometry();
    QVERIFY(area.contains(shown));
    // Without free space on both axes the centre checks would prove nothing, as a picker that
    // fills the page is centred anyway.
    QVERIFY(shown.width() < area.width() && shown.height() < area.height());
    // One pixel is allowed because an odd remainder cannot be split evenly. With a picker 1001
    // wide, say, 299 pixels are left of 1300: 149 on one side and 150 on the other.
    QVERIFY(qAbs(shown.center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(shown.center().y() - area.center().y()) <= 1);

    // Margin 0: a page no larger than the picker leaves it whole.
    m_page->resize(m_picker->sizeHint());
    // Lets the layout settle at the new size before the geometry is read.
    QCoreApplication::processEvents();
    QCOMPARE(m_picker->geometry(), QRect(QPoint(0, 0), m_picker->sizeHint()));
}

void TestCustomKeySetPage::everyPickedKeyReachesTheView_data()
{
    // The label finds the button and the type is the number that must arrive. A line break in a
    // label is part of it and has to match.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("type");
    QTest::newRow("basic") << int(KeyChooseWgt::BasicPage) << "A" << 51;
    QTest::newRow("basic Fn1") << int(KeyChooseWgt::BasicPage) << "Fn1" << 137;
    QTest::newRow("extended") << int(KeyChooseWgt::ExtendPage) << "Fn3" << 139;
    QTest::newRow("lighting") << int(KeyChooseWgt::LightPage) << "RGB\nON/OFF" << 141;
    QTest::newRow("control") << int(KeyChooseWgt::ControlPage) << "LockWin" << 149;
}

// Each key on the tab reaches the hub once, in order, as the picker reports
// it; the named key carries the KeyType the user expects.
void TestCustomKeySetPage::everyPickedKeyReachesTheView()
{
    QFETCH(int, page);
    QFETCH(QString, label);
    QFETCH(int, type);
    QList<int> reported;
    // Records the picker's own signal next to the hub's, so the two can be compared without
    // listing the type of each key on the tab.
    connect(m_picker, &KeyChooseWgt::sigKeyClicked, this, [&](KeyType t) { reported << t; });

    QTest::mouseClick(m_picker->menuButton(KeyChooseWgt::Page(page)), Qt::LeftButton);
    // Changing the tab must not count as a pick.
    QVERIFY(m_modified.isEmpty());
    const QList<QAbstractButton *> keys = m_picker->keyGroup(KeyChooseWgt::Page(page))->buttons();
    QVERIFY(!keys.isEmpty());
    for (QAbstractButton *b : keys)
        QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(reported.size(), keys.size());
    // Comparing whole lists catches a lost, doubled or reordered key; the size check before it
    // makes sure that the picker reported each click.
    QCOMPARE(m_modified, reported);

    // Emptied so that the named key's click stands alone in the list.
    m_modified.clear();
    QToolButton *named = keyButton(*m_picker, KeyChooseWgt::Page(page), label);
    QVERIFY(named);
    QTest::mouseClick(named, Qt::LeftButton);
    QCOMPARE(m_modified, QList<int>{type});
    QVERIFY(m_resets.isEmpty());
}

void TestCustomKeySetPage::dragPassesThePageBy_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("drags");
    QTest::newRow("click") << QPoint(0, 0) << false;
    QTest::newRow("jitter") << QPoint(2, -1) << false;
    // Exactly the set distance: reaching it is enough to start a drag, it need not be passed.
    QTest::newRow("drag") << QPoint(kDragDistance, 0) << true;
    // Goes left and down, so a negative offset has to count as movement too.
    QTest::newRow("long drag") << QPoint(-40, 60) << true;
}

// A drag is the drop target's business: it must not also remap the key that
// waits for a pick. A press that barely moves is still a pick.
void TestCustomKeySetPage::dragPassesThePageBy()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, drags);
    QWidget *w = keyButton(*m_picker, KeyChooseWgt::BasicPage, QStringLiteral("Num+"));
    QVERIFY(w);
    const QPoint start(18, 30);
    press(w, start);
    move(w, start + offset);
    // A null result means that the move started no drag.
    QDrag *drag = lastDrag(*m_picker);
    QCOMPARE(drag != nullptr, drags);
    if (drag) {
        QVERIFY(drag->mimeData()->hasFormat(QString::fromLatin1(KeyChooseWgt::DragFormat)));
        // The drag carries the key as its label text, which getKeyType() turns back into the
        // number: "Num+" gives 102.
        QCOMPARE(getKeyType(drag->mimeData()->text()), 102);
    }
    release(w, start + offset);
    QCOMPARE(m_modified, drags ? QList<int>() : QList<int>{102});
}

// The Fn layer 1 default, written by label so that a wrong number shows.
void TestCustomKeySetPage::defaultMapIsLayerOnePreset()
{
    // The left label is the key pressed, the right one the key it acts as on this layer.
    const QList<QPair<QString, QString>> labels{
        {"Esc", "Reset"},     {"F1", "Media"},        {"F2", "Vol-"},         {"F3", "Vol+"},
        {"F4", "Mute"},       {"F5", "\u25C4\u25C4"}, {"F6", "\u25BA\u25BA"}, {"F7", "Play"},
        {"F8", "Stop"},       {"F9", "Email"},        {"F10", "3W"},          {"F11", "File"},
        {"F12", "Calc"},      {"Home", "End"},        {"PgUp", "Dir"},        {"\\", "RGB\nM+"},
        {"Del", "Ins"},       {",", "Print"},         {".", "Scroll"},        {"/", "Pause"},
        {"\u2191", "Light+"}, {"L-Win", "LockWin"},   {"\u2190", "Spd-"},     {"\u2193", "Light-"},
        {"\u2192", "Spd+"}};
    Table expected;
    for (const auto &pair : labels) {
        const int own = getKeyType(pair.first);
        const int assigned = getKeyType(pair.second);
        // Esc itself has type 0, so 0 is accepted for that label only. From another label a 0
        // would overwrite the Esc entry in the table.
        QVERIFY2(own != 0 || pair.first == "Esc", qPrintable(pair.first));
        QVERIFY2(assigned != 0, qPrintable(pair.second));
        expected.insert(KeyType(own), KeyType(assigned));
    }
    // The map keeps one entry per key, so a left label listed twice, or two that give the same
    // type, would leave fewer than the 25 pairs.
    QCOMPARE(expected.size(), 25);
    QCOMPARE(CustomKeySetPageWgt::defaultPresetMap(), expected);

    m_page->onBtnTypeClicked(0);
    QCOMPARE(m_resets.size(), 1);
    QCOMPARE(m_resets.at(0).second, expected);
}

void TestCustomKeySetPage::resetSendsOnlyThePresetItKnows_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("sent");
    QTest::newRow("default") << 0 << true;
    QTest::newRow("preset without contents") << 1 << false;
    QTest::newRow("last preset id") << CustomKeySetPageWgt::kPresetCount - 1 << false;
    // The first id past the end; the row before it is the last one inside, so both sides of the
    // upper limit are tried.
    QTest::newRow("past the presets") << CustomKeySetPageWgt::kPresetCount << false;
    QTest::newRow("negative") << -1 << false;
}

// Preset 0 goes out whole on every reset (a second reset sends it again);
// an id without a table sends nothing, since an empty table would wipe the
// shown layer back to the keys' own types.
void TestCustomKeySetPage::resetSendsOnlyThePresetItKnows()
{
    QFETCH(int, id);
    QFETCH(bool, sent);
    m_page->onBtnTypeClicked(id);
    m_page->onBtnTypeClicked(id);
    if (!sent) {
        // Neither of the two calls may get through, not even with an empty table.
        QVERIFY(m_resets.isEmpty());
        return;
    }
    QCOMPARE(m_resets.size(), 2);
    for (const auto &reset : m_resets) {
        // The id goes out along with the table, so the receiver can tell which preset was asked
        // for.
        QCOMPARE(reset.first, id);
        QCOMPARE(reset.second, CustomKeySetPageWgt::defaultPresetMap());
    }
    // A reset travels as one table and must not also arrive as single picks.
    QVERIFY(m_modified.isEmpty());
}

// The page has no texts of its own; its picker retranslates inside it.
void TestCustomKeySetPage::pickerFollowsLanguageChange()
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QCoreApplication::processEvents(); // posted to the top-level page
    // The first and the last tab are looked at, one at each end of the page enumerators.
    QCOMPARE(m_picker->menuButton(KeyChooseWgt::BasicPage)->text(), QStringLiteral("EN 基本字符"));
    QCOMPARE(m_picker->menuButton(KeyChooseWgt::ControlPage)->text(), QStringLiteral("EN 键盘控制"));
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    QCOMPARE(m_picker->menuButton(KeyChooseWgt::BasicPage)->text(), QStringLiteral("基本字符"));

    // Picks still go out after the change.
    QTest::mouseClick(keyButton(*m_picker, KeyChooseWgt::BasicPage, QStringLiteral("Esc")), Qt::LeftButton);
    // Esc is type 0, so the list must hold one 0; an empty list would mean that the pick was lost.
    QCOMPARE(m_modified, QList<int>{0});
}

TANDRY_TEST_MAIN(TestCustomKeySetPage)
#include "tst_customkeysetpage.moc"
