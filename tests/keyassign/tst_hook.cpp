/*
 * Checks that key presses and releases end up as the right Hook signals. Codes take two ways in:
 * straight through processKey(), or as Qt key events that a KeyEventFilter picks up at the window,
 * by scan code or, without one, by Qt key. init() gives each test and data row a new Hook with one
 * spy for presses and one for releases. KeyWindow supplies a real window whose events can climb
 * through nested widgets, which shows that a key is counted once only. The expected numbering is
 * written out here and not taken from Hook.
 */
#include "Hook.h"
#include "KeyEventFilter.h"
#include "ResetEachCase.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// One key: its type number, the code processKey() takes for it, and its short label.
struct Row {
    int type;
    int code; // 0: no key code
    QString label;
};

// The key test's numbering as the desktop reports it, written out on its own
// so that a slip in the program's tables shows.
QVector<Row> expectedRows()
{
    // Types run without a gap from 0. The loops below cover F1 to F12 as 1 to 12, A to Z as 13 to
    // 38 and the digits 0 to 9 as 39 to 48; for example, F12 is type 12 with code 0x7B.
    QVector<Row> rows{{0, 0x1B, "ESC"}};
    for (int i = 0; i < 12; ++i)
        rows.append({1 + i, 0x70 + i, QStringLiteral("F%1").arg(i + 1)});
    for (int i = 0; i < 26; ++i)
        rows.append({13 + i, 0x41 + i, QString(QChar('A' + i))});
    for (int i = 0; i < 10; ++i)
        rows.append({39 + i, 0x30 + i, QString::number(i)});
    // Types 49 to 93, whose codes follow no simple rule. FN and PENT have code 0: they own a type
    // and a label, but no code leads to them.
    const QVector<Row> named{
        {49, 0x2C, "PSCR"}, {50, 0x91, "SCRL"},   {51, 0x13, "PAUSE"}, {52, 0x2D, "INS"},
        {53, 0x24, "HOME"}, {54, 0x21, "PGUP"},   {55, 0x2E, "DEL"},   {56, 0x23, "END"},
        {57, 0x22, "PGDN"}, {58, 0xC0, "GRV"},    {59, 0xBD, "MINS"},  {60, 0xBB, "EQL"},
        {61, 0x08, "BSPC"}, {62, 0x09, "TAB"},    {63, 0xDB, "LBRC"},  {64, 0xDD, "RBRC"},
        {65, 0xDC, "BSLC"}, {66, 0x14, "CAPS"},   {67, 0xBA, "SCLN"},  {68, 0xDE, "QUOT"},
        {69, 0x0D, "ENT"},  {70, 0xA0, "LSHIFT"}, {71, 0xBC, "COMM"},  {72, 0xBE, "DOT"},
        {73, 0xBF, "SLSH"}, {74, 0xA1, "RSHIFT"}, {75, 0x26, "UP"},    {76, 0xA2, "LCTRL"},
        {77, 0x5B, "LWIN"}, {78, 0xA4, "LALT"},   {79, 0x20, "SPACE"}, {80, 0xA5, "RALT"},
        {81, 0, "FN"},      {82, 0x5D, "APP"},    {83, 0xA3, "RCTRL"}, {84, 0x25, "LEFT"},
        {85, 0x28, "DOWN"}, {86, 0x27, "RIGHT"},  {87, 0x90, "NUM"},   {88, 0x6F, "PSLS"},
        {89, 0x6A, "PAST"}, {90, 0x6D, "PMNS"},   {91, 0x6B, "PPLS"},  {92, 0, "PENT"},
        {93, 0x6E, "PDOT"}};
    rows += named;
    for (int i = 0; i < 9; ++i)
        rows.append({94 + i, 0x61 + i, QStringLiteral("P%1").arg(i + 1)});
    // The keypad's 0 comes after its 9 in the numbering, although its code is the one before that
    // of 1, so it stays out of the loop.
    rows.append({103, 0x60, "P0"});
    return rows;
}

