/*
 * Turns key presses and releases arriving at the program's windows into virtual-key codes for the
 * Hook. eventFilter picks the events; keyEvent drops repeats, finds the code through the evdev
 * table or the Qt key tables, and records it in m_held before passing it on. When a window loses
 * the focus, releaseHeldKeys uses m_held to send the releases that may never arrive. The hook is
 * kept as a bare pointer and must outlive the filter.
 */
#include "KeyEventFilter.h"

#include "Hook.h"
#include "VirtualKey.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <linux/input-event-codes.h>

#include <algorithm>

namespace {

// Example: KEY_A is 30 in the kernel's numbering and arrives here as scan code 38.
constexpr quint32 kXkbEvdevOffset = 8;

// One table row. The source is an evdev code or a Qt key, depending on the table; the target must
// not be 0, which lookUp returns for "not found".
struct CodePair {
    int from;
    int to;
};

// Kernel key codes to virtual-key codes, by key position. The keypad Enter
// key reports the code of Enter, as the desktop hook does.
constexpr CodePair kEvdevKeys[] = {
    {KEY_ESC, VirtualKey::Escape},
    {KEY_F1, VirtualKey::function(1)},
    {KEY_F2, VirtualKey::function(2)},
    {KEY_F3, VirtualKey::function(3)},
    {KEY_F4, VirtualKey::function(4)},
    {KEY_F5, VirtualKey::function(5)},
    {KEY_F6, VirtualKey::function(6)},
    {KEY_F7, VirtualKey::function(7)},
    {KEY_F8, VirtualKey::function(8)},
    {KEY_F9, VirtualKey::function(9)},
    {KEY_F10, VirtualKey::function(10)},
    {KEY_F11, VirtualKey::function(11)},
    {KEY_F12, VirtualKey::function(12)},
    {KEY_GRAVE, VirtualKey::Grave},
    {KEY_1, VirtualKey::digit(1)},
    {KEY_2, VirtualKey::digit(2)},
    {KEY_3, VirtualKey::digit(3)},
    {KEY_4, VirtualKey::digit(4)},
    {KEY_5, VirtualKey::digit(5)},
    {KEY_6, VirtualKey::digit(6)},
    {KEY_7, VirtualKey::digit(7)},
    {KEY_8, VirtualKey::digit(8)},
    {KEY_9, VirtualKey::digit(9)},
    {KEY_0, VirtualKey::digit(0)},
    {KEY_MINUS, VirtualKey::Minus},
    {KEY_EQUAL, VirtualKey::Equal},
    {KEY_BACKSPACE, VirtualKey::Backspace},
    {KEY_TAB, VirtualKey::Tab},
    {KEY_Q, VirtualKey::letter('Q')},
    {KEY_W, VirtualKey::letter('W')},
    {KEY_E, VirtualKey::letter('E')},
    {KEY_R, VirtualKey::letter('R')},
    {KEY_T, VirtualKey::letter('T')},
    {KEY_Y, VirtualKey::letter('Y')},
    {KEY_U, VirtualKey::letter('U')},
    {KEY_I, VirtualKey::letter('I')},
    {KEY_O, VirtualKey::letter('O')},
    {KEY_P, VirtualKey::letter('P')},
    {KEY_LEFTBRACE, VirtualKey::LeftBracket},
    {KEY_RIGHTBRACE, VirtualKey::RightBracket},
    {KEY_BACKSLASH, VirtualKey::Backslash},
    {KEY_CAPSLOCK, VirtualKey::CapsLock},
    {KEY_A, VirtualKey::letter('A')},
    {KEY_S, VirtualKey::letter('S')},
    {KEY_D, VirtualKey::letter('D')},
    {KEY_F, VirtualKey::letter('F')},
    {KEY_G, VirtualKey::letter('G')},
    {KEY_H, VirtualKey::letter('H')},
    {KEY_J, VirtualKey::letter('J')},
    {KEY_K, VirtualKey::letter('K')},
    {KEY_L, VirtualKey::letter('L')},
    {KEY_SEMICOLON, VirtualKey::Semicolon},
    {KEY_APOSTROPHE, VirtualKey::Quote},
    {KEY_ENTER, VirtualKey::Return},
    {KEY_LEFTSHIFT, VirtualKey::LeftShift},
    {KEY_Z, VirtualKey::letter('Z')},
    {KEY_X, VirtualKey::letter('X')},
    {KEY_C, VirtualKey::letter('C')},
    {KEY_V, VirtualKey::letter('V')},
    {KEY_B, VirtualKey::letter('B')},
    {KEY_N, VirtualKey::letter('N')},
    {KEY_M, VirtualKey::letter('M')},
    {KEY_COMMA, VirtualKey::Comma},
    {KEY_DOT, VirtualKey::Period},
    {KEY_SLASH, VirtualKey::Slash},
    {KEY_RIGHTSHIFT, VirtualKey::RightShift},
    {KEY_LEFTCTRL, VirtualKey::LeftControl},
    {KEY_LEFTMETA, VirtualKey::LeftWin},
    {KEY_LEFTALT, VirtualKey::LeftAlt},
    {KEY_SPACE, VirtualKey::Space},
    {KEY_RIGHTALT, VirtualKey::RightAlt},
    {KEY_COMPOSE, VirtualKey::Apps}, // the menu key
    {KEY_RIGHTCTRL, VirtualKey::RightControl},
    {KEY_SYSRQ, VirtualKey::PrintScreen},
    {KEY_PRINT, VirtualKey::PrintScreen},
    {KEY_SCROLLLOCK, VirtualKey::ScrollLock},
    {KEY_PAUSE, VirtualKey::Pause},
    {KEY_INSERT, VirtualKey::Insert},
    {KEY_HOME, VirtualKey::Home},
    {KEY_PAGEUP, VirtualKey::PageUp},
    {KEY_DELETE, VirtualKey::Delete},
    {KEY_END, VirtualKey::End},
    {KEY_PAGEDOWN, VirtualKey::PageDown},
    {KEY_UP, VirtualKey::Up},
    {KEY_LEFT, VirtualKey::Left},
    {KEY_DOWN, VirtualKey::Down},
    {KEY_RIGHT, VirtualKey::Right},
    {KEY_NUMLOCK, VirtualKey::NumLock},
    {KEY_KPSLASH, VirtualKey::Divide},
    {KEY_KPASTERISK, VirtualKey::Multiply},
    {KEY_KPMINUS, VirtualKey::Subtract},
    {KEY_KPPLUS, VirtualKey::Add},
    {KEY_KPENTER, VirtualKey::Return},
    {KEY_KPDOT, VirtualKey::Decimal},
    {KEY_KP0, VirtualKey::numpad(0)},
    {KEY_KP1, VirtualKey::numpad(1)},
    {KEY_KP2, VirtualKey::numpad(2)},
    {KEY_KP3, VirtualKey::numpad(3)},
    {KEY_KP4, VirtualKey::numpad(4)},
    {KEY_KP5, VirtualKey::numpad(5)},
    {KEY_KP6, VirtualKey::numpad(6)},
    {KEY_KP7, VirtualKey::numpad(7)},
    {KEY_KP8, VirtualKey::numpad(8)},
    {KEY_KP9, VirtualKey::numpad(9)},
};

// Qt keys, for events without a scan code. They do not tell the sides apart:
// a modifier counts as the left one. The keypad modifier picks the keypad
// code where the keypad has a key of its own.
constexpr CodePair kQtKeys[] = {
    {Qt::Key_Escape, VirtualKey::Escape},
    {Qt::Key_Print, VirtualKey::PrintScreen},
    {Qt::Key_ScrollLock, VirtualKey::ScrollLock},
    {Qt::Key_Pause, VirtualKey::Pause},
    {Qt::Key_Insert, VirtualKey::Insert},
    {Qt::Key_Home, VirtualKey::Home},
    {Qt::Key_PageUp, VirtualKey::PageUp},
    {Qt::Key_Delete, VirtualKey::Delete},
    {Qt::Key_End, VirtualKey::End},
    {Qt::Key_PageDown, VirtualKey::PageDown},
    {Qt::Key_QuoteLeft, VirtualKey::Grave},
    {Qt::Key_Minus, VirtualKey::Minus},
    {Qt::Key_Equal, VirtualKey::Equal},
    {Qt::Key_Backspace, VirtualKey::Backspace},
    {Qt::Key_Tab, VirtualKey::Tab},
    {Qt::Key_Backtab, VirtualKey::Tab},
    {Qt::Key_BracketLeft, VirtualKey::LeftBracket},
    {Qt::Key_BracketRight, VirtualKey::RightBracket},
    {Qt::Key_Backslash, VirtualKey::Backslash},
    {Qt::Key_CapsLock, VirtualKey::CapsLock},
    {Qt::Key_Semicolon, VirtualKey::Semicolon},
    {Qt::Key_Apostrophe, VirtualKey::Quote},
    {Qt::Key_Return, VirtualKey::Return},
    {Qt::Key_Enter, VirtualKey::Return},
    {Qt::Key_Shift, VirtualKey::LeftShift},
    {Qt::Key_Comma, VirtualKey::Comma},
    {Qt::Key_Period, VirtualKey::Period},
    {Qt::Key_Slash, VirtualKey::Slash},
    {Qt::Key_Up, VirtualKey::Up},
    {Qt::Key_Control, VirtualKey::LeftControl},
    {Qt::Key_Meta, VirtualKey::LeftWin},
    {Qt::Key_Super_L, VirtualKey::LeftWin},
    {Qt::Key_Alt, VirtualKey::LeftAlt},
    {Qt::Key_Space, VirtualKey::Space},
    {Qt::Key_AltGr, VirtualKey::RightAlt},
    {Qt::Key_Menu, VirtualKey::Apps},
    {Qt::Key_Left, VirtualKey::Left},
    {Qt::Key_Down, VirtualKey::Down},
    {Qt::Key_Right, VirtualKey::Right},
    {Qt::Key_NumLock, VirtualKey::NumLock},
};

// Searched before kQtKeys when the keypad modifier is set, so Key_Minus gives Subtract there and
// Minus elsewhere. Period and Comma both give Decimal, since the layout decides which of them the
// keypad's decimal key types.
constexpr CodePair kQtKeypadKeys[] = {
    {Qt::Key_Slash, VirtualKey::Divide},   {Qt::Key_Asterisk, VirtualKey::Multiply},
    {Qt::Key_Minus, VirtualKey::Subtract}, {Qt::Key_Plus, VirtualKey::Add},
    {Qt::Key_Period, VirtualKey::Decimal}, {Qt::Key_Comma, VirtualKey::Decimal},
};

// Linear search in which the first matching row wins; 0 means no row. The array length is deduced,
// so a table can grow without a count to keep up to date.
template<std::size_t N>
int lookUp(const CodePair (&pairs)[N], int from)
{
    const auto found = std::find_if(std::begin(pairs), std::end(pairs),
                                    [from](const CodePair &p) { return p.from == from; });
    return found == std::end(pairs) ? 0 : found->to;
}

// Digits, letters and function keys are worked out by offset, as Qt numbers each of these runs
// without gaps: Key_F5 - Key_F1 + 1 is 5. Key_7 becomes numpad(7) with the keypad modifier and
// digit(7) without it. Keys outside the ranges, F13 for instance, go on to the tables.
int codeForQtKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VirtualKey::numpad(key - Qt::Key_0) : VirtualKey::digit(key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return VirtualKey::letter(char('A' + (key - Qt::Key_A)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VirtualKey::function(key - Qt::Key_F1 + 1);
    // A miss here is not final: keypad Enter or Home has no row in the keypad table and is found
    // in kQtKeys.
    if (keypad) {
        if (const int code = lookUp(kQtKeypadKeys, key))
            return code;
    }
    return lookUp(kQtKeys, key);
}

// 0 when the key has no code in the key test's numbering.
int keyCodeFor(const QKeyEvent &event, KeyEventFilter::ScanCodes scanCodes)
{
    // The scan code names the physical key, so keypad 7 stays numpad(7) whatever Num Lock does,
    // where the Qt key could be Home.
    const quint32 scanCode = event.nativeScanCode();
    // The comparison also keeps the unsigned subtraction from wrapping: 9 becomes 1, while 0 to 8
    // fall through to the Qt key. A scan code above 8 that the table lacks gives 0, with no second
    // try by Qt key.
    if (scanCodes == KeyEventFilter::ScanCodes::XkbEvdev && scanCode > kXkbEvdevOffset)
        return lookUp(kEvdevKeys, int(scanCode - kXkbEvdevOffset));
    // Offscreen and synthetic events carry no scan code.
    return codeForQtKey(event.key(), event.modifiers());
}

} // namespace

// The prefix test also takes platform names such as wayland-egl. Any other platform, offscreen
// included, gets its codes from the Qt keys.
KeyEventFilter::ScanCodes KeyEventFilter::platformScanCodes()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
        return ScanCodes::XkbEvdev;
    return ScanCodes::Unknown;
}

KeyEventFilter::KeyEventFilter(Hook *hook, ScanCodes scanCodes)
    : m_hook(hook)
    , m_scanCodes(scanCodes)
{
    // The application object must exist by now. A filter installed on it sees the events of the
    // objects in its thread before they do, which is why eventFilter has to sort them by receiver.
    QCoreApplication::instance()->installEventFilter(this);
}

KeyEventFilter::~KeyEventFilter()
{
    // At shutdown the application may be gone before the filter, and instance() is then null.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool KeyEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    // The platform hands key events to a window, which passes them on to its
    // widgets (and they to their parents): count them at the window only.
    if (!watched->isWindowType())
        return false;
    // isWindowType() is true for a QWindow; a top-level QWidget does not count as one, so its copy
    // of the event has already been passed over.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        keyEvent(*static_cast<QKeyEvent *>(event));
        // True stops the event before the window gets it, but the hook has been told of the key by
        // then. Repeats and keys without a code are withheld as well, because keyEvent's early
        // returns do not affect this answer.
        return m_hook->takesKeysOf(watched);
    // The loop ends in "return false", so the window still handles its own loss of focus.
    case QEvent::FocusOut: releaseHeldKeys(); break;
    default: break;
    }
    return false;
}

