#pragma once

#include <QObject>
#include <QSet>

class Hook;
class QKeyEvent;

// Linux layer of the key test's hook: an application-wide event filter that
// turns the key events reaching the program's windows into virtual-key codes
// for Hook::processKey. It sees only keys typed into this program.
//
// Each event is counted once, where the platform delivers it (the window),
// not again as it travels through the widgets. Auto-repeats are skipped.
// Keys still held when a window loses the focus are reported released, as
// their release may go to another program. A window whose keys the hook
// takes (Hook::takesKeysOf) does not see them.
class KeyEventFilter : public QObject
{
    Q_OBJECT

public:
    // What the native scan code of a key event means.
    enum class ScanCodes {
        Unknown,  // not used: the Qt key decides
        XkbEvdev, // XKB keycode, the kernel's evdev code + 8 (xcb, Wayland)
    };
    static ScanCodes platformScanCodes();

    // Installs itself on the application; removes itself when destroyed.
    explicit KeyEventFilter(Hook *hook, ScanCodes scanCodes = platformScanCodes());
    ~KeyEventFilter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keyEvent(const QKeyEvent &event);
    void releaseHeldKeys();

    Hook *m_hook;
    ScanCodes m_scanCodes;
    QSet<int> m_held;
};
