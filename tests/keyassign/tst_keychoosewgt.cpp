/*
 * Drives a KeyChooseWgt through simulated mouse input and checks what the user gets: the keys on
 * its four pages, their sizes and positions, the tabs, retranslation, clicks and drags. Tables at
 * the top hold the expected labels and KeyTypes, and the data functions feed them to the tests
 * that run row by row. Each test function, and each data row of one, gets a new picker that is
 * already on screen, with its sigKeyClicked signal collected in m_clicked. Tests that look at
 * another page first click its tab, then find keys by label or by button id. The drag tests send
 * press, move and release separately, so they can look at the QDrag between the steps.
 */
#include "KeyChooseWgt.h"
#include "KeyDragBtn.h"
#include "KeyType.h"
#include "PickerTestKit.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QButtonGroup>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// One expected key. Its button id is not stored, because it is the key's position in the list;
// type is the KeyType a click must report, which can differ from that position.
struct Key {
    QString label;
    int type;
};
using Sizes = QMap<QString, QSize>;
using Gaps = QMap<QString, int>;

// Gives the nested braces in the tables below a QList<Key> to convert to, so each row can be
// written as a plain {label, type} pair.
QList<Key> keys(std::initializer_list<Key> list) { return QList<Key>(list); }

// The picker's pages as the user should see them, in button-id order.
QList<Key> basicKeys()
{
    // Types match positions up to R-Alt (80), then part in places. Fn1 at id 81 has type 137, Num+
    // at id 94 has 102, and Num4 after it at id 95 has 94. A key inserted in the middle moves the
    // id of every key behind it, so the entry order matters as much as the numbers.
    return keys({{"Esc", 0},     {"F1", 1},        {"F2", 2},     {"F3", 3},       {"F4", 4},
                 {"F5", 5},      {"F6", 6},        {"F7", 7},     {"F8", 8},       {"F9", 9},
                 {"F10", 10},    {"F11", 11},      {"F12", 12},   {"Print", 13},   {"Scroll", 14},
                 {"Pause", 15},  {"`~", 16},       {"1", 17},     {"2", 18},       {"3", 19},
                 {"4", 20},      {"5", 21},        {"6", 22},     {"7", 23},       {"8", 24},
                 {"9", 25},      {"0", 26},        {"-_", 27},    {"=+", 28},      {"Backspace", 29},
                 {"Ins", 30},    {"Home", 31},     {"PgUp", 32},  {"Tab", 33},     {"Q", 34},
                 {"W", 35},      {"E", 36},        {"R", 37},     {"T", 38},       {"Y", 39},
                 {"U", 40},      {"I", 41},        {"O", 42},     {"P", 43},       {"[", 44},
                 {"]", 45},      {"\\", 46},       {"Del", 47},   {"End", 48},     {"PgDn", 49},
                 {"Caps", 50},   {"A", 51},        {"S", 52},     {"D", 53},       {"F", 54},
                 {"G", 55},      {"H", 56},        {"J", 57},     {"K", 58},       {"L", 59},
                 {";", 60},      {"'", 61},        {"Enter", 62}, {"L-Shift", 63}, {"Z", 64},
                 {"X", 65},      {"C", 66},        {"V", 67},     {"B", 68},       {"N", 69},
                 {"M", 70},      {",", 71},        {".", 72},     {"/", 73},       {"R-Shift", 74},
                 {"\u2191", 75}, {"L-Ctrl", 76},   {"L-Win", 77}, {"L-Alt", 78},   {"SpaceBar", 79},
                 {"R-Alt", 80},  {"Fn1", 137},     {"Menu", 82},  {"R-Ctrl", 83},  {"\u2190", 84},
                 {"\u2193", 85}, {"\u2192", 86},   {"Num", 87},   {"Num/", 88},    {"Num*", 89},
                 {"Num-", 90},   {"Num7", 91},     {"Num8", 92},  {"Num9", 93},    {"Num+", 102},
                 {"Num4", 94},   {"Num5", 95},     {"Num6", 96},  {"Num1", 97},    {"Num2", 98},
                 {"Num3", 99},   {"R-Enter", 103}, {"Num0", 100}, {"Num.", 101}});
}

