// The eight advanced-key set windows, the DKS travel popup and an OK that a
// window refuses, in Chinese and English.

#include "Gallery.h"

#include "DKSSetWindow.h"
#include "ENDSetWindow.h"
#include "KeyType.h"
#include "MPTSetWindow.h"
#include "MTSetWindow.h"
#include "MacroFile.h"
#include "MacroRecorderHooks.h"
#include "MacroSetWindow.h"
#include "MacroTableWgt.h"
#include "RSSetWindow.h"
#include "SOCDSetWindow.h"
#include "SessionState.h"
#include "TGLSetWindow.h"
#include "TouchDisModifyWindow.h"
#include "TravelEntryRow.h"
#include "TravelUnits.h"

#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QToolButton>

#include <memory>

namespace {

constexpr int kKeyA = 51;
constexpr int kKeyD = 53;
constexpr int kKeyW = 35;
constexpr int kKeyS = 52;
constexpr int kSpace = 79;

KeyInfo keyA()
{
    KeyInfo info;
    info.firstType = kKeyA;
    info.keyType = kKeyA;
    return info;
}

void shootSetWindow(AdvanceKeySetWindow &window, const QString &name)
{
    gallery::save(&window, QStringLiteral("setwindow-") + name);
}

// A window as the page opens it for key A, before any binding is loaded.
template<class Window>
std::unique_ptr<Window> openedForA()
{
    auto window = std::make_unique<Window>();
    window->setKeyInfo(keyA());
    return window;
}

// Three pictures: the window as opened, with a binding loaded, and the travel popup over it. The
// travels rely on the precision that gallerySetWindows() applies first.
void dks()
{
    auto window = openedForA<DKSSetWindow>();
    shootSetWindow(*window, QStringLiteral("dks-new"));

    KeyInfo bound = keyA();
    bound.dksInfo.touchDis = {0.8, getMaxTouchDis(), getMaxTouchDis(), 0.8};
    // Keys and trigger strings belong together by position. The third place is left empty, KeyNone
    // with a string of zeros, so that bound and unbound places show side by side.
    bound.dksInfo.bindKey = {kKeyA, kKeyW, KeyNone, kSpace};
    bound.dksInfo.triggerValue = QStringList{QStringLiteral("1100000"), QStringLiteral("0011100"),
                                             QStringLiteral("0000000"), QStringLiteral("1010101")};
    window->loadBindInfo(bound);
    shootSetWindow(*window, QStringLiteral("dks-bound"));

    // A child of the window, so it is deleted along with it at the end of the function.
    auto *popup = new TouchDisModifyWindow(window.get());
    popup->travelRow->setIndex(touchDisToIndex(0.8));
    gallery::save(popup, QStringLiteral("setwindow-dks-popup"));
}

void mpt()
{
    auto window = openedForA<MPTSetWindow>();
    shootSetWindow(*window, QStringLiteral("mpt-new"));
    KeyInfo bound = keyA();
    bound.mptInfo.bindKey = {kKeyA, kKeyS, kKeyD};
    // In thousandths of a millimetre, where the DKS travels above are in millimetres: 0.5, 2.01
    // and 4.0 mm, the last being the end of the range.
    bound.mptInfo.triggerValue = {500, 2010, 4000};
    window->loadBindInfo(bound);
    shootSetWindow(*window, QStringLiteral("mpt-bound"));
}

void holdWindows()
{
    auto mt = openedForA<MTSetWindow>();
    KeyInfo bound = keyA();
    bound.mtInfo.pressType = 63; // L-Shift
    bound.mtInfo.clickType = kKeyA;
    bound.mtInfo.delay = 350;
    mt->loadBindInfo(bound);
    shootSetWindow(*mt, QStringLiteral("mt"));
    // The temporary window lives until the end of the whole statement, so it still exists while
    // its picture is taken.
    shootSetWindow(*openedForA<TGLSetWindow>(), QStringLiteral("tgl"));
}

void switchWindows()
{
    shootSetWindow(*openedForA<ENDSetWindow>(), QStringLiteral("end"));

    KeyInfo bound = keyA();
    bound.socdInfo.switchType = kKeyD;
    auto socd = openedForA<SOCDSetWindow>();
    socd->loadBindInfo(bound);
    shootSetWindow(*socd, QStringLiteral("socd"));

    // A new RS pair with the key itself as partner: OK is refused.
    auto rs = openedForA<RSSetWindow>();
    shootSetWindow(*rs, QStringLiteral("rs"));
    rs->headerOkBtn->click();
    // Relies on click() returning while the box is still open as a child of the window. If OK
    // raised no box, this picture is simply not saved.
    if (auto *box = rs->findChild<QMessageBox *>())
        gallery::save(box, QStringLiteral("setwindow-rs-refused"));
}

void macro()
{
    auto window = openedForA<MacroSetWindow>();
    shootSetWindow(*window, QStringLiteral("macro-new"));
    QListWidget *list = window->macroTableWgt->macroList;
    // Needs two listed macros, which is why gallerySetWindows() writes two files first. With fewer
    // there would be no row 1, and currentItem() would be null in the next line.
    list->setCurrentRow(1);
    emit window->macroTableWgt->sigMacroGroupInfo(list->currentItem()->text());
    shootSetWindow(*window, QStringLiteral("macro-chosen"));

    // The keyboard's own macro (its second), named by no profile.
    auto own = openedForA<MacroSetWindow>();
    KeyInfo held = keyA();
    held.macroInfo.key = held.firstType;
    // The macro's index, counted from 0, sits above the low eight bits: index 1 gives 256, the
    // second macro.
    held.macroInfo.extraValue = 1 << 8;
    own->loadBindInfo(held);
    shootSetWindow(*own, QStringLiteral("macro-keyboard"));
}

void scenes()
{
    dks();
    mpt();
    holdWindows();
    switchWindows();
    macro();
}

// One recorded key event; the delay is in milliseconds. A key press takes two steps, one down and
// one up.
MACRO_Key step(const char *label, bool down, int delay)
{
    MACRO_Key s;
    s.keyName = QString::fromUtf8(label);
    s.keyDown = down;
    s.delay = delay;
    return s;
}

} // namespace

void gallerySetWindows()
{
    // Steps of 0.01 mm from 0.1 to 4.0 mm. This comes before any window is built, since dks() asks
    // for the greatest travel and turns 0.8 mm into an index.
    applyTouchDisPrecision(10, 100, 4000);
    // A relative path: runScene() has made a temporary folder the current one, so the macro files
    // disappear with it.
    QDir().mkdir(QStringLiteral("Macro"));
    MacroFile::write(
        MacroFile::pathFor(QStringLiteral("Macro"), QStringLiteral("copy")),
        {step("L-Ctrl", true, 40), step("C", true, 66), step("C", false, 52), step("L-Ctrl", false, 10)});
    MacroFile::write(
        MacroFile::pathFor(QStringLiteral("Macro"), QStringLiteral("jump-crouch")),
        {step("SpaceBar", true, 30), step("SpaceBar", false, 0), step("C", true, 120), step("C", false, 10)});
    // Replaces the message hook with one that does nothing, so no message shown through it can
    // hold up the scene. The hooks are a shared instance, hence the reset once the windows are
    // done.
    MacroRecorderHooks::instance().message = [](QWidget *, QMessageBox::Icon, const QString &,
                                                const QString &) {};
    scenes();
    MacroRecorderHooks::reset();
}

static const gallery::Scene s_setWindowsScene("setwindows", gallerySetWindows);
