/*
 * Translates between one-byte key indices, 16-bit key values and places on each model's key grid.
 * The index table and the grids are constants computed at compile time, while the default key map
 * is expanded from a list of runs on its first use. A caller walks a model's grid with
 * kb2_next_layout_key(), which yields key values, and kb2_code_to_index() turns such a value into
 * its index. The walk keeps its place in the caller's variable, so nothing here changes after the
 * map is built.
 */
#include "KB2KeyTables.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace {

constexpr std::array<uint16_t, 256> makeKeyCodeTable()
{
    std::array<uint16_t, 256> t{};
    t[0x01] = 0xF001; // Fn layer keys
    t[0x02] = 0xF002;
    t[0x03] = 0xF003;
    for (int i = 0x04; i <= 0xA4; ++i) // HID keyboard usages
        t[i] = uint16_t(i);
    t[0xA5] = 0x5081; // system power-down and sleep
    t[0xA6] = 0x5082;
    constexpr uint16_t consumer[] = {0x10CD, 0x10B5, 0x10B6, 0x10B7, 0x10E2, 0x10E9, 0x10EA,
                                     0x1183, 0x118A, 0x1192, 0x1194, 0x1223, 0x1221, 0x1224,
                                     0x1225, 0x1227, 0x122A, 0x129F, 0x12A0, 0x1070, 0x106F};
    // The order of the list is the mapping: its 21 values fill indices 0xAD to 0xC1, so 0x1223
    // gets 0xB8 and 0x1221 gets 0xB9. Inserting a value in the middle would shift the index of
    // those after it.
    for (int i = 0; i < int(std::size(consumer)); ++i)
        t[0xAD + i] = consumer[i];
    t[0xC7] = 0xF312; // lighting functions
    t[0xC8] = 0xF313;
    t[0xD2] = 0x1152; // shortcut keys
    t[0xD3] = 0x182C;
    t[0xD4] = 0x10CF;
    t[0xD5] = 0x1A21;
    for (int i = 0xE0; i <= 0xE8; ++i) // modifiers
        t[i] = uint16_t(i);
    return t;
}

using Block = KB2Plane16;

// clang-format off
struct Cell {
    int column;
    uint16_t value;
};

// Row prefixes shared by the models, from column 0.
constexpr uint16_t kRowF[] = {0x29, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
                              0x40, 0x41, 0x42, 0x43, 0x44, 0x45};
constexpr uint16_t kRowN[] = {0x35, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23,
                              0x24, 0x25, 0x26, 0x27, 0x2D, 0x2E, 0x2A};
constexpr uint16_t kRowQ[] = {0x2B, 0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C,
                              0x18, 0x0C, 0x12, 0x13, 0x2F, 0x30, 0x31};
// A 0 in a row is an empty cell, which kb2_next_layout_key() skips. Here it fills column 12 so
// that Enter (0x28) stays in column 13.
constexpr uint16_t kRowA[] = {0x39, 0x04, 0x16, 0x07, 0x09, 0x0A, 0x0B,
                              0x0D, 0x0E, 0x0F, 0x33, 0x34, 0x00, 0x28};
constexpr uint16_t kRowZ[] = {0xE1, 0x00, 0x1D, 0x1B, 0x06, 0x19,
                              0x05, 0x11, 0x10, 0x36, 0x37, 0x38};
constexpr uint16_t kRowB[] = {0xE0, 0xE3, 0xE2, 0x00, 0x00, 0x00, 0x2C};

// Copies the first `take` cells of a shared row, or the whole row by default, to the start of
// `row`. Its zeros are copied too, so it must run before any put() into the same columns.
template <size_t N>
constexpr void prefix(Block &b, int row, const uint16_t (&cells)[N], size_t take = N)
{
    for (size_t c = 0; c < take && c < N; ++c)
        b[size_t(row * kKB2Columns) + c] = cells[c];
}

