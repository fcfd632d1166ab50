/*
 * Turns key numbers into labels and back through one shared map. fillKeyNameMap() copies the
 * constant table into g_keyNameMap, and getKeyName() and getKeyType() then read that map. The map
 * has no lock, so the fill must be finished before another thread looks anything up. Until then
 * getKeyName() gives an empty text and getKeyType() gives 0.
 */
#include "KeyType.h"

#include "CoreLog.h"

#include <utility>

QMap<int, QString> g_keyNameMap;

namespace {

// Holds plain pointers so that the table can be constexpr; the QString objects are made when the
// map is filled.
struct KeyLabel {
    int type;
    const char *label; // UTF-8
};

// clang-format off
constexpr KeyLabel kKeyLabels[] = {
    {-1, "\u25B3"},
    {0, "Esc"},
    {1, "F1"}, {2, "F2"}, {3, "F3"}, {4, "F4"}, {5, "F5"}, {6, "F6"},
    {7, "F7"}, {8, "F8"}, {9, "F9"}, {10, "F10"}, {11, "F11"}, {12, "F12"},
    {13, "Print"}, {14, "Scroll"}, {15, "Pause"},
    {16, "`~"},
    {17, "1"}, {18, "2"}, {19, "3"}, {20, "4"}, {21, "5"},
    {22, "6"}, {23, "7"}, {24, "8"}, {25, "9"}, {26, "0"},
    {27, "-_"}, {28, "=+"}, {29, "Backspace"},
    {30, "Ins"}, {31, "Home"}, {32, "PgUp"},
    {33, "Tab"},
    {34, "Q"}, {35, "W"}, {36, "E"}, {37, "R"}, {38, "T"},
    {39, "Y"}, {40, "U"}, {41, "I"}, {42, "O"}, {43, "P"},
    {44, "["}, {45, "]"}, {46, "\\"},
    {47, "Del"}, {48, "End"}, {49, "PgDn"},
    {50, "Caps"},
    {51, "A"}, {52, "S"}, {53, "D"}, {54, "F"}, {55, "G"},
    {56, "H"}, {57, "J"}, {58, "K"}, {59, "L"},
    {60, ";"}, {61, "'"}, {62, "Enter"},
    {63, "L-Shift"},
    {64, "Z"}, {65, "X"}, {66, "C"}, {67, "V"}, {68, "B"}, {69, "N"}, {70, "M"},
    {71, ","}, {72, "."}, {73, "/"},
    {74, "R-Shift"}, {75, "\u2191"},
    {76, "L-Ctrl"}, {77, "L-Win"}, {78, "L-Alt"},
    {79, "SpaceBar"}, {80, "R-Alt"}, {81, "Fn"},
    {82, "Menu"}, {83, "R-Ctrl"},
    {84, "\u2190"}, {85, "\u2193"}, {86, "\u2192"},
    {87, "Num"}, {88, "Num/"}, {89, "Num*"}, {90, "Num-"},
    {91, "Num7"}, {92, "Num8"}, {93, "Num9"},
    {94, "Num4"}, {95, "Num5"}, {96, "Num6"},
    {97, "Num1"}, {98, "Num2"}, {99, "Num3"},
    {100, "Num0"}, {101, "Num."}, {102, "Num+"}, {103, "R-Enter"},
    {110, "KNOB"},
    {112, "APP"},
    {113, "\u25BA\u25BA"}, {114, "\u25C4\u25C4"},
    {115, "Play"}, {116, "Stop"}, {117, "Mute"}, {118, "Vol+"}, {119, "Vol-"},
    {120, "SCLight+"}, {121, "SCLight-"},
    {122, "Media"}, {123, "Email"}, {124, "Calc"}, {125, "File"},
    {126, "Search"}, {127, "3W"}, {128, "Back"}, {129, "Forward"},
    {130, "Desktop"}, {131, "Lauachpad"}, {132, "Refresh"},
    {133, "Marks"}, {134, "Power"}, {135, "Sleep"},
    {137, "Fn1"}, {138, "Fn2"}, {139, "Fn3"},
    {140, "Reset"},
    {141, "RGB\nON/OFF"},
    {142, "Dir"},
    {143, "RGB\nM+"},
    {144, "Light+"}, {145, "Light-"}, {146, "Spd+"}, {147, "Spd-"},
    {148, "\u25B3"},
    {149, "LockWin"},
    {150, "WIN"}, {151, "MAC"}, {152, "RESET"}, {153, "ADJ"},
    {154, "FN"}, {155, "F13"}, {156, "R-Win"},
    {157, "Contral"}, {158, "MAC Search"}, {159, "Siri"}, {160, "Scrshot"},
    {161, "LOGO\nON"}, {162, "LOGO\nM+"}, {163, "LOGO\nM-"},
    {164, "LOGO\nB+"}, {165, "LOGO\nB-"}, {166, "LOGO\nS+"}, {167, "LOGO\nS-"},
    {168, "RGB\nM-"},
};
// clang-format on

} // namespace

// A second call is harmless: insert() replaces the value of a number already present, so the map
// ends up the same.
void initKeyNameMap() { fillKeyNameMap(); }

void fillKeyNameMap()
{
    for (const KeyLabel &entry : kKeyLabels)
        g_keyNameMap.insert(entry.type, QString::fromUtf8(entry.label));
    // Prints the whole map, but only when debug output is enabled for lcCore, whose default
    // threshold is info.
    qCDebug(lcCore) << g_keyNameMap;
}

// Lookups go through a const reference so that readers on other threads
// never detach the shared map.
QString getKeyName(int keyType) { return std::as_const(g_keyNameMap).value(keyType); }

// Linear scan in key order, so the lowest number wins where labels repeat: the triangle belongs to
// -1 and 148, and the result is -1. Case counts: "Reset" gives 140, "RESET" gives 152.
int getKeyType(const QString &keyName)
{
    const QMap<int, QString> &map = g_keyNameMap;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == keyName)
            return it.key();
    }
    // The same value as a real match on "Esc", so a caller cannot tell the two apart. Number 104
    // has no label, and its empty name comes back as 0.
    return 0;
}