// XKB keycodes (kernel code + 8) as a desktop session reports them.
namespace Xkb {
// The key 1 has kernel code 2, so a session reports it as 10; A has 30 and is reported as 38.
constexpr quint32 Digit1 = 10;
constexpr quint32 LeftCtrl = 37;
constexpr quint32 A = 38;
constexpr quint32 LeftShift = 50;
constexpr quint32 RightShift = 62;
constexpr quint32 LeftAlt = 64;
constexpr quint32 F10 = 76;
constexpr quint32 Keypad1 = 87;
constexpr quint32 KeypadEnter = 104;
constexpr quint32 RightCtrl = 105;
constexpr quint32 Print = 107;
constexpr quint32 RightAlt = 108;
constexpr quint32 RightSuper = 134;
} // namespace Xkb

// A window whose focus widget ignores every key, so that each key event
// climbs through two parents after the window.
struct KeyWindow {
    QWidget top;
    // Owned through the parent chain that starts at top, so it is gone once top is destroyed.
    QWidget *focus = nullptr;

    KeyWindow()
    {
        auto *middle = new QWidget(&top);
        focus = new QWidget(middle);
        focus->setFocusPolicy(Qt::StrongFocus);
        (new QVBoxLayout(&top))->addWidget(middle);
        (new QVBoxLayout(middle))->addWidget(focus);
        top.show();
        top.activateWindow();
        // The window passes key events on to its focus widget, so the climb starts at the
        // innermost one.
        focus->setFocus();
    }
    // Valid only after show(), which creates the native window; the constructor has called it.
    QWindow *window() { return top.windowHandle(); }

    void send(QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, quint32 scanCode,
              bool autoRepeat = false)
    {
        // The two zeros after the scan code are the native virtual key and modifiers, so the scan
        // code is the only native hint in the event.
        QKeyEvent event(type, qtKey, mods, scanCode, 0, 0, QString(), autoRepeat);
        // Sent to the QWindow and not to a widget, because the filter counts keys where they enter
        // the window. It is handled before sendEvent() returns, so the spies can be read straight
        // away.
        QCoreApplication::sendEvent(window(), &event);
    }
    void tap(int qtKey, Qt::KeyboardModifiers mods, quint32 scanCode)
    {
        send(QEvent::KeyPress, qtKey, mods, scanCode);
        send(QEvent::KeyRelease, qtKey, mods, scanCode);
    }
};

// Turns the recorded emissions into a list of type numbers in the order they came, so that a test
// compares order and count in one step.
QList<int> types(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).value<Hook::Type>();
    return out;
}

// What one tap reports: the type once, or nothing for -1.
QList<int> onceOrNone(int type) { return type < 0 ? QList<int>() : QList<int>{type}; }

} // namespace

class TestHook : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void everyCodeTypeAndLabel();
    void unknownCodesEmitNothing();
    void nativeScanCodes_data();
    void nativeScanCodes();
    void autoRepeatIgnored();
    void countedOnceThroughChildWidgets();
    void fallbackToQtKey_data();
    void fallbackToQtKey();
    void heldKeysReleasedWhenWindowLosesFocus();
    void destroyedHookStopsListening();

private:
    // Declared before the spies that watch it, so it is destroyed after them.
    std::unique_ptr<Hook> m_hook;
    std::unique_ptr<QSignalSpy> m_down;
    std::unique_ptr<QSignalSpy> m_up;
};

void TestHook::init()
{
    // The spies of the previous test go before the hook they watch is replaced.
    m_up.reset();
    m_down.reset();
    m_hook = std::make_unique<Hook>();
    m_down = std::make_unique<QSignalSpy>(m_hook.get(), &Hook::sendPressKeyType);
    m_up = std::make_unique<QSignalSpy>(m_hook.get(), &Hook::sendUpKeyType);
}