// Writes single cells over whatever the row holds. The column is simply added to the row's offset,
// so one past the row's end would land in the next row.
constexpr void put(Block &b, int row, std::initializer_list<Cell> cells)
{
    for (const Cell &cell : cells)
        b[size_t(row * kKB2Columns + cell.column)] = cell.value;
}

// Esc in column 0, F1-F12 in columns 2-13.
constexpr void spacedFunctionRow(Block &b)
{
    put(b, 0, {{0, 0x29}});
    for (int f = 0; f < 12; ++f)
        put(b, 0, {{2 + f, uint16_t(0x3A + f)}});
}

// Esc in column 0 of the number row, in place of `~.
constexpr void escNumberRow(Block &b)
{
    prefix(b, 1, kRowN);
    // Has to come after prefix(), which has just written 0x35 into this cell.
    put(b, 1, {{0, 0x29}});
}

// In each of these builders the number of non-zero cells equals the number in its name, a useful
// check after an edit. Here the rows hold 16, 21, 21, 16, 17 and 13 keys, which makes 104.
constexpr Block keys104()
{
    Block b{};
    prefix(b, 0, kRowF);
    put(b, 0, {{13, 0x46}, {14, 0x47}, {15, 0x48}});
    prefix(b, 1, kRowN);
    put(b, 1, {{14, 0x49}, {15, 0x4A}, {16, 0x4B}, {17, 0x53}, {18, 0x54}, {19, 0x55}, {20, 0x56}});
    prefix(b, 2, kRowQ);
    put(b, 2, {{14, 0x4C}, {15, 0x4D}, {16, 0x4E}, {17, 0x5F}, {18, 0x60}, {19, 0x61}, {20, 0x57}});
    prefix(b, 3, kRowA);
    put(b, 3, {{17, 0x5C}, {18, 0x5D}, {19, 0x5E}});
    prefix(b, 4, kRowZ);
    put(b, 4, {{13, 0xE5}, {15, 0x52}, {17, 0x59}, {18, 0x5A}, {19, 0x5B}, {20, 0x58}});
    prefix(b, 5, kRowB);
    put(b, 5, {{10, 0xE6}, {11, 0xF001}, {12, 0x65}, {13, 0xE4}, {14, 0x50}, {15, 0x51},
               {16, 0x4F}, {17, 0x62}, {19, 0x63}});
    return b;
}

constexpr Block keys87()
{
    Block b{};
    prefix(b, 0, kRowF);
    put(b, 0, {{14, 0x46}, {15, 0x47}, {16, 0x48}});
    prefix(b, 1, kRowN);
    put(b, 1, {{14, 0x49}, {15, 0x4A}, {16, 0x4B}});
    prefix(b, 2, kRowQ);
    put(b, 2, {{14, 0x4C}, {15, 0x4D}, {16, 0x4E}});
    prefix(b, 3, kRowA);
    prefix(b, 4, kRowZ);
    put(b, 4, {{13, 0xE5}, {15, 0x52}});
    prefix(b, 5, kRowB);
    put(b, 5, {{10, 0xE6}, {11, 0xF001}, {12, 0x65}, {13, 0xE4}, {14, 0x50}, {15, 0x51}, {16, 0x4F}});
    return b;
}

constexpr Block keys83()
{
    Block b{};
    prefix(b, 0, kRowF);
    put(b, 0, {{13, 0x46}, {15, 0x4C}});
    prefix(b, 1, kRowN);
    put(b, 1, {{15, 0x4A}});
    prefix(b, 2, kRowQ);
    put(b, 2, {{15, 0x4B}});
    prefix(b, 3, kRowA);
    put(b, 3, {{15, 0x4E}});
    prefix(b, 4, kRowZ);
    put(b, 4, {{13, 0xE5}, {14, 0x52}, {15, 0x4D}});
    prefix(b, 5, kRowB);
    put(b, 5, {{10, 0xE6}, {11, 0xF001}, {12, 0xE4}, {13, 0x50}, {14, 0x51}, {15, 0x4F}});
    return b;
}

