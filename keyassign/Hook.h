#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcHook)

class KeyEventFilter;
class QWidget;

// The key test's keyboard hook: turns each key event the program receives
// into its own key numbering and reports it as a press or a release.
// Platform-neutral: the platform layer (KeyEventFilter) feeds processKey()
// with a virtual-key code (VirtualKey.h) and its direction.
class Hook : public QObject
{
    Q_OBJECT

public:
    // The hook's own key numbering, 0..103; it differs from KeyType.
    // clang-format off
    enum Type {
        Esc = 0,
        F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
        A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
        Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
        PrintScreen, ScrollLock, Pause, Insert, Home, PageUp, Delete, End, PageDown,
        Grave, Minus, Equal, Backspace, Tab, LeftBracket, RightBracket, Backslash,
        CapsLock, Semicolon, Quote, Enter, LeftShift, Comma, Dot, Slash, RightShift, Up,
        LeftCtrl, LeftWin, LeftAlt, Space, RightAlt, Fn, App, RightCtrl, Left, Down, Right,
        NumLock, PadSlash, PadAsterisk, PadMinus, PadPlus, PadEnter, PadDot,
        Pad1, Pad2, Pad3, Pad4, Pad5, Pad6, Pad7, Pad8, Pad9,
        Pad0,
    };
    // clang-format on
    Q_ENUM(Type)
    static constexpr int TypeCount = Pad0 + 1;

    Hook();
    ~Hook() override;

    // Starts listening to the program's key events; true when listening
    // (also when already installed). Stops when the hook is destroyed.
    bool installHook();

    // While `owner` is visible, key presses and releases delivered to its
    // window are the key test's alone: no control of that window sees them
    // (Space or Enter would press the focused button). Other windows keep
    // their keys. Null: every key event goes on as well.
    void takeKeysWhileShown(QWidget *owner);
    // True when a key event delivered to `window` goes to the key test only.
    bool takesKeysOf(const QObject *window) const;

    // The one entry point of the platform layers: a key went down or up.
    // Codes the table lacks are dropped.
    void processKey(int keyCode, bool down);

    // -1 for a code the table lacks.
    static int typeForKeyCode(int keyCode);
    // The short label shown in the key test; empty for an unknown type.
    static QString label(int type);

signals:
    void sendPressKeyType(Hook::Type type);
    void sendUpKeyType(Hook::Type type);

private:
    std::unique_ptr<KeyEventFilter> m_filter;
    QPointer<QWidget> m_keyOwner;
};

static_assert(Hook::F12 == 12 && Hook::Z == 38 && Hook::Digit9 == 48 && Hook::Pad9 == 102
                  && Hook::Pad0 == 103,
              "the key test's numbering is fixed");