QList<Key> extendKeys()
{
    // 27 keys, which the row test lays out as three rows of nine. Fn1 has the same type, 137, as
    // on the basic page.
    return keys({{"APP", 112},        {"\u25BA\u25BA", 113}, {"\u25C4\u25C4", 114}, {"Play", 115},
                 {"Stop", 116},       {"Mute", 117},         {"Vol+", 118},         {"Vol-", 119},
                 {"SCLight+", 120},   {"SCLight-", 121},     {"Media", 122},        {"Email", 123},
                 {"Calc", 124},       {"File", 125},         {"Search", 126},       {"3W", 127},
                 {"Back", 128},       {"Forward", 129},      {"Fn1", 137},          {"Fn2", 138},
                 {"Fn3", 139},        {"F13", 155},          {"R-Win", 156},        {"Contral", 157},
                 {"MAC Search", 158}, {"Siri", 159},         {"Scrshot", 160}});
}

// clang-format off
QList<Key> lightKeys()
{
    // "RGB\nM-" has the highest type, 168, but comes eighth (id 7), ahead of the LOGO keys 161 to
    // 167, because it ends the first row on screen. Sorting this list by type would break the id
    // check.
    return keys({{"RGB\nON/OFF", 141}, {"Dir", 142}, {"RGB\nM+", 143}, {"Light+", 144}, {"Light-", 145},
                 {"Spd+", 146}, {"Spd-", 147}, {"RGB\nM-", 168},
                 {"LOGO\nON", 161}, {"LOGO\nM+", 162}, {"LOGO\nM-", 163}, {"LOGO\nB+", 164},
                 {"LOGO\nB-", 165}, {"LOGO\nS+", 166}, {"LOGO\nS-", 167}});
}
// clang-format on

QList<Key> controlKeys()
{
    return keys({{"LockWin", 149}, {"WIN", 150}, {"MAC", 151}, {"RESET", 152}, {"ADJ", 153}});
}

} // namespace

// Lets QVariant hold the key lists, which addColumn and QFETCH need. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace and before the first use as a column.
// Sizes and Gaps need no such line, since Qt registers a QMap of known types by itself.
Q_DECLARE_METATYPE(QList<Key>)

class TestKeyChooseWgt : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these three by name: initTestCase once before all tests, init and cleanup
    // around each test function and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data is paired by name with the test it feeds, so the two must be renamed
    // together.
    void pagesHoldTheirKeys_data();
    void pagesHoldTheirKeys();
    void basicRowsKeepTheirGaps_data();
    void basicRowsKeepTheirGaps();
    void keypadBesideRowsTwoToSix();
    void otherPagesRows();
    void tabsShowTheirPages();
    void hideExtraPagesLeavesBasic();
    void helpIconAndRetranslation();
    void pressMovedLessThanDragDistanceIsClick_data();
    void pressMovedLessThanDragDistanceIsClick();
    void dragCarriesTheKey_data();
    void dragCarriesTheKey();
    void onlyAHeldLeftPressDrags();

private:
    // Owns the picker of the running test. It is null between cleanup and the next init.
    std::unique_ptr<KeyChooseWgt> m_picker;
    // KeyTypes reported by sigKeyClicked since init, in order of arrival; an empty list means that
    // no key has counted as clicked.
    QList<int> m_clicked;
};

void TestKeyChooseWgt::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    initKeyNameMap();
    // Fixes the distance for the whole run, so that the offsets in the drag tests mean the same on
    // every platform.
    QApplication::setStartDragDistance(kDragDistance);
}

void TestKeyChooseWgt::init()
{
    // A new picker each time keeps the chosen page, a pressed key or a leftover drag from reaching
    // the next test or row.
    m_picker = std::make_unique<KeyChooseWgt>();
    m_clicked.clear();
    connect(m_picker.get(), &KeyChooseWgt::sigKeyClicked, this, [this](KeyType t) { m_clicked << t; });
    m_picker->show();
    // Geometry and isVisible() mean little before the window is shown, so no test body starts
    // until it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_picker.get(), kWaitMs));
}