constexpr Block keys97()
{
    Block b{};
    spacedFunctionRow(b);
    put(b, 0, {{14, 0x4C}, {15, 0x49}, {16, 0x4B}, {17, 0x4E}});
    prefix(b, 1, kRowN);
    put(b, 1, {{14, 0x53}, {15, 0x54}, {16, 0x55}, {17, 0x56}});
    prefix(b, 2, kRowQ);
    put(b, 2, {{14, 0x5F}, {15, 0x60}, {16, 0x61}, {17, 0x57}});
    prefix(b, 3, kRowA);
    put(b, 3, {{14, 0x5C}, {15, 0x5D}, {16, 0x5E}});
    prefix(b, 4, kRowZ);
    // Right Shift moves to column 12 to make room for Up (0x52) in column 13, directly above Down
    // (0x51) in the row below.
    put(b, 4, {{12, 0xE5}, {13, 0x52}, {14, 0x59}, {15, 0x5A}, {16, 0x5B}, {17, 0x58}});
    prefix(b, 5, kRowB);
    put(b, 5, {{10, 0xF001}, {11, 0xE4}, {12, 0x50}, {13, 0x51}, {14, 0x4F}, {15, 0x62}, {16, 0x63}});
    return b;
}

// The 82-, 81- and 68-key boards share their bottom row.
constexpr void compactBottomRow(Block &b)
{
    prefix(b, 5, kRowB);
    put(b, 5, {{9, 0xE6}, {10, 0xF001}, {11, 0xE4}, {12, 0x50}, {13, 0x51}, {14, 0x4F}});
}

constexpr Block keys82()
{
    Block b{};
    prefix(b, 0, kRowF);
    put(b, 0, {{13, 0x4C}, {14, 0x4A}});
    prefix(b, 1, kRowN);
    put(b, 1, {{14, 0x4D}});
    prefix(b, 2, kRowQ);
    put(b, 2, {{14, 0x4B}});
    prefix(b, 3, kRowA);
    put(b, 3, {{14, 0x4E}});
    prefix(b, 4, kRowZ);
    // Right Shift stays in column 13 here, so Up is in column 14, one column to the right of Down
    // in the shared bottom row.
    put(b, 4, {{13, 0xE5}, {14, 0x52}});
    compactBottomRow(b);
    return b;
}

constexpr Block keys81()
{
    Block b{};
    spacedFunctionRow(b);
    prefix(b, 1, kRowN);
    put(b, 1, {{14, 0x4C}});
    prefix(b, 2, kRowQ);
    put(b, 2, {{14, 0x49}});
    prefix(b, 3, kRowA);
    put(b, 3, {{14, 0x4B}});
    prefix(b, 4, kRowZ);
    put(b, 4, {{12, 0xE5}, {13, 0x52}, {14, 0x4E}});
    compactBottomRow(b);
    return b;
}

constexpr Block keys68()
{
    Block b{};
    escNumberRow(b);
    put(b, 1, {{14, 0x49}});
    prefix(b, 2, kRowQ);
    put(b, 2, {{14, 0x4C}});
    prefix(b, 3, kRowA);
    put(b, 3, {{14, 0x4B}});
    prefix(b, 4, kRowZ);
    put(b, 4, {{12, 0xE5}, {13, 0x52}, {14, 0x4E}});
    compactBottomRow(b);
    return b;
}

constexpr Block keys64()
{
    Block b{};
    escNumberRow(b);
    prefix(b, 2, kRowQ);
    prefix(b, 3, kRowA);
    prefix(b, 4, kRowZ);
    put(b, 4, {{12, 0xE5}, {13, 0x52}, {14, 0x4C}});
    prefix(b, 5, kRowB);
    put(b, 5, {{10, 0xF001}, {11, 0xE4}, {12, 0x50}, {13, 0x51}, {14, 0x4F}});
    return b;
}

