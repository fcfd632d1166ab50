/*
 * Answers the keyboard's application commands from state held in memory. handle() picks a handler
 * by the command byte, and the handler reads the payload, applies a write if there is one and
 * returns a single reply. Parameters and colours are stored per matrix cell while requests name
 * keys by device index, so cellsOf() translates; writes go to all cells with that index, which
 * keeps them alike and lets answers come from the first. Changing the model replaces the matrix
 * and resets the settings. Key depths come from the caller's clock or from depths held by a test.
 */
#include "SimKeyboard.h"

#include <algorithm>

namespace {

constexpr uint16_t kDefaultTravel = 2000;
constexpr uint16_t kDefaultRapidTrigger = 300;
// Marks an unused slot in a binding request and fills the empty ones in a reply; cellsOf() finds
// no cell for it.
constexpr uint8_t kNoKey = 0xFF;
// Parameter 8 packs two things: the binding nibble in the low four bits and the own-travel flag in
// bit 4. 0x13 is nibble 3 with the flag set.
constexpr uint8_t kModeMask = 0x0F;
constexpr uint8_t kOwnTravelFlag = 0x10;
constexpr int kLayoutValueCount = 21;
constexpr int kDepthCycleMs = 1000;

} // namespace

// A binding command: its key-mode nibble and the entry layout after the key.
struct SimKeyboard::Binding {
    // Where a field of a binding entry lives among the per-key parameters.
    struct Field {
        int param;
        // 1 or 2 bytes in the entry; a two-byte field goes low byte first.
        int width;
    };

    uint8_t command;
    uint8_t nibble;
    // Slots per frame, which requests and replies carry in full even when few are used.
    int entries;
    std::vector<Field> fields;

    int entrySize() const
    {
        // Starts at 1 for the key index. Fields of widths 1, 1 and 1 give 4 bytes, so 14 such
        // entries need 57 payload bytes with the leading byte.
        int size = 1;
        for (const Field &f : fields)
            size += f.width;
        return size;
    }
};

// Goes through setModel() because the member initialisers leave the matrix and the parameters at
// zero.
SimKeyboard::SimKeyboard() { setModel(0); }

// Only the low 8 bits of the model count: model 2 turns board id 0x00012345 into 0x02012345. The
// matrix must be replaced before factoryReset(), which derives the layer values from it.
void SimKeyboard::setModel(int model)
{
    m_identity.boardId = (m_identity.boardId & 0x00FFFFFFu) | (uint32_t(model & 0xFF) << 24);
    m_matrix = SimLayouts::matrix(model & 0xFF);
    factoryReset();
}

void SimKeyboard::setBoardId(uint32_t boardId)
{
    // Compared before the id is overwritten. A new id with the same top byte keeps all settings; a
    // different one lays out the keys again and resets them.
    const bool sameModel = (boardId >> 24) == (m_identity.boardId >> 24);
    m_identity.boardId = boardId;
    if (!sameModel)
        setModel(int(boardId >> 24));
}

// Leaves the identity, the matrix, the held depths and the save counter as they are.
void SimKeyboard::factoryReset()
{
    for (int cell = 0; cell < SimLayouts::kCells; ++cell) {
        auto &p = m_params[cell];
        p.fill(0);
        const uint16_t own = SimLayouts::keyValue(m_matrix[cell]);
        // Parameters 0 to 3 hold the key's value on the four layers, and each layer starts with
        // the key's own value.
        for (int layer = 0; layer < 4; ++layer)
            p[layer] = m_matrix[cell] ? own : 0;
        // Not in force yet: parameter 8 was just cleared, so actuationAt() uses m_gdBi until the
        // own-travel flag is set.
        p[4] = kDefaultTravel;
        for (int bound = 9; bound <= 12; ++bound)
            p[bound] = kNoKey;
        p[20] = kDefaultRapidTrigger;
        p[21] = kDefaultRapidTrigger;
        m_colours[cell] = {0xFF, 0xFF, 0xFF};
    }
    m_macros.clear();
    m_ticks = 0;
    m_gdBi = kDefaultTravel;
    m_deadPress = 100;
    m_deadRelease = 100;
    m_db1 = 10;
    m_db2 = 20;
    m_db3 = 30;
    m_background = 0;
    m_lightColours = {0x00000000, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                      0xFF0000FF, 0xFF7F007F, 0xFF007F7F, 0xFFFFFFFF};
    m_bitmap = 0x05;
    m_grayscale = 3;
    m_rgbMode = 3;
    m_rgbSpeed = 2;
    m_rgbSleep = 0;
    m_rgbColor = 0;
    m_macMode = false;
    m_pollingIndex = 3;
    m_calibrating = false;
}