void TestKeyChooseWgt::cleanup()
{
    m_picker.reset();
    dropDeleted();
}

void TestKeyChooseWgt::pagesHoldTheirKeys_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<Key>>("expected");
    QTest::addColumn<QSize>("usual");
    QTest::addColumn<Sizes>("sized");
    QTest::addColumn<bool>("typed");

    // "sized" lists just the keys that differ from the usual size, looked up by label. Fn1 is 46
    // px wide here but 54 px on the extended page, which passes an empty map.
    QTest::newRow("basic") << int(KeyChooseWgt::BasicPage) << basicKeys() << QSize(36, 36)
                           << Sizes{{"Backspace", {79, 36}}, {"Tab", {57, 36}},       {"\\", {57, 36}},
                                    {"Caps", {68, 36}},      {"Enter", {90, 36}},     {"L-Shift", {90, 36}},
                                    {"R-Shift", {108, 36}},  {"SpaceBar", {262, 36}}, {"L-Ctrl", {46, 36}},
                                    {"L-Win", {46, 36}},     {"L-Alt", {46, 36}},     {"R-Alt", {46, 36}},
                                    {"Fn1", {46, 36}},       {"Menu", {46, 36}},      {"R-Ctrl", {46, 36}},
                                    {"Num+", {36, 77}},      {"R-Enter", {36, 77}},   {"Num0", {77, 36}}}
                           << false;
    QTest::newRow("extended") << int(KeyChooseWgt::ExtendPage) << extendKeys() << QSize(54, 36) << Sizes()
                              << true;
    QTest::newRow("lighting") << int(KeyChooseWgt::LightPage) << lightKeys() << QSize(45, 36) << Sizes()
                              << true;
    QTest::newRow("control") << int(KeyChooseWgt::ControlPage) << controlKeys() << QSize(61, 36) << Sizes()
                             << true;
}

// Labels, ids, sizes and the "Type" property per page; a click on each key
// reports its KeyType once.
void TestKeyChooseWgt::pagesHoldTheirKeys()
{
    QFETCH(int, page);
    QFETCH(QList<Key>, expected);
    QFETCH(QSize, usual);
    QFETCH(Sizes, sized);
    QFETCH(bool, typed);

    // Brings the page to the front before its keys are measured and clicked. For the basic page
    // this clicks the tab that is already current.
    QTest::mouseClick(m_picker->menuButton(KeyChooseWgt::Page(page)), Qt::LeftButton);
    QCOMPARE(m_picker->currentPage(), page);

    QButtonGroup *group = m_picker->keyGroup(KeyChooseWgt::Page(page));
    // Equal counts, together with a button found for each id from 0 up, prove that the group holds
    // exactly these keys and no extra one.
    QCOMPARE(group->buttons().size(), expected.size());
    QList<int> wanted;
    for (int id = 0; id < expected.size(); ++id) {
        const Key &key = expected.at(id);
        QAbstractButton *button = group->button(id);
        QVERIFY2(button, qPrintable(key.label));
        QCOMPARE(button->text(), key.label);
        QCOMPARE(button->objectName(), QStringLiteral("KeyChooseBtn"));
        QCOMPARE(button->size(), sized.value(key.label, usual));
        // On the basic page the property has to be absent, not merely zero; on the other three it
        // must equal the key's type.
        QCOMPARE(button->property("Type").isValid(), typed);
        if (typed)
            QCOMPARE(button->property("Type").toUInt(), uint(key.type));
        QTest::mouseClick(button, Qt::LeftButton);
        wanted << key.type;
    }
    // Compared as a whole after the loop, so a missing, doubled or misplaced report fails. For
    // example, the entry at index 94 of the basic page must be 102, for Num+.
    QCOMPARE(m_clicked, wanted);
}