void TestHook::everyCodeTypeAndLabel()
{
    const QVector<Row> rows = expectedRows();
    QCOMPARE(rows.size(), Hook::TypeCount);
    int withCode = 0;
    for (const Row &row : rows) {
        // Checked for each row, with or without a code, since FN and PENT have labels too.
        QCOMPARE(Hook::label(row.type), row.label);
        if (row.code == 0)
            continue;
        ++withCode;
        QCOMPARE(Hook::typeForKeyCode(row.code), row.type);
        m_hook->processKey(row.code, true);
        m_hook->processKey(row.code, false);
    }
    // 104 types less FN and PENT, the two without a code.
    QCOMPARE(withCode, 102);

    QList<int> expected;
    for (const Row &row : rows) {
        if (row.code != 0)
            expected << row.type;
    }
    // Each code was pressed and released in turn, so both lists must repeat the row order; a
    // swapped, missing or doubled type would break the match.
    QCOMPARE(types(*m_down), expected);
    QCOMPARE(types(*m_up), expected);

    // Nothing else has a code: the table holds exactly these.
    int known = 0;
    // An unknown code gives a negative type, and each hit adds 1. The rows above account for 102
    // hits, so one more would be a code that should not be there.
    for (int code = 0; code <= 0xFFFF; ++code)
        known += Hook::typeForKeyCode(code) >= 0;
    QCOMPARE(known, 102);
    QVERIFY(Hook::label(-1).isEmpty());
    QVERIFY(Hook::label(Hook::TypeCount).isEmpty());
}

void TestHook::unknownCodesEmitNothing()
{
    // Right Windows key, F13, volume mute, the side-less Shift, none, junk.
    for (int code : {0x5C, 0x7C, 0xAD, 0x10, 0, -1, 0x10000}) {
        // Of the codes tried, -1 and 0x10000 lie just outside the range scanned in
        // everyCodeTypeAndLabel(), one at each end.
        m_hook->processKey(code, true);
        m_hook->processKey(code, false);
    }
    QCOMPARE(m_down->count(), 0);
    QCOMPARE(m_up->count(), 0);
}

void TestHook::nativeScanCodes_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<int>("type"); // -1: nothing reported

    // The Qt key is what an ordinary layout gives; the scan code decides.
    const int none = Qt::NoModifier;
    const int keypad = Qt::KeypadModifier;
    // Qt reports Key_Shift for both sides, so this row and the next differ in the scan code alone.
    QTest::newRow("left shift") << int(Qt::Key_Shift) << none << Xkb::LeftShift << int(Hook::LeftShift);
    QTest::newRow("right shift") << int(Qt::Key_Shift) << none << Xkb::RightShift << int(Hook::RightShift);
    QTest::newRow("left ctrl") << int(Qt::Key_Control) << none << Xkb::LeftCtrl << int(Hook::LeftCtrl);
    QTest::newRow("right ctrl") << int(Qt::Key_Control) << none << Xkb::RightCtrl << int(Hook::RightCtrl);
    QTest::newRow("left alt") << int(Qt::Key_Alt) << none << Xkb::LeftAlt << int(Hook::LeftAlt);
    QTest::newRow("right alt as AltGr") << int(Qt::Key_AltGr) << none << Xkb::RightAlt << int(Hook::RightAlt);
    QTest::newRow("digit 1") << int(Qt::Key_1) << none << Xkb::Digit1 << Hook::Digit0 + 1;
    QTest::newRow("keypad 1") << int(Qt::Key_1) << keypad << Xkb::Keypad1 << Hook::Pad1 + 0;
    // With num lock off Qt calls this key End, yet it is still the same key on the pad and must
    // not be taken for the End key.
    QTest::newRow("keypad 1, num lock off") << int(Qt::Key_End) << keypad << Xkb::Keypad1 << Hook::Pad1 + 0;
    // Reported as the main Enter; the separate PENT type is not used here.
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << keypad << Xkb::KeypadEnter << int(Hook::Enter);
    QTest::newRow("F10") << int(Qt::Key_F10) << none << Xkb::F10 << Hook::F1 + 9;
    QTest::newRow("print") << int(Qt::Key_Print) << none << Xkb::Print << int(Hook::PrintScreen);
    // With Alt held, the Print key arrives as SysReq, but its scan code stays the same.
    QTest::newRow("alt+print") << int(Qt::Key_SysReq) << int(Qt::AltModifier) << Xkb::Print
                               << int(Hook::PrintScreen);
    // On a French layout, for example, the key in the place of A types Q. Scan code 38 wins, so A
    // is reported.
    QTest::newRow("A on another layout") << int(Qt::Key_Q) << none << Xkb::A << int(Hook::A);
    // There is no type for this key. -1 makes onceOrNone() expect an empty list.
    QTest::newRow("right super") << int(Qt::Key_Super_R) << none << Xkb::RightSuper << -1;
}

