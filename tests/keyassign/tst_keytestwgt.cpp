/*
 * Checks a strip that shows held keys as buttons: a press adds a green one, a release turns it
 * white and starts a single-shot timer, and when that runs out the button goes and the others
 * close up. Most cases call the press and release slots directly, then read text, colour and place
 * back from the child buttons, while the number of child timers tells how many fades are under
 * way. The last case feeds the strip from an installed hook through signals.
 */
#include "Hook.h"
#include "KeyTestWgt.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

namespace {

constexpr QRgb kGreen = qRgb(78, 201, 176);
constexpr QRgb kWhite = qRgb(255, 255, 255);

// One button as sampled, held by value so that it outlives the button. The alpha bits are cleared,
// hence the 0xFFFFFF masks on the constants it is compared with.
struct Key {
    QString label;
    QRgb colour;
    int x;
};

// The strip's buttons row by row, left to right, as painted.
QVector<Key> keys(KeyTestWgt &strip)
{
    QList<QToolButton *> buttons = strip.findChildren<QToolButton *>();
    // The child list need not follow the layout, so position decides. Comparing y before x puts a
    // button at the right end of row one before the first of row two.
    std::sort(buttons.begin(), buttons.end(), [](const QToolButton *a, const QToolButton *b) {
        return std::make_pair(a->y(), a->x()) < std::make_pair(b->y(), b->x());
    });
    QVector<Key> out;
    for (QToolButton *button : buttons) {
        // Left of the label, inside the border.
        const QRgb colour = button->grab().toImage().pixel(4, button->height() / 2);
        out.append({button->text(), colour & 0xFFFFFF, button->x()});
    }
    return out;
}

QStringList labels(KeyTestWgt &strip)
{
    QStringList out;
    for (const Key &k : keys(strip))
        out << k.label;
    return out;
}

int timers(KeyTestWgt &strip) { return strip.findChildren<QTimer *>().size(); }

} // namespace

class TestKeyTestWgt : public QObject
{
    Q_OBJECT

private slots:
    void pressesAndReleasesInOrder();
    void repeatedPressAddsNothing();
    void pressDuringFadeAddsSecondButton();
    void releaseWithoutButtonChangesNothing();
    void manyHeldKeys();
    void heldKeysReleasedWhenWindowLosesFocus();
};

void TestKeyTestWgt::pressesAndReleasesInOrder()
{
    KeyTestWgt strip;
    QCOMPARE(strip.fadeInterval(), 800);
    strip.show();
    for (Hook::Type t : {Hook::A, Hook::S, Hook::D})
        strip.keyPressType(t);
    QVector<Key> shown = keys(strip);
    QCOMPARE(labels(strip), (QStringList{"A", "S", "D"}));
    for (const Key &k : shown)
        QCOMPARE(k.colour & 0xFFFFFF, kGreen & 0xFFFFFF);
    QVERIFY(shown[0].x < shown[1].x && shown[1].x < shown[2].x);
    // Taken before the release, to compare with where "D" stands once "S" is gone.
    const int sPlace = shown[1].x;

    strip.keyUpType(Hook::S);
    shown = keys(strip);
    QCOMPARE(labels(strip), (QStringList{"A", "S", "D"}));
    QCOMPARE(shown[1].colour, kWhite & 0xFFFFFF);
    QCOMPARE(shown[0].colour, kGreen & 0xFFFFFF);
    QCOMPARE(shown[2].colour, kGreen & 0xFFFFFF);

    const QList<QTimer *> fading = strip.findChildren<QTimer *>();
    QCOMPARE(fading.size(), 1);
    QCOMPARE(fading.first()->interval(), 800);
    QVERIFY(fading.first()->isSingleShot());
    QVERIFY(fading.first()->isActive());

    // "D" closes up into the place of "S"; the timer goes too.
    QTRY_COMPARE_WITH_TIMEOUT(labels(strip), (QStringList{"A", "D"}), kWaitMs);
    QCOMPARE(keys(strip)[1].x, sPlace);
    // Waited for on its own, since button and timer need not vanish in the same turn of the event
    // loop.
    QTRY_COMPARE_WITH_TIMEOUT(timers(strip), 0, kWaitMs);
}

void TestKeyTestWgt::repeatedPressAddsNothing()
{
    KeyTestWgt strip;
    // Ten presses with no release are what auto-repeat of a held key looks like; they must give
    // one button.
    for (int i = 0; i < 10; ++i)
        strip.keyPressType(Hook::Space);
    QCOMPARE(labels(strip), QStringList{"SPACE"});
    strip.keyUpType(Hook::Space);
    // The button is fading already, so this second release must not start a second timer.
    strip.keyUpType(Hook::Space);
    QCOMPARE(timers(strip), 1);
}

