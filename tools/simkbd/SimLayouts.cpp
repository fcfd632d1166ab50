/*
 * Turns compact text rows of key ids into a model's 6 by 21 matrix of device key indexes. Two
 * mappings are chained: a key id first becomes a 16-bit key value, then that value is looked up in
 * the key code table, where its position is the device index. Cells left open are filled last,
 * from a list of spare keys. The tables are constant and a matrix is built afresh for each call,
 * so the calls share no changing state and need no order.
 */
#include "SimLayouts.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Key value of every device key index.
std::array<uint16_t, 256> buildKeyCodeTable()
{
    // Indexes not assigned below keep the value 0, the same as index 0, which means no key.
    std::array<uint16_t, 256> t{};
    t[0x01] = 0xF001;
    t[0x02] = 0xF002;
    t[0x03] = 0xF003;
    for (int i = 0x04; i <= 0xA4; ++i)
        t[i] = uint16_t(i);
    t[0xA5] = 0x5081;
    t[0xA6] = 0x5082;
    const uint16_t consumer[] = {0x10CD, 0x10B5, 0x10B6, 0x10B7, 0x10E2, 0x10E9, 0x10EA,
                                 0x1183, 0x118A, 0x1192, 0x1194, 0x1223, 0x1221, 0x1224,
                                 0x1225, 0x1227, 0x122A, 0x129F, 0x12A0};
    // The 19 values fill 0xAD to 0xBF, right up to the entry set next; a 20th would land on 0xC0
    // and be overwritten there.
    for (size_t i = 0; i < sizeof consumer / sizeof consumer[0]; ++i)
        t[0xAD + i] = consumer[i];
    t[0xC0] = 0x1070;
    t[0xC1] = 0x106F;
    t[0xC7] = 0xF312;
    t[0xC8] = 0xF313;
    t[0xD2] = 0x1152;
    t[0xD3] = 0x182C;
    t[0xD4] = 0x10CF;
    t[0xD5] = 0x1A21;
    for (int i = 0xE0; i <= 0xE8; ++i)
        t[i] = uint16_t(i);
    return t;
}

const std::array<uint16_t, 256> &keyCodeTable()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::array<uint16_t, 256> table = buildKeyCodeTable();
    return table;
}

// Key value of a key id as the layouts use them (0-103 and 112).
uint16_t valueOfKeyType(int type)
{
    // The Menu key reports the Application usage, as the built-in default
    // layouts have it, not the Menu usage the remapping table gives key 82.
    constexpr int kMenu = 82;
    if (type == kMenu)
        return 0x65;
    struct Run {
        int first, last;
        uint16_t value;
    };
    // The runs do not overlap, so their order is free. Ids 104-111 are in none of them and end up
    // as 0.
    static const Run runs[] = {
        {0, 0, 0x29},   {1, 15, 0x3A},    {16, 16, 0x35},   {17, 26, 0x1E},   {27, 28, 0x2D},
        {29, 29, 0x2A}, {30, 32, 0x49},   {33, 33, 0x2B},   {34, 34, 0x14},   {35, 35, 0x1A},
        {36, 36, 0x08}, {37, 37, 0x15},   {38, 38, 0x17},   {39, 39, 0x1C},   {40, 40, 0x18},
        {41, 41, 0x0C}, {42, 43, 0x12},   {44, 46, 0x2F},   {47, 49, 0x4C},   {50, 50, 0x39},
        {51, 51, 0x04}, {52, 52, 0x16},   {53, 53, 0x07},   {54, 56, 0x09},   {57, 59, 0x0D},
        {60, 61, 0x33}, {62, 62, 0x28},   {63, 63, 0xE1},   {64, 64, 0x1D},   {65, 65, 0x1B},
        {66, 66, 0x06}, {67, 67, 0x19},   {68, 68, 0x05},   {69, 69, 0x11},   {70, 70, 0x10},
        {71, 73, 0x36}, {74, 74, 0xE5},   {75, 75, 0x52},   {76, 76, 0xE0},   {77, 77, 0xE3},
        {78, 78, 0xE2}, {79, 79, 0x2C},   {80, 80, 0xE6},   {81, 81, 0xF001}, {83, 83, 0xE4},
        {84, 85, 0x50}, {86, 86, 0x4F},   {87, 90, 0x53},   {91, 93, 0x5F},   {94, 96, 0x5C},
        {97, 99, 0x59}, {100, 101, 0x62}, {102, 103, 0x57}, {112, 112, 0x65},
    };
    for (const Run &r : runs) {
        // Inside a run, ids and values rise together: id 20 lies in the run 17-26 that starts at
        // 0x1E, so it gives 0x1E + 3 = 0x21.
        if (type >= r.first && type <= r.last)
            return uint16_t(r.value + (type - r.first));
    }
    return 0;
}