void TestHook::nativeScanCodes()
{
    QFETCH(int, qtKey);
    QFETCH(int, modifiers);
    QFETCH(quint32, scanCode);
    QFETCH(int, type);

    // Built by hand to fix the scan code scheme; installHook() would leave that choice to the
    // hook.
    KeyEventFilter filter(m_hook.get(), KeyEventFilter::ScanCodes::XkbEvdev);
    KeyWindow w;
    w.tap(qtKey, Qt::KeyboardModifiers(modifiers), scanCode);

    QCOMPARE(types(*m_down), onceOrNone(type));
    QCOMPARE(types(*m_up), onceOrNone(type));
}

void TestHook::autoRepeatIgnored()
{
    KeyEventFilter filter(m_hook.get(), KeyEventFilter::ScanCodes::XkbEvdev);
    KeyWindow w;
    // The one real press; whatever follows in the loop is marked as a repeat.
    w.send(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, Xkb::A);
    for (int i = 0; i < 5; ++i) {
        // The desktop reports a held key as release and press pairs marked as repeats.
        w.send(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, Xkb::A, true);
        w.send(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, Xkb::A, true);
    }
    QCOMPARE(types(*m_down), QList<int>{Hook::A});
    // The five repeated releases must not look like the key coming up while it is still held.
    QCOMPARE(m_up->count(), 0);
    w.send(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, Xkb::A);
    QCOMPARE(types(*m_up), QList<int>{Hook::A});
}

void TestHook::countedOnceThroughChildWidgets()
{
    KeyEventFilter filter(m_hook.get(), KeyEventFilter::ScanCodes::XkbEvdev);
    KeyWindow w;
    // Make sure the event really climbs: the top widget sees it too.
    int reachedTop = 0;
    struct Counter : QObject {
        int &n;
        explicit Counter(int &count)
            : n(count)
        {
        }
        bool eventFilter(QObject *, QEvent *e) override
        {
            // Adds 1 for a press and 0 for other events, and the false returned below lets the
            // event go on as usual.
            n += e->type() == QEvent::KeyPress;
            return false;
        }
    } counter(reachedTop);
    w.top.installEventFilter(&counter);

    w.tap(Qt::Key_F10, Qt::NoModifier, Xkb::F10);
    // A widget that accepted the key would stop it on the way. Only with this count at 1 does the
    // single report below prove that the climb adds none.
    QCOMPARE(reachedTop, 1);
    QCOMPARE(m_down->count(), 1);
    QCOMPARE(m_up->count(), 1);

    // A key event sent to a widget directly never passed a window.
    QTest::keyClick(w.focus, Qt::Key_B);
    QCOMPARE(m_down->count(), 1);
}

