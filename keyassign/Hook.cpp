/*
 * Translates virtual-key codes into the key test's own numbering and reports presses and releases
 * as signals. `installHook()` creates the event filter that is handed this object; `processKey()`
 * then looks the code up and emits one of the two signals, or nothing for an unknown code. Lookup
 * and labels share one pair of tables, built at first use and constant afterwards.
 * `takeKeysWhileShown()` sets the owner widget that `takesKeysOf()` checks to tell whether a
 * window's keys belong to the test alone.
 */
#include "Hook.h"

#include "KeyEventFilter.h"
#include "VirtualKey.h"

#include <QCoreApplication>
#include <QHash>
#include <QVector>
#include <QWidget>
#include <QWindow>

Q_LOGGING_CATEGORY(lcHook, "tandry.keyassign.hook", QtWarningMsg)

namespace {

struct NamedKey {
    Hook::Type type;
    int keyCode; // 0: the key sends no code of its own
    const char *label;
};

// The keys outside the numbered runs (F1-F12, A-Z, 0-9, P1-P9), in type order.
constexpr NamedKey kNamedKeys[] = {
    {Hook::Esc, VirtualKey::Escape, "ESC"},
    {Hook::PrintScreen, VirtualKey::PrintScreen, "PSCR"},
    {Hook::ScrollLock, VirtualKey::ScrollLock, "SCRL"},
    {Hook::Pause, VirtualKey::Pause, "PAUSE"},
    {Hook::Insert, VirtualKey::Insert, "INS"},
    {Hook::Home, VirtualKey::Home, "HOME"},
    {Hook::PageUp, VirtualKey::PageUp, "PGUP"},
    {Hook::Delete, VirtualKey::Delete, "DEL"},
    {Hook::End, VirtualKey::End, "END"},
    {Hook::PageDown, VirtualKey::PageDown, "PGDN"},
    {Hook::Grave, VirtualKey::Grave, "GRV"},
    {Hook::Minus, VirtualKey::Minus, "MINS"},
    {Hook::Equal, VirtualKey::Equal, "EQL"},
    {Hook::Backspace, VirtualKey::Backspace, "BSPC"},
    {Hook::Tab, VirtualKey::Tab, "TAB"},
    {Hook::LeftBracket, VirtualKey::LeftBracket, "LBRC"},
    {Hook::RightBracket, VirtualKey::RightBracket, "RBRC"},
    {Hook::Backslash, VirtualKey::Backslash, "BSLC"},
    {Hook::CapsLock, VirtualKey::CapsLock, "CAPS"},
    {Hook::Semicolon, VirtualKey::Semicolon, "SCLN"},
    {Hook::Quote, VirtualKey::Quote, "QUOT"},
    {Hook::Enter, VirtualKey::Return, "ENT"},
    {Hook::LeftShift, VirtualKey::LeftShift, "LSHIFT"},
    {Hook::Comma, VirtualKey::Comma, "COMM"},
    {Hook::Dot, VirtualKey::Period, "DOT"},
    {Hook::Slash, VirtualKey::Slash, "SLSH"},
    {Hook::RightShift, VirtualKey::RightShift, "RSHIFT"},
    {Hook::Up, VirtualKey::Up, "UP"},
    {Hook::LeftCtrl, VirtualKey::LeftControl, "LCTRL"},
    {Hook::LeftWin, VirtualKey::LeftWin, "LWIN"},
    {Hook::LeftAlt, VirtualKey::LeftAlt, "LALT"},
    {Hook::Space, VirtualKey::Space, "SPACE"},
    {Hook::RightAlt, VirtualKey::RightAlt, "RALT"},
    {Hook::Fn, 0, "FN"}, // handled inside the keyboard
    {Hook::App, VirtualKey::Apps, "APP"},
    {Hook::RightCtrl, VirtualKey::RightControl, "RCTRL"},
    {Hook::Left, VirtualKey::Left, "LEFT"},
    {Hook::Down, VirtualKey::Down, "DOWN"},
    {Hook::Right, VirtualKey::Right, "RIGHT"},
    {Hook::NumLock, VirtualKey::NumLock, "NUM"},
    {Hook::PadSlash, VirtualKey::Divide, "PSLS"},
    {Hook::PadAsterisk, VirtualKey::Multiply, "PAST"},
    {Hook::PadMinus, VirtualKey::Subtract, "PMNS"},
    {Hook::PadPlus, VirtualKey::Add, "PPLS"},
    {Hook::PadEnter, 0, "PENT"}, // reports the code of Enter
    {Hook::PadDot, VirtualKey::Decimal, "PDOT"},
    {Hook::Pad0, VirtualKey::numpad(0), "P0"},
};

struct KeyTables {
    QHash<int, int> typeByCode;
    QVector<QString> labels; // indexed by type
};

// `labels` must already be sized to hold `type`, since the assignment by index does not grow it.
void add(KeyTables &t, int type, int keyCode, const QString &label)
{
    // Fn and PadEnter both carry 0. Inserted, they would share one hash entry, and code 0 would
    // resolve to the later of them, PadEnter.
    if (keyCode != 0)
        t.typeByCode.insert(keyCode, type);
    t.labels[type] = label;
}

KeyTables buildTables()
{
    KeyTables t;
    t.labels.resize(Hook::TypeCount);
    // The runs rely on consecutive enum values: i = 12 gives F1 + 11 = 12, which is F12.
    for (int i = 1; i <= 12; ++i)
        add(t, Hook::F1 + i - 1, VirtualKey::function(i), QStringLiteral("F%1").arg(i));
    for (char c = 'A'; c <= 'Z'; ++c)
        add(t, Hook::A + (c - 'A'), VirtualKey::letter(c), QString(QLatin1Char(c)));
    for (int n = 0; n <= 9; ++n)
        add(t, Hook::Digit0 + n, VirtualKey::digit(n), QString::number(n));
    // Starts at 1 because Pad0 comes after Pad9 in the numbering; it gets its entry from the named
    // keys instead.
    for (int n = 1; n <= 9; ++n)
        add(t, Hook::Pad1 + n - 1, VirtualKey::numpad(n), QStringLiteral("P%1").arg(n));
    for (const NamedKey &k : kNamedKeys)
        add(t, k.type, k.keyCode, QLatin1String(k.label));
    return t;
}

const KeyTables &tables()
{
    // Built on the first call, so no QString or QHash is set up during static initialization; C++
    // also guarantees that concurrent first calls build it once.
    static const KeyTables t = buildTables();
    return t;
}

} // namespace