// An index may occupy several cells, returned in matrix order. 0 is refused because it marks cells
// without a key and would match all the gaps.
std::vector<int> SimKeyboard::cellsOf(uint8_t index) const
{
    std::vector<int> cells;
    if (index == 0 || index == kNoKey)
        return cells;
    for (int cell = 0; cell < SimLayouts::kCells; ++cell) {
        if (m_matrix[cell] == index)
            cells.push_back(cell);
    }
    return cells;
}

bool SimKeyboard::isByteParam(int param) { return (param >= 8 && param <= 16) || param == 18 || param == 19; }

// Writing 0x0123 to parameter 9 stores 0x23, while parameter 5 keeps 0x0123. There is no range
// check here, so the caller must pass a param below kParams.
void SimKeyboard::setParam(int cell, int param, uint16_t value)
{
    m_params[cell][param] = isByteParam(param) ? uint16_t(value & 0xFF) : value;
}

// The clock matters only to matrix reads. A command without a handler still gets a reply, with
// status Unsupported.
std::vector<SimFrame> SimKeyboard::handle(const SimFrame &req, int64_t ms)
{
    // Each row gives the command, nibble, slot count and entry fields. The nibbles must differ
    // between rows, since the nibble in parameter 8 is all that tells which kind of binding a key
    // has.
    static const Binding kBindings[] = {
        {0x24, 3, 14, {{9, 1}, {10, 1}, {19, 1}}},
        {0x25, 4, 19, {{9, 1}, {19, 1}}},
        {0x26, 1, 5, {{9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {5, 2}}},
        {0x27, 2, 5, {{9, 1}, {10, 1}, {11, 1}, {5, 2}, {6, 2}, {7, 2}}},
        {0x28, 5, 29, {{9, 1}}},
        {0x2C, 8, 29, {{9, 1}}},
        {0x2D, 9, 29, {{9, 1}}},
    };
    switch (req.command()) {
    case 0x00: return {systemItem(req)};
    case 0x01: return {boardInfo(false)};
    case 0x12: return {matrixRead(req, ms)};
    case 0x18: return {lighting(req)};
    case 0x20: return {macro(req)};
    case 0x23: return {keyParams(req)};
    case 0x29: return {sensitivity(req)};
    case 0x2A: return {keyColours(req)};
    case 0x2B: return {layoutRows(req)};
    default: break;
    }
    for (const Binding &b : kBindings) {
        if (b.command == req.command())
            return {binding(req, b)};
    }
    return {SimFrame::reply(req.command(), Unsupported)};
}

// The flag selects the version text and the byte before the texts. The body is 4 + 2 + 1 + 3 * 17
// = 58 bytes whatever the texts hold.
SimFrame SimKeyboard::boardInfo(bool bootloader) const
{
    std::vector<uint8_t> body;
    SimFrame::put32(body, m_identity.boardId);
    SimFrame::put16(body, m_identity.value);
    body.push_back(bootloader ? 0xFF : 0x00);
    const std::string texts[] = {m_identity.serial, bootloader ? m_identity.bootVersion : m_identity.version,
                                 m_identity.thirdText};
    for (const std::string &text : texts) {
        // The length byte states the length after the cut to 16. "V1.0.0" goes out as 6, its six
        // characters and ten zeros.
        const size_t len = std::min<size_t>(text.size(), 16);
        body.push_back(uint8_t(len));
        for (size_t i = 0; i < 16; ++i)
            body.push_back(i < len ? uint8_t(text[i]) : 0);
    }
    return SimFrame::reply(0x01, Ok, body);
}

// The reply repeats the item before its data, also when the item is unsupported.
SimFrame SimKeyboard::systemItem(const SimFrame &req)
{
    const uint8_t item = req.u8(0);
    std::vector<uint8_t> body{item};
    switch (item) {
    // Saving is only counted, for tests to read as "saves"; settings already apply when they are
    // written.
    case 0x02: ++m_saves; break;
    case 0x0C: m_calibrating = true; break;
    case 0x0D: m_calibrating = false; break;
    case 0x11: factoryReset(); break;
    // This item and 0x22 mirror each other: the one that matches the current mode answers 1, the
    // other 0xFF.
    case 0x21: body.push_back(m_macMode ? 0xFF : 1); break;
    case 0x22: body.push_back(m_macMode ? 1 : 0xFF); break;
    case 0x25:
        body.push_back(m_identity.step);
        SimFrame::put16(body, m_identity.minUm);
        SimFrame::put16(body, m_identity.maxUm);
        break;
    case 0x26: {
        const std::string &name = m_identity.name;
        // Sent without a length byte: shorter names are padded with zeros to 32 and longer ones
        // are cut.
        for (size_t i = 0; i < 32; ++i)
            body.push_back(i < name.size() ? uint8_t(name[i]) : 0);
        break;
    }
    case 0x30: m_macMode = false; break;
    case 0x31: m_macMode = true; break;
    case 0x50:
        // Indexes past 125 Hz (the program sends 7) only ask for the rate in force.
        if (req.u8(1) <= 6)
            m_pollingIndex = req.u8(1);
        // Sent after any change: with 3 in force, a request for 1 answers 1, and a request for 7
        // answers 3.
        body.push_back(m_pollingIndex);
        break;
    default: return SimFrame::reply(0x00, Unsupported, body);
    }
    return SimFrame::reply(0x00, Ok, body);
}

// Writing parameter 4 alone does not change when a key counts as pressed; its flag in parameter 8
// must be set too.
uint16_t SimKeyboard::actuationAt(int cell) const
{
    return (m_params[cell][8] & kOwnTravelFlag) ? m_params[cell][4] : m_gdBi;
}

SimKeyboard::Travel SimKeyboard::travelAt(int64_t ms) const
{
    // One key at a time goes down to the bottom and back up, walking the
    // keys in matrix order.
    Travel travel;
    const int keys = keyCount();
    // A single held depth stops the automatic movement for all keys. The test for no keys also
    // protects the modulo below from dividing by zero.
    if (!m_heldDepth.empty() || keys == 0 || ms < 0)
        return travel;
    // With 61 keys, 61250 ms is second 61, which wraps to rank 0, the first key.
    const int rank = int((ms / kDepthCycleMs) % keys);
    for (int cell = 0, seen = 0; cell < SimLayouts::kCells; ++cell) {
        // The short circuit advances seen only on cells with a key, so the rank counts keys and
        // skips gaps.
        if (m_matrix[cell] && seen++ == rank) {
            travel.movingCell = cell;
            break;
        }
    }
    const int64_t phase = ms % kDepthCycleMs;
    const int64_t half = kDepthCycleMs / 2;
    const int64_t rising = phase < half ? phase : kDepthCycleMs - phase;
    // Multiplying before dividing keeps the precision. With maxUm 4000, phase 125 gives 4000 * 125
    // / 500 = 1000, and phase 750 has rising 250 and gives 2000 on the way up.
    travel.depth = uint16_t(m_identity.maxUm * rising / half);
    return travel;
}

uint16_t SimKeyboard::depthAt(int cell, const Travel &travel) const
{
    if (!m_matrix[cell])
        return 0;
    // Held depths go by device index, so all cells of that key share the depth, and keys that are
    // not held read 0. The automatic movement goes by cell.
    if (!m_heldDepth.empty()) {
        const auto it = m_heldDepth.find(m_matrix[cell]);
        return it == m_heldDepth.end() ? 0 : it->second;
    }
    return cell == travel.movingCell ? travel.depth : 0;
}

SimFrame SimKeyboard::matrixRead(const SimFrame &req, int64_t ms) const
{
    const uint8_t item = req.u8(0);
    const uint8_t part = req.u8(1);
    std::vector<uint8_t> body{item};
    const Travel travel = travelAt(ms);
    if (item == 2 || item == 6) {
        if (part != 1 && part != 2)
            return SimFrame::reply(0x12, BadArgument, body);
        // Two-byte values are sent half a matrix at a time: part 1 starts at cell 0, part 2 at the
        // middle.
        const int first = part == 1 ? 0 : SimLayouts::kCells / 2;
        for (int cell = first; cell < first + SimLayouts::kCells / 2; ++cell) {
            const uint16_t depth = depthAt(cell, travel);
            // The reading is 2000 at rest and 3000 at a depth of 4000; a cell without a key reads
            // 0 and so differs from a key at rest.
            const uint16_t reading = m_matrix[cell] ? uint16_t(2000 + depth / 4) : 0;
            SimFrame::put16(body, item == 2 ? depth : reading);
        }
    } else if (item == 3) {
        for (int cell = 0; cell < SimLayouts::kCells; ++cell) {
            const uint16_t depth = depthAt(cell, travel);
            // The test for a depth above 0 keeps a key at rest from counting as pressed when its
            // actuation point is 0.
            body.push_back(depth > 0 && depth >= actuationAt(cell) ? 1 : 0);
        }
    } else {
        return SimFrame::reply(0x12, BadArgument, body);
    }
    return SimFrame::reply(0x12, Ok, body);
}

// A write and a read get the same reply, the state after the request. A short write is not
// refused: fields past its end become 0.
SimFrame SimKeyboard::lighting(const SimFrame &req)
{
    if (req.u8(0) == 1) {
        m_background = req.u32(1);
        for (int i = 0; i < 8; ++i)
            m_lightColours[i] = req.u32(5 + 4 * i);
        m_bitmap = req.u8(37);
        m_grayscale = req.u8(38);
        m_rgbMode = req.u8(39);
        m_rgbSpeed = req.u8(40);
        m_rgbSleep = req.u8(41);
        m_rgbColor = req.u8(42);
    }
    std::vector<uint8_t> body;
    SimFrame::put32(body, m_background);
    for (uint32_t c : m_lightColours)
        SimFrame::put32(body, c);
    body.insert(body.end(), {m_bitmap, m_grayscale, m_rgbMode, m_rgbSpeed, m_rgbSleep, m_rgbColor});
    return SimFrame::reply(0x18, Ok, body);
}

SimFrame SimKeyboard::macro(const SimFrame &req)
{
    constexpr int kWords = 14;
    // The high byte is the macro number and the low byte the first word: 0x020E means macro 2 from
    // word 14.
    const uint16_t offset = req.u16(1);
    const int number = offset >> 8;
    const size_t first = offset & 0xFF;
    std::vector<uint32_t> &words = m_macros[number];
    uint8_t count = req.u8(3);
    if (req.u8(0) == 1) {
        if (count > kWords || req.payload().size() < size_t(4 + 4 * count))
            return SimFrame::reply(0x20, BadArgument);
        // Writing 2 words at 14 into an empty macro makes it 16 words long, with the first 14 as
        // filler. A write that ends earlier does not shorten the macro.
        if (words.size() < first + count)
            words.resize(first + count, 0xFFFFFFFFu);
        for (int i = 0; i < count; ++i)
            words[first + i] = req.u32(4 + 4 * i);
    } else {
        // A read ignores the count in the request. With 20 words stored, starting at 14 gives 6;
        // starting past the end gives 0.
        count = uint8_t(words.size() > first ? std::min<size_t>(kWords, words.size() - first) : 0);
    }
    std::vector<uint8_t> body;
    SimFrame::put16(body, offset);
    body.push_back(count);
    // All 14 words are sent whatever the count, so the reply size stays fixed and the count tells
    // which words are real.
    for (int i = 0; i < kWords; ++i)
        SimFrame::put32(body, i < count ? words[first + i] : 0xFFFFFFFFu);
    // The lookup above creates an entry even when a read names a macro that does not exist;
    // dropping it keeps it out of macro_count.
    if (words.empty())
        m_macros.erase(number);
    return SimFrame::reply(0x20, Ok, body);
}

SimFrame SimKeyboard::keyParams(const SimFrame &req)
{
    constexpr int kEntries = 14;
    // All 14 slots must be present, 57 bytes in total, even if only one is used.
    if (req.payload().size() < size_t(1 + 4 * kEntries))
        return SimFrame::reply(0x23, BadArgument);
    const bool write = req.u8(0) == 1;
    std::vector<uint8_t> body;
    for (int i = 0; i < kEntries; ++i) {
        const size_t at = 1 + 4 * i;
        const uint8_t key = req.u8(at);
        const uint8_t param = req.u8(at + 1);
        uint16_t value = req.u16(at + 2);
        const std::vector<int> cells = cellsOf(key);
        if (!cells.empty() && param < kParams) {
            if (write) {
                for (int cell : cells)
                    setParam(cell, param, value);
            }
            // Read back after a write, so the reply shows what was stored: 0x0123 written to
            // parameter 9 answers 0x0023. For an unknown key or parameter a write echoes the value
            // sent and a read answers 0.
            value = m_params[cells.front()][param];
        } else if (!write) {
            value = 0;
        }
        body.insert(body.end(), {key, param});
        SimFrame::put16(body, value);
    }
    return SimFrame::reply(0x23, Ok, body);
}

SimFrame SimKeyboard::binding(const SimFrame &req, const Binding &kind)
{
    const int size = kind.entrySize();
    if (req.payload().size() < size_t(1 + size * kind.entries))
        return SimFrame::reply(kind.command, BadArgument);

    auto entryOf = [&](int cell, std::vector<uint8_t> &out) {
        out.push_back(m_matrix[cell]);
        for (const Binding::Field &f : kind.fields) {
            if (f.width == 2)
                SimFrame::put16(out, m_params[cell][f.param]);
            else
                out.push_back(uint8_t(m_params[cell][f.param]));
        }
    };
    auto hasBinding = [&](int cell) { return (m_params[cell][8] & kModeMask) == kind.nibble; };

    std::vector<uint8_t> body;
    if (req.u8(0) == 1) {
        for (int i = 0; i < kind.entries; ++i) {
            // With 4-byte entries, slot 2 starts at byte 9. Slots that hold 0, kNoKey or an
            // unknown key yield no cells and change nothing.
            size_t at = 1 + size_t(size) * i;
            for (int cell : cellsOf(req.u8(at))) {
                size_t field = at + 1;
                for (const Binding::Field &f : kind.fields) {
                    setParam(cell, f.param, f.width == 2 ? req.u16(field) : req.u8(field));
                    field += f.width;
                }
                // Replaces only the nibble, so the own-travel flag survives: 0x11 rebound with
                // nibble 3 becomes 0x13. It also takes the key away from its former kind of
                // binding.
                m_params[cell][8] = uint16_t((m_params[cell][8] & ~kModeMask) | kind.nibble);
            }
        }
        // A write is answered with the entries as sent, including those for unknown keys.
        body.assign(req.payload().begin() + 1, req.payload().begin() + 1 + size * kind.entries);
        return SimFrame::reply(kind.command, Ok, body);
    }

    // A read names the keys it wants; a read that names none gets every key
    // bound with this kind.
    std::vector<int> cells;
    bool named = false;
    for (int i = 0; i < kind.entries; ++i) {
        const uint8_t key = req.u8(1 + size_t(size) * i);
        if (key == kNoKey)
            continue;
        named = true;
        const std::vector<int> of = cellsOf(key);
        // A named key without this binding still takes a place, as -1, so later answers keep their
        // order. Skipped slots take none: a request for kNoKey, 5, kNoKey, 7 is answered in the
        // first two slots.
        cells.push_back(!of.empty() && hasBinding(of.front()) ? of.front() : -1);
    }
    if (!named) {
        std::vector<uint8_t> seen;
        for (int cell = 0; cell < SimLayouts::kCells && int(cells.size()) < kind.entries; ++cell) {
            // A key that covers several cells is listed once, and the search ends when the slots
            // are full.
            if (m_matrix[cell] && hasBinding(cell)
                && std::find(seen.begin(), seen.end(), m_matrix[cell]) == seen.end()) {
                seen.push_back(m_matrix[cell]);
                cells.push_back(cell);
            }
        }
    }
    // Slots left over or marked -1 are filled with 0xFF over their whole size, key byte included,
    // which keeps the reply at its full length.
    for (int i = 0; i < kind.entries; ++i) {
        if (i < int(cells.size()) && cells[i] >= 0)
            entryOf(cells[i], body);
        else
            body.insert(body.end(), size, kNoKey);
    }
    return SimFrame::reply(kind.command, Ok, body);
}

SimFrame SimKeyboard::sensitivity(const SimFrame &req)
{
    if (req.u8(0) == 1) {
        m_ticks = req.u16(1);
        // This is also the actuation depth for keys without their own travel, so a write changes
        // which of them the matrix read reports as pressed.
        m_gdBi = req.u16(3);
        m_deadPress = req.u16(5);
        m_deadRelease = req.u16(7);
        m_db1 = req.u16(9);
        m_db2 = req.u16(11);
        m_db3 = req.u16(13);
    }
    std::vector<uint8_t> body;
    // The order must match the offsets read above, so that a reply body can be sent back after a
    // leading 1 as a write.
    for (uint16_t v : {m_ticks, m_gdBi, m_deadPress, m_deadRelease, m_db1, m_db2, m_db3})
        SimFrame::put16(body, v);
    return SimFrame::reply(0x29, Ok, body);
}

SimFrame SimKeyboard::keyColours(const SimFrame &req)
{
    constexpr int kEntries = 14;
    if (req.payload().size() < size_t(1 + 4 * kEntries))
        return SimFrame::reply(0x2A, BadArgument);
    const bool write = req.u8(0) == 1;
    std::vector<uint8_t> body;
    for (int i = 0; i < kEntries; ++i) {
        const size_t at = 1 + 4 * i;
        const uint8_t key = req.u8(at);
        std::array<uint8_t, 3> rgb = {req.u8(at + 1), req.u8(at + 2), req.u8(at + 3)};
        const std::vector<int> cells = cellsOf(key);
        if (write) {
            for (int cell : cells)
                m_colours[cell] = rgb;
        } else {
            // A read of an unknown key answers black, while a write to one echoes the colour it
            // was sent.
            rgb = cells.empty() ? std::array<uint8_t, 3>{0, 0, 0} : m_colours[cells.front()];
        }
        body.insert(body.end(), {key, rgb[0], rgb[1], rgb[2]});
    }
    return SimFrame::reply(0x2A, Ok, body);
}

SimFrame SimKeyboard::layoutRows(const SimFrame &req) const
{
    std::vector<uint8_t> body;
    for (uint8_t row : {req.u8(1), req.u8(2)}) {
        body.push_back(row);
        // A row outside the matrix is answered with 21 zeros instead of an error, so the body is
        // 44 bytes in both cases.
        for (int c = 0; c < kLayoutValueCount; ++c)
            body.push_back(row < SimLayouts::kRows ? m_matrix[row * SimLayouts::kColumns + c] : 0);
    }
    return SimFrame::reply(0x2B, Ok, body);
}

int SimKeyboard::keyParam(uint8_t index, int param) const
{
    const std::vector<int> cells = cellsOf(index);
    if (cells.empty() || param < 0 || param >= kParams)
        return -1;
    return m_params[cells.front()][param];
}

int SimKeyboard::keyColour(uint8_t index) const
{
    const std::vector<int> cells = cellsOf(index);
    if (cells.empty())
        return -1;
    const auto &c = m_colours[cells.front()];
    // Packed with red on top: 0x12, 0x34, 0x56 gives 0x123456. The largest result is 0xFFFFFF, so
    // -1 stays free for an unknown key.
    return (c[0] << 16) | (c[1] << 8) | c[2];
}

// A depth of 0 is still a held depth: it keeps the map non-empty and so stops the automatic
// movement. Values above 0xFFFF are capped to fit the stored type.
void SimKeyboard::holdKeyDepth(int index, int um)
{
    if (index < 0)
        m_heldDepth.clear();
    else if (um < 0)
        m_heldDepth.erase(index);
    else
        m_heldDepth[index] = uint16_t(std::min(um, 0xFFFF));
}

int SimKeyboard::keyCount() const
{
    // Counts cells, so a key that covers two cells counts twice. travelAt() depends on that, since
    // its rank walks over occupied cells.
    return int(std::count_if(m_matrix.begin(), m_matrix.end(), [](uint8_t k) { return k != 0; }));
}

long long SimKeyboard::value(const std::string &name) const
{
    // Rebuilt on each call, so a lookup sees the current state.
    const std::map<std::string, long long> values = {
        {"ticks", m_ticks},
        {"gdBi", m_gdBi},
        {"dt_dB", m_deadPress},
        {"dt_RdB", m_deadRelease},
        {"db1", m_db1},
        {"db2", m_db2},
        {"db3", m_db3},
        {"background", m_background},
        {"bitmap", m_bitmap},
        {"grayscale", m_grayscale},
        {"rgb_mode", m_rgbMode},
        {"rgb_speed", m_rgbSpeed},
        {"rgb_sleep", m_rgbSleep},
        {"rgb_color", m_rgbColor},
        {"mac_mode", m_macMode ? 1 : 0},
        {"polling_index", m_pollingIndex},
        {"calibrating", m_calibrating ? 1 : 0},
        {"saves", m_saves},
        {"key_count", keyCount()},
        {"macro_count", static_cast<long long>(m_macros.size())},
        {"board_id", m_identity.boardId},
    };
    const auto it = values.find(name);
    if (it != values.end())
        return it->second;
    // Accepts "colour0" to "colour7" only; the length test comes before name[6] is read. Colours
    // are unsigned and widen to long long, so 0xFFFFFFFF stays distinct from -1.
    if (name.rfind("colour", 0) == 0 && name.size() == 7 && name[6] >= '0' && name[6] <= '7')
        return m_lightColours[name[6] - '0'];
    return -1;
}