void TestHook::fallbackToQtKey_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("type");

    const int none = Qt::NoModifier;
    const int keypad = Qt::KeypadModifier;
    QTest::newRow("A") << int(Qt::Key_A) << none << int(Hook::A);
    QTest::newRow("1") << int(Qt::Key_1) << none << Hook::Digit0 + 1;
    // Same Qt key as in the row before; the keypad modifier alone tells the two apart.
    QTest::newRow("keypad 1") << int(Qt::Key_1) << keypad << Hook::Pad1 + 0;
    QTest::newRow("keypad 0") << int(Qt::Key_0) << keypad << int(Hook::Pad0);
    QTest::newRow("keypad minus") << int(Qt::Key_Minus) << keypad << int(Hook::PadMinus);
    QTest::newRow("minus") << int(Qt::Key_Minus) << none << int(Hook::Minus);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << keypad << int(Hook::Enter);
    // Without a scan code the side is unknown, so Shift, Control and Alt count as the left key;
    // AltGr is the right Alt.
    QTest::newRow("shift") << int(Qt::Key_Shift) << none << int(Hook::LeftShift);
    QTest::newRow("control") << int(Qt::Key_Control) << none << int(Hook::LeftCtrl);
    QTest::newRow("alt") << int(Qt::Key_Alt) << none << int(Hook::LeftAlt);
    QTest::newRow("AltGr") << int(Qt::Key_AltGr) << none << int(Hook::RightAlt);
    QTest::newRow("F10") << int(Qt::Key_F10) << none << Hook::F1 + 9;
    QTest::newRow("F12") << int(Qt::Key_F12) << none << Hook::F1 + 11;
    QTest::newRow("print") << int(Qt::Key_Print) << none << int(Hook::PrintScreen);
    // Shift+Tab arrives from Qt as a key of its own, Backtab, and has to lead back to Tab.
    QTest::newRow("shift+tab") << int(Qt::Key_Backtab) << none << int(Hook::Tab);
    QTest::newRow("F13") << int(Qt::Key_F13) << none << -1;
    QTest::newRow("volume mute") << int(Qt::Key_VolumeMute) << none << -1;
}

// Offscreen events carry no scan code: the installed hook goes by the Qt key.
void TestHook::fallbackToQtKey()
{
    QFETCH(int, qtKey);
    QFETCH(int, modifiers);
    QFETCH(int, type);

    QVERIFY(m_hook->installHook());
    // With two listeners each tap would be reported twice, and the comparisons with onceOrNone()
    // would fail.
    QVERIFY(m_hook->installHook()); // a second call adds no second listener
    KeyWindow w;
    // A click without text: QTest has no text for some of these keys.
    QTest::sendKeyEvent(QTest::Click, w.window(), Qt::Key(qtKey), QString(),
                        Qt::KeyboardModifiers(modifiers));

    QCOMPARE(types(*m_down), onceOrNone(type));
    QCOMPARE(types(*m_up), onceOrNone(type));
}

void TestHook::heldKeysReleasedWhenWindowLosesFocus()
{
    KeyEventFilter filter(m_hook.get(), KeyEventFilter::ScanCodes::XkbEvdev);
    KeyWindow w;
    w.send(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, Xkb::RightShift);
    w.send(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, Xkb::A);
    w.send(QEvent::KeyPress, Qt::Key_1, Qt::ShiftModifier, Xkb::Digit1);
    // The key 1 is let go before the focus is lost, so it must not be released a second time
    // below.
    w.send(QEvent::KeyRelease, Qt::Key_1, Qt::ShiftModifier, Xkb::Digit1);
    QCOMPARE(types(*m_up), QList<int>{Hook::Digit0 + 1});

    // Their releases go to whichever window has the focus now.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(w.window(), &focusOut);
    // Both keys still held are released now. A comes before the right Shift although Shift went
    // down first: the order is that of the types, 13 and then 74, not that of pressing.
    QCOMPARE(types(*m_up), (QList<int>{Hook::Digit0 + 1, Hook::A, Hook::RightShift}));

    QCoreApplication::sendEvent(w.window(), &focusOut);
    // After the first loss of focus no key counts as held, so the second adds nothing to the three
    // releases.
    QCOMPARE(m_up->count(), 3);
}

void TestHook::destroyedHookStopsListening()
{
    // This second hook stays alive and shows that the key press really went through; silence alone
    // would prove nothing.
    Hook other;
    QSignalSpy otherDown(&other, &Hook::sendPressKeyType);
    QVERIFY(other.installHook());
    QVERIFY(m_hook->installHook());
    KeyWindow w;

    // The spies go first, as in init(), and then the hook, while its listener is still installed.
    m_up.reset();
    m_down.reset();
    m_hook.reset();
    // A filter left behind would call into the freed hook.
    QTest::keyClick(w.window(), Qt::Key_A);
    // Exactly one report: the surviving hook works on, and taking the other one away has not
    // disturbed it.
    QCOMPARE(types(otherDown), QList<int>{Hook::A});
}

TANDRY_TEST_MAIN(TestHook)
#include "tst_hook.moc"
