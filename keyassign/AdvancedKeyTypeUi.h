#pragma once

#include "BindInfo.h"
#include "KeyInfo.h"

#include <QList>
#include <QVariant>
#include <QVector>

#include <array>

class AdvanceKeySetWindow;
class KeyboardAction;
class QWidget;

// The widget side of each advanced-key type (core's AdvancedKeyTypes holds
// its values, app's BindingRecords its record): the chooser's entry, the set
// window that edits a binding and reads it back, and what the binding's row
// of the advanced-key list shows.
struct AdvancedKeyTypeUi {
    BindKeyType type;
    // Title and description in the type chooser, translated in the context
    // "AdvanceTypeChooseWindow"; null: the chooser does not offer the type.
    const char *chooserTitle;
    const char *chooserDescription;
    AdvanceKeySetWindow *(*createWindow)(QWidget *parent, KeyboardAction *worker);
    // The window's binding as a record; invalid when the window is of
    // another type's class.
    QVariant (*readWindow)(AdvanceKeySetWindow *window);
    // The keys the row shows in as many frames (KeyNone: an empty frame).
    QList<int> (*boundKeys)(const KeyInfo &key);
    int keyFrames;
    // The row shows the macro's name in one wide frame instead of keys.
    bool showsMacroName;
    // The window sets travels, on the keyboard's own steps.
    bool setsTravel = false;
};

namespace AdvancedKeyTypeUis {

// The types the chooser offers, top to bottom: SOCD comes before MACRO
// although its type number is higher, and RS bindings are only read from
// the keyboard.
constexpr std::array<BindKeyType, 7> kChooserOrder{BindDKS, BindMPT,  BindMT,   BindTGL,
                                                   BindEND, BindSOCD, BindMACRO};

// Every type, ascending by BindKeyType.
const QVector<AdvancedKeyTypeUi> &all();
// The row of a type; null for numbers without a type.
const AdvancedKeyTypeUi *of(int bindType);

} // namespace AdvancedKeyTypeUis
