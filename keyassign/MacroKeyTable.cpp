/*
 * Builds the map from the Qt code of a key event to the label under which the macro window records
 * it. labels() walks kRows, asks getKeyName() for the label of each key number and stores it under
 * the row's Qt code. The labels are looked up during the call, so the key-name table has to be
 * filled before it, and the returned map does not follow later changes to that table.
 */
#include "MacroKeyTable.h"

#include "KeyAssignLog.h"
#include "KeyType.h"

#include <Qt>

namespace {

// Several Qt codes may share one key number, as Key_Meta, Key_Super_L and Key_Super_R all do with
// 77; a Qt code itself stands in one row only, since a second insert would replace the first.
struct KeyRow {
    int qtKey;
    int keyType;
};

// In the order of the key numbering. Qt gives both keys of a modifier pair
// one code, so either records with the left-hand label; on Linux the
// Windows keys arrive as Super and the right Alt may arrive as AltGr.
// clang-format off
constexpr KeyRow kRows[] = {
    {Qt::Key_Escape, 0},
    {Qt::Key_F1, 1}, {Qt::Key_F2, 2}, {Qt::Key_F3, 3}, {Qt::Key_F4, 4}, {Qt::Key_F5, 5}, {Qt::Key_F6, 6},
    {Qt::Key_F7, 7}, {Qt::Key_F8, 8}, {Qt::Key_F9, 9}, {Qt::Key_F10, 10}, {Qt::Key_F11, 11}, {Qt::Key_F12, 12},
    {Qt::Key_Print, 13}, {Qt::Key_ScrollLock, 14}, {Qt::Key_Pause, 15},
    {Qt::Key_QuoteLeft, 16},
    {Qt::Key_1, 17}, {Qt::Key_2, 18}, {Qt::Key_3, 19}, {Qt::Key_4, 20}, {Qt::Key_5, 21},
    {Qt::Key_6, 22}, {Qt::Key_7, 23}, {Qt::Key_8, 24}, {Qt::Key_9, 25}, {Qt::Key_0, 26},
    {Qt::Key_Minus, 27}, {Qt::Key_Plus, 28}, {Qt::Key_Backspace, 29},
    {Qt::Key_Insert, 30}, {Qt::Key_Home, 31}, {Qt::Key_PageUp, 32},
    {Qt::Key_Tab, 33},
    {Qt::Key_Q, 34}, {Qt::Key_W, 35}, {Qt::Key_E, 36}, {Qt::Key_R, 37}, {Qt::Key_T, 38},
    {Qt::Key_Y, 39}, {Qt::Key_U, 40}, {Qt::Key_I, 41}, {Qt::Key_O, 42}, {Qt::Key_P, 43},
    {Qt::Key_BracketLeft, 44}, {Qt::Key_BracketRight, 45}, {Qt::Key_Backslash, 46},
    {Qt::Key_Delete, 47}, {Qt::Key_End, 48}, {Qt::Key_PageDown, 49},
    {Qt::Key_CapsLock, 50},
    {Qt::Key_A, 51}, {Qt::Key_S, 52}, {Qt::Key_D, 53}, {Qt::Key_F, 54}, {Qt::Key_G, 55},
    {Qt::Key_H, 56}, {Qt::Key_J, 57}, {Qt::Key_K, 58}, {Qt::Key_L, 59},
    {Qt::Key_Semicolon, 60}, {Qt::Key_Apostrophe, 61}, {Qt::Key_Return, 62},
    {Qt::Key_Shift, 63},
    {Qt::Key_Z, 64}, {Qt::Key_X, 65}, {Qt::Key_C, 66}, {Qt::Key_V, 67}, {Qt::Key_B, 68}, {Qt::Key_N, 69},
    {Qt::Key_M, 70},
    {Qt::Key_Comma, 71}, {Qt::Key_Period, 72}, {Qt::Key_Slash, 73},
    {Qt::Key_Up, 75},
    {Qt::Key_Control, 76}, {Qt::Key_Meta, 77}, {Qt::Key_Super_L, 77}, {Qt::Key_Super_R, 77},
    {Qt::Key_Alt, 78}, {Qt::Key_AltGr, 78},
    {Qt::Key_Space, 79},
    {Qt::Key_Left, 84}, {Qt::Key_Down, 85}, {Qt::Key_Right, 86},
    {Qt::Key_NumLock, 87}, {Qt::Key_Asterisk, 89}, {Qt::Key_Enter, 103},
};
// clang-format on

} // namespace

QMap<int, QString> MacroKeyTable::labels()
{
    QMap<int, QString> table;
    for (const KeyRow &row : kRows) {
        const QString label = getKeyName(row.keyType);
        // A key without a label is left out rather than mapped to an empty string. The recorder
        // tests with contains(), so such a key records nothing instead of a nameless step.
        if (label.isEmpty()) {
            qCWarning(lcKeyAssign) << "no label for key" << row.keyType
                                   << "; the key-name table is not filled";
            continue;
        }
        table.insert(row.qtKey, label);
    }
    return table;
}