void TestKeyChooseWgt::basicRowsKeepTheirGaps_data()
{
    // With the widths from the page test, the main block of each of the six rows comes to 624 to
    // 626 px. The function row gives 13 * 36 + 12 * 7 + 36 + 18 + 18 = 624, the digits 13 * 36 +
    // 79 + 13 * 6 = 625. Changing one width or gap therefore shifts that row's right edge against
    // the others.
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<int>("spacing");
    // Extra room after the named key, on top of the spacing.
    QTest::addColumn<Gaps>("gapAfter");

    QTest::newRow("function row") << QStringList{"Esc", "F1", "F2",  "F3",  "F4",  "F5",    "F6",     "F7",
                                                 "F8",  "F9", "F10", "F11", "F12", "Print", "Scroll", "Pause"}
                                  << 7 << Gaps{{"Esc", 36}, {"F4", 18}, {"F8", 18}, {"F12", 16}};
    QTest::newRow("digits") << QStringList{"`~", "1", "2",  "3",  "4",         "5",   "6",    "7",   "8",
                                           "9",  "0", "-_", "=+", "Backspace", "Ins", "Home", "PgUp"}
                            << 6 << Gaps{{"Backspace", 18}};
    QTest::newRow("top letters") << QStringList{"Tab", "Q", "W", "E", "R",  "T",   "Y",   "U",   "I",
                                                "O",   "P", "[", "]", "\\", "Del", "End", "PgDn"}
                                 << 6 << Gaps{{"\\", 18}};
    QTest::newRow("home row") << QStringList{"Caps", "A", "S", "D", "F", "G",    "H",
                                             "J",    "K", "L", ";", "'", "Enter"}
                              << 6 << Gaps();
    // The 61 px leave the column over the left arrow empty. The up arrow starts 624 + 6 + 61 = 691
    // px into its row, nearly above the down arrow at 626 + 6 + 18 + 36 + 6 = 692.
    QTest::newRow("shift row") << QStringList{"L-Shift", "Z", "X", "C", "V",       "B",     "N",
                                              "M",       ",", ".", "/", "R-Shift", "\u2191"}
                               << 6 << Gaps{{"R-Shift", 61}};
    QTest::newRow("bottom row") << QStringList{"L-Ctrl", "L-Win",  "L-Alt",  "SpaceBar", "R-Alt", "Fn1",
                                               "Menu",   "R-Ctrl", "\u2190", "\u2193",   "\u2192"}
                                << 6 << Gaps{{"R-Ctrl", 18}};
}

void TestKeyChooseWgt::basicRowsKeepTheirGaps()
{
    QFETCH(QStringList, row);
    QFETCH(int, spacing);
    QFETCH(Gaps, gapAfter);

    QToolButton *previous = nullptr;
    for (const QString &label : row) {
        QToolButton *key = keyButton(*m_picker, KeyChooseWgt::BasicPage, label);
        QVERIFY2(key, qPrintable(label));
        // The first key has no left neighbour to measure against. From then on each key is
        // compared with the one before it, which also ties the whole row to one height.
        if (previous) {
            QCOMPARE(key->y(), previous->y());
            const int space = key->x() - (previous->x() + previous->width());
            // A key without an entry in gapAfter counts as 0 extra. Esc to F1 must be 7 + 36 = 43
            // px, F1 to F2 just 7.
            QVERIFY2(space == spacing + gapAfter.value(previous->text()),
                     qPrintable(QStringLiteral("%1 to %2: %3").arg(previous->text(), label).arg(space)));
        }
        previous = key;
    }
}