// Takes only the left part of the shared rows. Row 4 asks for 7 cells to get 6 keys, because
// column 1 of kRowZ is empty. The rows hold 1, 7, 6, 6, 6 and 8 keys, which makes 34.
constexpr Block keys34()
{
    Block b{};
    put(b, 0, {{0, 0x29}});
    prefix(b, 1, kRowN, 7);
    prefix(b, 2, kRowQ, 6);
    prefix(b, 3, kRowA, 6);
    prefix(b, 4, kRowZ, 7);
    put(b, 5, {{0, 0xE0}, {1, 0xF001}, {2, 0xE2}, {6, 0x2C}, {7, 0x24}, {8, 0x25}, {9, 0x26},
               {10, 0x27}});
    return b;
}

// Index into kb2LayoutTable by model byte; 0 is the 104-key block.
constexpr int blockIndex(uint8_t model)
{
    // Model 7 has no case of its own, so from model 8 on the index is the model less one. The
    // default also keeps the result within 0 to 8, which lets kb2_layout_block() index the table
    // with any model byte.
    switch (model) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    case 5: return 5;
    case 6: return 6;
    case 8: return 7;
    case 9: return 8;
    default: return 0;
    }
}

// KeyType runs: first..last get consecutive values from firstValue.
struct KeyRun {
    int first;
    int last;
    uint16_t firstValue;
};

// For example, {17, 26, 0x1E} maps 17 to 0x1E and 26 to 0x27. The runs do not overlap, and 81, 104
// to 111 and 136 are in none, so the map has no entry for them, whereas 148 has an entry whose
// value is 0.
constexpr KeyRun kDefaultKeyRuns[] = {
    {0, 0, 0x29},       {1, 15, 0x3A},      {16, 16, 0x35},     {17, 26, 0x1E},
    {27, 28, 0x2D},     {29, 29, 0x2A},     {30, 32, 0x49},     {33, 33, 0x2B},
    {34, 34, 0x14},     {35, 35, 0x1A},     {36, 36, 0x08},     {37, 37, 0x15},
    {38, 38, 0x17},     {39, 39, 0x1C},     {40, 40, 0x18},     {41, 41, 0x0C},
    {42, 43, 0x12},     {44, 46, 0x2F},     {47, 49, 0x4C},     {50, 50, 0x39},
    {51, 51, 0x04},     {52, 52, 0x16},     {53, 53, 0x07},     {54, 56, 0x09},
    {57, 59, 0x0D},     {60, 61, 0x33},     {62, 62, 0x28},     {63, 63, 0xE1},
    {64, 64, 0x1D},     {65, 65, 0x1B},     {66, 66, 0x06},     {67, 67, 0x19},
    {68, 68, 0x05},     {69, 69, 0x11},     {70, 70, 0x10},     {71, 73, 0x36},
    {74, 74, 0xE5},     {75, 75, 0x52},     {76, 76, 0xE0},     {77, 77, 0xE3},
    {78, 78, 0xE2},     {79, 79, 0x2C},     {80, 80, 0xE6},     {82, 82, 0x76},
    {83, 83, 0xE4},     {84, 85, 0x50},     {86, 86, 0x4F},     {87, 90, 0x53},
    {91, 93, 0x5F},     {94, 96, 0x5C},     {97, 99, 0x59},     {100, 101, 0x62},
    {102, 103, 0x57},   {112, 112, 0x65},   {113, 114, 0x10B5}, {115, 115, 0x10CD},
    {116, 116, 0x10B7}, {117, 117, 0x10E2}, {118, 119, 0x10E9}, {120, 121, 0x106F},
    {122, 122, 0x1183}, {123, 123, 0x118A}, {124, 124, 0x1192}, {125, 125, 0x1194},
    {126, 126, 0x1221}, {127, 129, 0x1223}, {130, 131, 0x129F}, {132, 132, 0x1227},
    {133, 133, 0x122A}, {134, 135, 0x5081}, {137, 139, 0xF001}, {140, 140, 0xF300},
    {141, 141, 0xF317}, {142, 142, 0xF311}, {143, 143, 0xF310}, {144, 147, 0xF312},
    {148, 148, 0x0000}, {149, 149, 0xF309}, {150, 151, 0xF101}, {152, 152, 0xF100},
    {153, 153, 0xF103}, {154, 154, 0xE8},   {155, 155, 0x68},   {156, 156, 0xE7},
    // The three shortcut keys carry modifier bits over 0x60 in the high byte.
    {157, 157, 0x6152}, {158, 158, 0x682C}, {159, 159, 0x10CF}, {160, 160, 0x6A21},
    {161, 161, 0xF326}, {162, 162, 0xF32C}, {163, 163, 0xF325}, {164, 165, 0xF32A},
    {166, 167, 0xF328}, {168, 168, 0xF32F},
};

} // namespace