void KeyEventFilter::keyEvent(const QKeyEvent &event)
{
    // A held key can arrive as a run of release and press pairs, all marked as repeats; letting
    // them through would make one long hold look like many strokes.
    if (event.isAutoRepeat())
        return;
    const int code = keyCodeFor(event, m_scanCodes);
    if (code == 0) {
        qCDebug(lcHook) << "no key code for Qt key" << Qt::hex << event.key() << "scan code"
                        << event.nativeScanCode();
        return;
    }
    // eventFilter passes in presses and releases alone, so whatever is not a press is a release.
    const bool down = event.type() == QEvent::KeyPress;
    if (down)
        m_held.insert(code);
    else
        m_held.remove(code);
    // m_held is already up to date here, so a focus change set off by the hook would release the
    // right keys. A release goes out even if its code is no longer in m_held, as after
    // releaseHeldKeys, so the hook can get one for a key already reported up.
    m_hook->processKey(code, down);
}

void KeyEventFilter::releaseHeldKeys()
{
    // The set is copied and emptied before the hook is called, so a nested call finds nothing left
    // to release.
    QList<int> held = m_held.values();
    m_held.clear();
    // QSet has no fixed order; sorting makes the releases go out by ascending code each time.
    std::sort(held.begin(), held.end());
    for (int code : held)
        m_hook->processKey(code, false);
}