// The function row stands 18 px further up; the keypad's rows line up with
// rows 2 to 6, its tall and wide keys spanning two cells.
void TestKeyChooseWgt::keypadBesideRowsTwoToSix()
{
    // Positions are relative to a key's parent widget, so the comparisons below hold only while
    // the main block and the keypad share the same parent.
    auto key = [this](const char *label) { return keyButton(*m_picker, KeyChooseWgt::BasicPage, label); };
    QCOMPARE(key("`~")->y() - (key("Esc")->y() + 36), 18 + 8); // a spacer row takes no spacing of its own
    QCOMPARE(key("Tab")->y() - key("`~")->y(), 36 + 8);
    QCOMPARE(key("Num")->y(), key("`~")->y());
    QCOMPARE(key("Num7")->y(), key("Tab")->y());
    QCOMPARE(key("Num1")->y(), key("L-Shift")->y());
    QCOMPARE(key("Num0")->y(), key("L-Ctrl")->y());
    QVERIFY(key("Num")->x() > key("PgUp")->x() + 36);
    QCOMPARE(key("Num/")->x() - key("Num")->x(), 36 + 8);
    QCOMPARE(key("Num+")->x(), key("Num-")->x());
    // Num+ covers two rows that are 44 px apart, a span of 36 + 8 + 36 = 80 px, while the key is
    // 77 px tall. Its top is therefore expected strictly between the two rows and not level with
    // Num9.
    QVERIFY(key("Num+")->y() > key("Num9")->y() && key("Num+")->y() < key("Num6")->y());
    QCOMPARE(key("Num.")->x(), key("Num3")->x());
    QCOMPARE(key("Num0")->x(), key("Num1")->x());
    // Centred on its 1100 px page.
    QWidget *page = key("Esc")->parentWidget();
    QCOMPARE(page->width(), 1100);
    const int left = key("Esc")->x();
    const int right = page->width() - (key("Num-")->x() + 36);
    // An odd number of spare pixels cannot be split evenly, so the two margins may differ by one.
    QVERIFY2(qAbs(left - right) <= 1, qPrintable(QStringLiteral("%1 | %2").arg(left).arg(right)));
}

void TestKeyChooseWgt::otherPagesRows()
{
    // One page with its labels row by row, each row from left to right.
    struct Case {
        KeyChooseWgt::Page page;
        QList<QStringList> rows;
    };
    const Case cases[] = {
        {KeyChooseWgt::ExtendPage,
         {{"APP", "\u25BA\u25BA", "\u25C4\u25C4", "Play", "Stop", "Mute", "Vol+", "Vol-", "SCLight+"},
          {"SCLight-", "Media", "Email", "Calc", "File", "Search", "3W", "Back", "Forward"},
          {"Fn1", "Fn2", "Fn3", "F13", "R-Win", "Contral", "MAC Search", "Siri", "Scrshot"}}},
        {KeyChooseWgt::LightPage,
         {{"RGB\nON/OFF", "Dir", "RGB\nM+", "Light+", "Light-", "Spd+", "Spd-", "RGB\nM-"},
          {"LOGO\nON", "LOGO\nM+", "LOGO\nM-", "LOGO\nB+", "LOGO\nB-", "LOGO\nS+", "LOGO\nS-"}}},
        {KeyChooseWgt::ControlPage, {{"LockWin"}, {"WIN", "MAC", "RESET", "ADJ"}}},
    };
    for (const Case &c : cases) {
        QTest::mouseClick(m_picker->menuButton(c.page), Qt::LeftButton);
        // Below any real position, so the first row passes even at y = 0; after that each row must
        // start lower than the one before.
        int lastY = -1;
        for (const QStringList &row : c.rows) {
            QToolButton *first = keyButton(*m_picker, c.page, row.first());
            QVERIFY2(first->y() > lastY, qPrintable(row.first()));
            lastY = first->y();
            for (int i = 1; i < row.size(); ++i) {
                QToolButton *left = keyButton(*m_picker, c.page, row.at(i - 1));
                QToolButton *key = keyButton(*m_picker, c.page, row.at(i));
                QCOMPARE(key->y(), first->y());
                // Only a minimum gap is asked for, so a row may be spread wider. The exact 5 px
                // packing is checked separately below.
                QVERIFY2(key->x() - (left->x() + left->width()) >= 5, qPrintable(row.at(i)));
            }
        }
    }
    // The first two extended rows are packed 5 px apart.
    QTest::mouseClick(m_picker->menuButton(KeyChooseWgt::ExtendPage), Qt::LeftButton);
    // From one left edge to the next: a 54 px key plus the 5 px gap gives 59.
    QCOMPARE(keyButton(*m_picker, KeyChooseWgt::ExtendPage, "Play")->x()
                 - keyButton(*m_picker, KeyChooseWgt::ExtendPage, "\u25C4\u25C4")->x(),
             54 + 5);
    // LockWin stands on the left above WIN.
    QTest::mouseClick(m_picker->menuButton(KeyChooseWgt::ControlPage), Qt::LeftButton);
    QCOMPARE(keyButton(*m_picker, KeyChooseWgt::ControlPage, "LockWin")->x(),
             keyButton(*m_picker, KeyChooseWgt::ControlPage, "WIN")->x());
}

