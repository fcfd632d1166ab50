/*
 * Builds one constant table that holds, for each binding type, how to open its set window, how to
 * read the edited record back and which keys its list row shows. Callers find a row by type number
 * through of() and call the function pointers in it, most of them instances of the templates
 * create and read, so they need no switch over types of their own. The table is filled during
 * static initialisation, so code in another source file that runs before main must not rely on it.
 */
#include "AdvancedKeyTypeUi.h"

#include "DKSSetWindow.h"
#include "ENDSetWindow.h"
#include "MPTSetWindow.h"
#include "MTSetWindow.h"
#include "MacroSetWindow.h"
#include "RSSetWindow.h"
#include "SOCDSetWindow.h"
#include "TGLSetWindow.h"

#include <QCoreApplication>

namespace {

// The general form drops the worker, because these windows are built from a parent alone. The
// unnamed parameter stays so that each instance fits the createWindow pointer.
template<typename Window>
AdvanceKeySetWindow *create(QWidget *parent, KeyboardAction *)
{
    return new Window(parent);
}

// Must stand before the table: naming create<DKSSetWindow> there first would instantiate the
// general form, which has no way to hand the worker on.
template<>
AdvanceKeySetWindow *create<DKSSetWindow>(QWidget *parent, KeyboardAction *worker)
{
    return new DKSSetWindow(parent, worker);
}

// The getter is a template argument, not a function argument, so each instance is a plain function
// that fits readWindow.
template<typename Window, typename Record, Record (Window::*Getter)() const>
QVariant read(AdvanceKeySetWindow *window)
{
    // The cast gives null for a null window as well as for one of another class. Both end in an
    // invalid QVariant, which a caller can tell from a record with default values.
    auto *typed = qobject_cast<Window *>(window);
    return typed ? QVariant::fromValue((typed->*Getter)()) : QVariant();
}

// clang-format off
const QVector<AdvancedKeyTypeUi> kTypes{
    {BindDKS,
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "动态键程（DKS）"),
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "单个按键实现4种功能:您可以根据4种不同的按压程度绑定1至4种功能。"),
     &create<DKSSetWindow>, &read<DKSSetWindow, DKSInfo, &DKSSetWindow::getDKSInfo>,
     [](const KeyInfo &k) { return k.dksInfo.bindKey; }, 4, false, true},
    {BindMPT,
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "多点触发（MPT）"),
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "单个按键可在三个不用的深度触发三个不同的按键。"),
     &create<MPTSetWindow>, &read<MPTSetWindow, MPTInfo, &MPTSetWindow::getMPTInfo>,
     [](const KeyInfo &k) { return k.mptInfo.bindKey; }, 3, false, true},
    {BindMT,
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "按住/单击（MT）"),
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "单个按键实现2种功能:按住按键为一种，单击按键为另一种。"),
     &create<MTSetWindow>, &read<MTSetWindow, MTInfo, &MTSetWindow::getMTInfo>,
     [](const KeyInfo &k) { return QList<int>{k.mtInfo.pressType, k.mtInfo.clickType}; }, 2, false},
    {BindTGL,
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "切换开关（TGL）"),
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "单击按键可开关持续触发。按住按键则为正常触发行为。"),
     &create<TGLSetWindow>, &read<TGLSetWindow, TGLInfo, &TGLSetWindow::getTGLInfo>,
     [](const KeyInfo &k) { return QList<int>{k.tglInfo.switchType}; }, 1, false},
    {BindEND,
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "释放触发（END）"),
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "单个按键可在松开时发送另一个按键。"),
     &create<ENDSetWindow>, &read<ENDSetWindow, ENDInfo, &ENDSetWindow::getENDInfo>,
     [](const KeyInfo &k) { return QList<int>{k.endInfo.switchType}; }, 1, false},
    {BindMACRO,
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "宏指令（MACRO）"),
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "给按键设置一串指令，已发送多个按键。"),
     &create<MacroSetWindow>, &read<MacroSetWindow, MACROInfo, &MacroSetWindow::getMACROInfo>,
     [](const KeyInfo &) { return QList<int>{}; }, 1, true},
    {BindSOCD,
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "SOCD（SOCD）"),
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "绑定两个按键，后按下的按键会强制释放前一个按键，同一时刻只会触发一个按键。"),
     &create<SOCDSetWindow>, &read<SOCDSetWindow, SOCDInfo, &SOCDSetWindow::getSOCDInfo>,
     [](const KeyInfo &k) { return QList<int>{k.socdInfo.switchType}; }, 1, false},
    // The keyboard may hold RS pairs; they are shown and edited, not offered.
    {BindRS, nullptr, nullptr,
     &create<RSSetWindow>, &read<RSSetWindow, RSInfo, &RSSetWindow::getRSInfo>,
     [](const KeyInfo &k) { return QList<int>{k.rsInfo.switchType}; }, 1, false},
};
// clang-format on

} // namespace

const QVector<AdvancedKeyTypeUi> &AdvancedKeyTypeUis::all() { return kTypes; }

// Takes an int so that a raw type number can be looked up without a cast. BindSOCD, for example,
// is found at the seventh row, after six that do not match.
const AdvancedKeyTypeUi *AdvancedKeyTypeUis::of(int bindType)
{
    // Iterates by reference because the address of the element is returned; a copy would be gone
    // on return. The table is constant, so the pointer stays valid for the rest of the run.
    for (const AdvancedKeyTypeUi &t : kTypes) {
        if (t.type == bindType)
            return &t;
    }
    return nullptr;
}