// Key ids of each matrix row 0-5, left to right; "a-b" is a run, "o" a key
// the picture leaves open (it gets a key the model lacks, see below).
struct ModelRows {
    int model;
    // Each model has to give all six strings, with "" for an empty row: one left out would be a
    // null pointer, which parseRow cannot turn into a string.
    const char *rows[SimLayouts::kRows];
};

// Model 0 has to stay first, because rowsOf falls back to the first entry. No row may list more
// than 21 keys, as model 0's second row does exactly; matrix() drops what goes beyond.
const ModelRows kModels[] = {
    {0, {"0-15", "16-32,87-90", "33-49,91-93,102", "50-62,94-96", "63-75,97-99,103", "76-86,100-101"}},
    {1, {"0-13,15,47", "16-29,31", "33-46,32", "50-62,49", "63-75,48", "76-81,83-86"}},
    {2, {"0-15", "16-32", "33-49", "50-62", "63-75", "76-86"}},
    {3,
     {"0-12", "16-29,87-90", "33-46,91-93,102", "50-62,94-96", "63-75,97-99,103", "76-79,81,83-86,100-101"}},
    {4, {"0-12,47,31", "16-29,48", "33-46,32", "50-62,49", "63-75", "76-79,81,83-86"}},
    {5, {"", "0,17-30", "33-47", "50-62,32", "63-75,49", "76-81,84-86"}},
    {6, {"", "0,17-30", "33-47", "50-62,32", "63-75,49", "76-81,83-86"}},
    {8, {"0", "16-22", "33-38", "50-55", "63-68", "76,81,78,79,23-26"}},
    {9, {"", "0,17-29", "33-46", "50-62", "63-75,47", "76-79,81,83-86"}},
    {10, {"", "0,17-29", "33-46", "50-62", "63-74", "76-79,81,83-85"}},
    {11, {"0-12,81,13-15", "16-32", "33-49", "50-62", "63-75", "76-86"}},
    {12, {"0-12,47,31", "16-29,48", "33-46,32", "50-62,49", "63-75,o", "76-79,81,83,82,84-86"}},
    {13, {"0-12,47,31", "16-29,48,o", "33-46,32,o", "50-62", "63-75", "76-79,81,83,82,84-86"}},
    {14, {"", "0,17-29", "33-47", "50-62,32", "63-75,49", "76-81,84-86"}},
    {15, {"30-33", "87-90", "91-93,102", "94-96", "97-99,103", "100-101"}},
    {16, {"", "0,17-29", "33-47", "50-62,32", "63-75,49", "76-81,83-86"}},
    {17, {"0-12,47", "16-29,48", "33-46,32", "50-62,49", "63-75", "76-81,84-86"}},
    {18,
     {"0-15,o,o", "16-29,87-90", "33-46,91-93,102", "50-62,94-96", "63-75,97-99,103",
      "76-79,81,83-86,100-101"}},
    {19, {"0-12", "16-29,48", "33-46,32", "50-62,49", "63-75,o", "76-79,81,83,82,84-86"}},
    {20, {"", "0,17-31", "33-48", "50-62", "63-75", "76-81,83-86"}},
    {21, {"0-12,47", "16-29,48", "33-46,32", "50-62,49", "63-75,o", "76-79,81,83,82,84-86"}},
    {22, {"0-12", "16-29,48", "33-46,32", "50-62,49", "63-75", "76-81,84-86"}},
    {23,
     {"0-15,o", "16-29,87-90", "33-46,91-93,102", "50-62,94-96", "63-75,97-99,103",
      "76-79,81,83-86,100-101,o"}},
    {25,
     {"0-15,o", "16-30,87-90", "33-47,91-93,102", "50-62,94-96", "63-75,97-99,103",
      "76-80,o,81,83-86,100-101"}},
};