void TestKeyChooseWgt::tabsShowTheirPages()
{
    // Indexed by page number, so the order must follow the values of KeyChooseWgt::Page.
    const QStringList texts{"基本字符", "扩展字符", "灯效控制", "键盘控制"};
    QCOMPARE(m_picker->currentPage(), int(KeyChooseWgt::BasicPage));
    QVERIFY(m_picker->menuButton(KeyChooseWgt::BasicPage)->isChecked());
    // Starts away from page 0, which is already current, so that each click really changes the
    // page. Page 2 comes twice to show that a page can be reached again.
    for (int page : {3, 1, 2, 0, 2}) {
        QAbstractButton *tab = m_picker->menuButton(KeyChooseWgt::Page(page));
        QCOMPARE(tab->text(), texts.at(page));
        QCOMPARE(tab->objectName(), QStringLiteral("PerformancePageMenuBtn"));
        QCOMPARE(tab->height(), 36);
        QTest::mouseClick(tab, Qt::LeftButton);
        QCOMPARE(m_picker->currentPage(), page);
        for (int other = 0; other < 4; ++other)
            QCOMPARE(m_picker->menuButton(KeyChooseWgt::Page(other))->isChecked(), other == page);
    }
    // Switching tabs must not be reported as a key click.
    QVERIFY(m_clicked.isEmpty());
}

void TestKeyChooseWgt::hideExtraPagesLeavesBasic()
{
    m_picker->hideExtraPages();
    QVERIFY(m_picker->menuButton(KeyChooseWgt::BasicPage)->isVisible());
    // isVisible() is true only if all parents are shown too. Since init has shown the picker,
    // false here means that the tab itself was hidden.
    for (auto page : {KeyChooseWgt::ExtendPage, KeyChooseWgt::LightPage, KeyChooseWgt::ControlPage})
        QVERIFY(!m_picker->menuButton(page)->isVisible());
    QCOMPARE(m_picker->currentPage(), int(KeyChooseWgt::BasicPage));
    QVERIFY(keyButton(*m_picker, KeyChooseWgt::BasicPage, "Esc")->isVisible());
}

void TestKeyChooseWgt::helpIconAndRetranslation()
{
    // Takes the first QLabel found below the picker, so the test relies on the help icon being
    // that one.
    auto *help = m_picker->findChild<QLabel *>();
    QVERIFY(help);
    QCOMPARE(help->size(), QSize(20, 20));
    QVERIFY(!help->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(help->toolTip(), QStringLiteral("PS:Win、Mac、Reset、ADJ为长按触发按键"));

    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QCoreApplication::processEvents(); // the change reaches windows posted
    QCOMPARE(m_picker->menuButton(KeyChooseWgt::LightPage)->text(), QStringLiteral("EN 灯效控制"));
    QCOMPARE(m_picker->menuButton(KeyChooseWgt::BasicPage)->text(), QStringLiteral("EN 基本字符"));
    QCOMPARE(help->toolTip(), QStringLiteral("EN PS:Win、Mac、Reset、ADJ为长按触发按键"));
    // Key labels stay as they are in every language; only the tabs and the help text change.
    QCOMPARE(keyButton(*m_picker, KeyChooseWgt::BasicPage, "Esc")->text(), QStringLiteral("Esc"));
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    // Removing the translator posts another language change. The plain text comes back only if the
    // picker translates from its source string again and not from the text on show.
    QCOMPARE(m_picker->menuButton(KeyChooseWgt::ControlPage)->text(), QStringLiteral("键盘控制"));
}

void TestKeyChooseWgt::pressMovedLessThanDragDistanceIsClick_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("drags");
    QTest::newRow("still") << QPoint(0, 0) << false;
    QTest::newRow("1 px jitter") << QPoint(1, 0) << false;
    // The offset counts as the sum of both axes: 4 + (kDragDistance - 5) is one short of the
    // limit, so this is still a click. The next row reaches the limit exactly and must drag.
    QTest::newRow("just short") << QPoint(4, -(kDragDistance - 5)) << false;
    QTest::newRow("at the distance") << QPoint(0, kDragDistance) << true;
    QTest::newRow("far") << QPoint(-30, 12) << true;
}