void TestKeyTestWgt::pressDuringFadeAddsSecondButton()
{
    KeyTestWgt strip;
    strip.setFadeInterval(100);
    strip.show();
    strip.keyPressType(Hook::Pad1);
    strip.keyUpType(Hook::Pad1);
    strip.keyPressType(Hook::Pad1);
    // A timer needs a running event loop to fire, and none runs since the release, so the first
    // "P1" is still there however slow the machine is.
    QVector<Key> shown = keys(strip);
    QCOMPARE(labels(strip), (QStringList{"P1", "P1"}));
    QCOMPARE(shown[0].colour, kWhite & 0xFFFFFF);
    QCOMPARE(shown[1].colour, kGreen & 0xFFFFFF);

    // This release has to find the green button behind the white one of the same key. Stopping at
    // the first "P1" would leave one timer instead of two.
    strip.keyUpType(Hook::Pad1);
    QCOMPARE(timers(strip), 2);
    QTRY_COMPARE_WITH_TIMEOUT(labels(strip), QStringList(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(timers(strip), 0, kWaitMs);
}

void TestKeyTestWgt::releaseWithoutButtonChangesNothing()
{
    KeyTestWgt strip;
    strip.keyPressType(Hook::Esc);
    strip.keyUpType(Hook::F1);
    QCOMPARE(labels(strip), QStringList{"ESC"});
    QCOMPARE(keys(strip)[0].colour, kGreen & 0xFFFFFF);
    QCOMPARE(timers(strip), 0);
}

void TestKeyTestWgt::manyHeldKeys()
{
    KeyTestWgt strip;
    strip.setFadeInterval(50);
    strip.show();
    QStringList expected;
    for (int i = 0; i < 12; ++i) {
        // Relies on F1 to F12 being twelve consecutive enumerators.
        const auto type = static_cast<Hook::Type>(Hook::F1 + i);
        strip.keyPressType(type);
        expected << Hook::label(type);
    }
    QCOMPARE(labels(strip), expected);
    // Every one whole inside the strip, which grew to hold them, none over
    // another.
    const QList<QToolButton *> buttons = strip.findChildren<QToolButton *>();
    const int oneRow = 50;
    QVERIFY(strip.height() > oneRow);
    for (int i = 0; i < buttons.size(); ++i) {
        // geometry() is relative to the parent, so it can be held against the strip's own rect.
        QVERIFY(strip.rect().contains(buttons[i]->geometry()));
        for (int j = i + 1; j < buttons.size(); ++j)
            QVERIFY(!buttons[i]->geometry().intersects(buttons[j]->geometry()));
    }
    // Released in reverse order, so that removal cannot lean on the order of the presses.
    for (int i = 11; i >= 0; --i)
        strip.keyUpType(static_cast<Hook::Type>(Hook::F1 + i));
    QCOMPARE(timers(strip), 12);
    QTRY_COMPARE_WITH_TIMEOUT(labels(strip), QStringList(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(timers(strip), 0, kWaitMs);
    QCOMPARE(strip.height(), oneRow);
}

// The strip fed by the installed hook, as the page wires it.
void TestKeyTestWgt::heldKeysReleasedWhenWindowLosesFocus()
{
    Hook hook;
    QVERIFY(hook.installHook());
    KeyTestWgt strip;
    strip.setFadeInterval(50);
    connect(&hook, &Hook::sendPressKeyType, &strip, &KeyTestWgt::keyPressType);
    connect(&hook, &Hook::sendUpKeyType, &strip, &KeyTestWgt::keyUpType);
    strip.show();
    // windowHandle() is null until the native window exists, and the events below are sent to it.
    QVERIFY(QTest::qWaitForWindowExposed(&strip, kWaitMs));

    QTest::keyPress(strip.windowHandle(), Qt::Key_W);
    QTest::keyPress(strip.windowHandle(), Qt::Key_Alt);
    QCOMPARE(labels(strip), (QStringList{"W", "LALT"}));

    // No key release is sent for W or Alt. The focus loss alone must make the hook report both as
    // up, or the buttons would stay green.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(strip.windowHandle(), &focusOut);
    const QVector<Key> shown = keys(strip);
    QCOMPARE(shown[0].colour, kWhite & 0xFFFFFF);
    QCOMPARE(shown[1].colour, kWhite & 0xFFFFFF);
    QTRY_COMPARE_WITH_TIMEOUT(labels(strip), QStringList(), kWaitMs);
}

TANDRY_TEST_MAIN(TestKeyTestWgt)
#include "tst_keytestwgt.moc"