// Negative, so it cannot be mistaken for a key id from the table.
constexpr int kOpen = -1;

// Expands a row to one entry per cell: "16-18,o" gives 16, 17, 18, kOpen. An empty text gives no
// entries, and the matrix row then stays all 0.
std::vector<int> parseRow(const char *text)
{
    std::vector<int> types;
    std::string s(text);
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = s.find(',', pos);
        if (end == std::string::npos)
            end = s.size();
        const std::string item = s.substr(pos, end - pos);
        if (item == "o") {
            types.push_back(kOpen);
        } else {
            const size_t dash = item.find('-');
            // atoi stops at the dash, so the whole item can be passed for the first number.
            const int first = std::atoi(item.c_str());
            const int last = dash == std::string::npos ? first : std::atoi(item.c_str() + dash + 1);
            for (int t = first; t <= last; ++t)
                types.push_back(t);
        }
        // After the last item this is one past the end of the text, which ends the loop.
        pos = end + 1;
    }
    return types;
}

const ModelRows &rowsOf(int model)
{
    for (const ModelRows &m : kModels) {
        if (m.model == model)
            return m;
    }
    return kModels[0];
}

} // namespace

// Tells a listed model from one that matrix() would silently play as model 0.
bool SimLayouts::hasLayout(int model)
{
    for (const ModelRows &m : kModels) {
        if (m.model == model)
            return true;
    }
    return false;
}

// Places the fixed keys of all rows first and only notes the open cells, since a spare can be
// judged unused only when every row has been read.
SimLayouts::Matrix SimLayouts::matrix(int model)
{
    const ModelRows &rows = rowsOf(model);
    Matrix m{};
    std::vector<uint8_t> used;
    std::vector<int> openCells;
    for (int r = 0; r < kRows; ++r) {
        const std::vector<int> types = parseRow(rows.rows[r]);
        for (size_t c = 0; c < types.size() && c < size_t(kColumns); ++c) {
            // Cells run row by row: row 2, column 3 is cell 2 * 21 + 3 = 45.
            const int cell = r * kColumns + int(c);
            if (types[c] == kOpen) {
                openCells.push_back(cell);
                continue;
            }
            // Key 81 has the value 0xF001, found at index 1. A key id without a value gives 0, and
            // so the index 0 for no key.
            m[cell] = indexOfValue(valueOfKeyType(types[c]));
            used.push_back(m[cell]);
        }
    }
    // Open keys become keys the model does not have yet, so that every
    // cell keeps an identity of its own.
    static const int spare[] = {30, 31, 32, 47, 48, 49, 13, 14, 15, 112};
    // Shared by all open cells: a spare passed over is already in use, so it need not be tried
    // again. Model 13 has two open cells; they get 30 and 49, because 31, 32, 47 and 48 are in its
    // rows. Should the spares run out, the cell stays 0.
    size_t next = 0;
    for (int cell : openCells) {
        while (next < sizeof spare / sizeof spare[0]) {
            const uint8_t index = indexOfValue(valueOfKeyType(spare[next++]));
            if (std::find(used.begin(), used.end(), index) == used.end()) {
                m[cell] = index;
                used.push_back(index);
                break;
            }
        }
    }
    return m;
}

// The table has 256 entries, so every uint8_t index is within it.
uint16_t SimLayouts::keyValue(uint8_t index) { return keyCodeTable()[index]; }

uint8_t SimLayouts::indexOfValue(uint16_t value)
{
    const auto &t = keyCodeTable();
    // Stops before index 255, which is the answer for not found. The value 0 matches at index 0 at
    // once.
    for (int i = 0; i < 255; ++i) {
        if (t[i] == value)
            return uint8_t(i);
    }
    return 0xFF;
}