// A press that moves less than the platform's drag distance stays a click;
// one that reaches it becomes a drag, which takes the release.
void TestKeyChooseWgt::pressMovedLessThanDragDistanceIsClick()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, drags);
    QToolButton *key = keyButton(*m_picker, KeyChooseWgt::BasicPage, "W");
    // The middle of a 36 px key leaves room for the small offsets, since Qt reports no click when
    // the button is released outside it.
    const QPoint start(18, 18);
    press(key, start);
    // Going halfway first shows that the distance is measured from the press. In the "at the
    // distance" row each step is about half the limit, so measuring from the previous move would
    // never start a drag.
    move(key, start + offset / 2);
    move(key, start + offset);
    QCOMPARE(lastDrag(*m_picker) != nullptr, drags);
    release(key, start + offset);
    QCOMPARE(m_clicked, drags ? QList<int>() : QList<int>{35});
    // After a drag the button must not stay drawn as pressed, although the release brought no
    // click.
    QVERIFY(!key->isDown());
}

void TestKeyChooseWgt::dragCarriesTheKey_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("type");
    // The rows cover labels that are easily mangled (a backslash, a line break), keys that are not
    // square, and Fn1 from both pages that have it.
    QTest::newRow("Esc") << int(KeyChooseWgt::BasicPage) << "Esc" << 0;
    QTest::newRow("backslash") << int(KeyChooseWgt::BasicPage) << "\\" << 46;
    QTest::newRow("tall Num+") << int(KeyChooseWgt::BasicPage) << "Num+" << 102;
    QTest::newRow("wide SpaceBar") << int(KeyChooseWgt::BasicPage) << "SpaceBar" << 79;
    QTest::newRow("Fn1 basic") << int(KeyChooseWgt::BasicPage) << "Fn1" << 137;
    QTest::newRow("Fn1 extended") << int(KeyChooseWgt::ExtendPage) << "Fn1" << 137;
    QTest::newRow("two-line label") << int(KeyChooseWgt::LightPage) << "RGB\nON/OFF" << 141;
    QTest::newRow("LockWin") << int(KeyChooseWgt::ControlPage) << "LockWin" << 149;
}