Hook::Hook()
{
    // String-based connections name the argument "Type".
    qRegisterMetaType<Hook::Type>("Type");
}

// Defined here, where `KeyEventFilter` is a complete type, because `unique_ptr` needs that to
// delete it.
Hook::~Hook() = default;

bool Hook::installHook()
{
    // A repeated call keeps the existing filter, so a key is not reported twice.
    if (m_filter)
        return true;
    if (!QCoreApplication::instance()) {
        qCWarning(lcHook) << "Key test: no application to listen to, keys are not shown";
        return false;
    }
    m_filter = std::make_unique<KeyEventFilter>(this);
    return true;
}

void Hook::takeKeysWhileShown(QWidget *owner) { m_keyOwner = owner; }

bool Hook::takesKeysOf(const QObject *window) const
{
    // `m_keyOwner` is a QPointer and turns null when the widget is destroyed, so a dead owner
    // takes no keys.
    if (!m_keyOwner || !m_keyOwner->isVisible())
        return false;
    const QWidget *top = m_keyOwner->window();
    // Compares with the QWindow behind the owner's top-level widget, so `window` has to be that
    // QWindow; a QWidget passed here does not match.
    return window == top->windowHandle();
}

void Hook::processKey(int keyCode, bool down)
{
    const int type = typeForKeyCode(keyCode);
    qCDebug(lcHook) << "key code" << Qt::hex << keyCode << (down ? "down" : "up") << "type" << Qt::dec
                    << type;
    if (type < 0)
        return;
    if (down)
        emit sendPressKeyType(static_cast<Type>(type));
    else
        emit sendUpKeyType(static_cast<Type>(type));
}

// The fallback is -1 because 0 is a valid type, Esc.
int Hook::typeForKeyCode(int keyCode) { return tables().typeByCode.value(keyCode, -1); }

QString Hook::label(int type)
{
    const QVector<QString> &labels = tables().labels;
    return type >= 0 && type < labels.size() ? labels.at(type) : QString();
}