constexpr std::array<uint16_t, 256> kb2KeyCodeTable = makeKeyCodeTable();

// The order must match the numbers blockIndex() returns: model 9 gives 8, the 64-key block.
constexpr std::array<KB2Plane16, 9> kb2LayoutTable = {
    keys104(), keys83(), keys87(), keys97(), keys82(), keys81(), keys68(), keys34(), keys64(),
};
// clang-format on

const KB2Plane16 &kb2_layout_block(uint8_t model) { return kb2LayoutTable[size_t(blockIndex(model))]; }

const QMap<int, uint16_t> &kb2DefaultKeyValueMap()
{
    // A function-local static is initialised once even when several threads make the first call,
    // and the reference returned stays valid until static objects are destroyed at exit.
    static const QMap<int, uint16_t> map = [] {
        QMap<int, uint16_t> m;
        for (const KeyRun &run : kDefaultKeyRuns) {
            for (int k = run.first; k <= run.last; ++k)
                m.insert(k, uint16_t(run.firstValue + (k - run.first)));
        }
        return m;
    }();
    return map;
}

// Searches the table from index 0. Non-zero values occur there once at most, so the first match is
// the only one. A value of 0 returns index 0, because that entry is unset, and a value without an
// entry, such as 0xF300, returns kKB2NoKey.
uint8_t kb2_code_to_index(uint16_t keyValue)
{
    for (size_t i = 0; i < kb2KeyCodeTable.size(); ++i) {
        if (kb2KeyCodeTable[i] == keyValue)
            return uint8_t(i);
    }
    return kKB2NoKey;
}

uint16_t kb2_next_layout_key(int &position, uint8_t model)
{
    const KB2Plane16 &block = kb2_layout_block(model);
    // A negative position starts at cell 0, while 0 would already skip that cell. On the 64-key
    // block, whose top row is empty, a walk from -1 first stops at cell kKB2Columns with 0x29. The
    // min() keeps the + 1 from overflowing on a huge position.
    const int start = position < 0 ? 0 : std::min(position, kKB2Cells - 1) + 1;
    for (int cell = start; cell < kKB2Cells; ++cell) {
        if (block[size_t(cell)] != 0) {
            position = cell;
            return block[size_t(cell)];
        }
    }
    // Leaves the position past the last cell, so further calls return 0 again. Since empty cells
    // are skipped, 0 can only mean the end of the walk.
    position = kKB2Cells;
    return 0;
}

uint8_t kb2_clamp_param(int counter)
{
    constexpr uint8_t kAllRead = KB2ParamCount;
    // Only the low byte is compared: 256 gives 0, and -1 becomes 0xFF and is limited to kAllRead.
    const uint8_t low = uint8_t(counter & 0xFF);
    return low <= kAllRead ? low : kAllRead;
}