// A real drag out of the picker: its format, empty data, label text, move
// action and picture; a key slot dropped on turns the text into the KeyType a
// click on the same key reports.
void TestKeyChooseWgt::dragCarriesTheKey()
{
    QFETCH(int, page);
    QFETCH(QString, label);
    QFETCH(int, type);
    QTest::mouseClick(m_picker->menuButton(KeyChooseWgt::Page(page)), Qt::LeftButton);
    QToolButton *key = keyButton(*m_picker, KeyChooseWgt::Page(page), label);
    QVERIFY(key);

    press(key, {5, 5});
    // Moves exactly the drag distance, the smallest move that must start a drag.
    move(key, {5 + kDragDistance, 5});
    QDrag *drag = lastDrag(*m_picker);
    QVERIFY(drag);
    const QMimeData *mime = drag->mimeData();
    QVERIFY(mime->hasFormat(QStringLiteral("widget/text")));
    QVERIFY(mime->data(QStringLiteral("widget/text")).isEmpty());
    // The "widget/text" data is empty and merely marks the format; the label is what tells the
    // slot which key it got. Keys with the same label must therefore share a KeyType, as Fn1 does
    // with 137 on two pages.
    QCOMPARE(mime->text(), label);
    QCOMPARE(drag->supportedActions(), Qt::DropActions(Qt::MoveAction));
    QCOMPARE(drag->defaultAction(), Qt::MoveAction);
    const QPixmap picture = drag->pixmap();
    const qreal ratio = picture.devicePixelRatio();
    QCOMPARE(qRound(picture.height() / ratio), 36);
    // The picture is the key scaled to 36 px high with its proportions kept, measured in logical
    // pixels. Num+ at 36 x 77 becomes about 17 px wide, SpaceBar at 262 x 36 keeps its 262; 1 px
    // is allowed for rounding.
    QVERIFY(qAbs(picture.width() / ratio - key->width() * 36.0 / key->height()) <= 1.0);
    QCOMPARE(drag->parent(), m_picker.get());

    KeyDragBtn slot;
    // The events are built by hand from the drag's own data and actions. Qt delivers a drop only
    // to a widget that accepted the enter event, hence the check before the drop.
    QDragEnterEvent enter(QPoint(5, 5), drag->supportedActions(), mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slot, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), drag->supportedActions(), mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slot, &drop);
    QCOMPARE(slot.keyType(), type);

    release(key, {5 + kDragDistance, 5});
    QVERIFY(m_clicked.isEmpty());
    QVERIFY(!key->isDown());
    // An ordinary click right after the drag must count once, which shows that the drag left no
    // state behind in the key.
    QTest::mouseClick(key, Qt::LeftButton);
    QCOMPARE(m_clicked, QList<int>{type});

    dropDeleted();
    QVERIFY(!lastDrag(*m_picker));
}

// Only a left press arms a drag, and only a drag disarms it: a release does
// not, so a right-button drag right after a plain left click still drags.
// Only a left press still held drags: a click before it leaves nothing
// armed, and neither another button nor a move with none held drags.
void TestKeyChooseWgt::onlyAHeldLeftPressDrags()
{
    QToolButton *key = keyButton(*m_picker, KeyChooseWgt::BasicPage, "A");
    // As under the program's style sheet, whose hover look turns it on.
    key->setMouseTracking(true);
    // A move of 25 px, the same as the left-button move that does start a drag further down, so
    // only the button makes the difference.
    press(key, {5, 5}, Qt::RightButton);
    move(key, {30, 5}, Qt::RightButton);
    release(key, {30, 5}, Qt::RightButton);
    QVERIFY(!lastDrag(*m_picker));
    QVERIFY(m_clicked.isEmpty());

    // Clicks at the very point where the next moves start. If the press were still remembered
    // after its release, the moves to {30, 5} would be 25 px away from it and start a drag.
    QTest::mouseClick(key, Qt::LeftButton, Qt::NoModifier, {5, 5});
    QCOMPARE(m_clicked, QList<int>{51});
    press(key, {5, 5}, Qt::RightButton);
    move(key, {30, 5}, Qt::RightButton);
    release(key, {30, 5}, Qt::RightButton);
    move(key, {5, 5}, Qt::NoButton);
    move(key, {30, 5}, Qt::NoButton);
    QVERIFY2(!lastDrag(*m_picker), "the click's press still counted");

    press(key, {5, 5});
    move(key, {6, 5}); // short of the distance: nothing yet
    QVERIFY(!lastDrag(*m_picker));
    move(key, {30, 5});
    QVERIFY(lastDrag(*m_picker));
    release(key, {30, 5});
    dropDeleted();

    // Disarmed by that drag: a move without a new left press does nothing.
    move(key, {5, 5}, Qt::NoButton);
    move(key, {30, 5}, Qt::NoButton);
    QVERIFY(!lastDrag(*m_picker));
    // Still just the one click on A (51): neither the drag nor the moves after it were reported as
    // clicks.
    QCOMPARE(m_clicked, QList<int>{51});
}

// The moc output is included below because the Q_OBJECT class is defined in this .cpp file; it has
// to come after the class.
TANDRY_TEST_MAIN(TestKeyChooseWgt)
#include "tst_keychoosewgt.moc"
