/*
 * Turns settings, records and firmware steps into keyboard command frames and turns the replies
 * back into the same records. Every builder starts the frame with a command and a filler, pushes
 * the payload in wire order and ends in finish, whose checksum it returns. Readers take fields
 * from fixed payload offsets, with the data starting at byte 1 or 2. They report a bad reply
 * through an empty optional or false, or give the number of entries they got. No state is kept
 * between calls, so a builder and its reader agree only because both list the same fields in the
 * same order and widths.
 */
#include "KB2Commands.h"

#include "KB2Log.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

// Passed to begin with the command. The board info command is sent with both: queued with a
// session id, direct with no payload as the probe. The firmware builders all use the direct one.
constexpr uint8_t kQueuedFiller = 0x00;
constexpr uint8_t kDirectFiller = 0xFF;

// Must be the last step of a builder: the checksum is taken from the frame as it stands, so a byte
// pushed afterwards would not be counted in it.
uint8_t finish(KB2Frame &frame)
{
    frame.bytes[3] = kb2_checksum(frame);
    return frame.bytes[3];
}

// Goes before finish, like the rest of the payload, so that the bytes are in place when the
// checksum is taken.
void pushTrailer(KB2Frame &frame)
{
    kb2_push_u8(frame, 0xFF);
    kb2_push_u8(frame, 0xFF);
}

// Whether a short command closes with the two 0xFF bytes. Record frames from buildRecord and the
// layout query go out without them.
enum class Trailer {
    None,
    FFFF
};

// A frame of a few single bytes.
uint8_t buildBytes(KB2Frame &frame, uint8_t command, uint8_t filler, std::initializer_list<uint8_t> payload,
                   Trailer trailer)
{
    frame.begin(command, filler);
    for (uint8_t b : payload)
        kb2_push_u8(frame, b);
    if (trailer == Trailer::FFFF)
        pushTrailer(frame);
    return finish(frame);
}

// The overload, and so the width on the wire, follows from the type of the record's array
// elements. Changing a field's type in a record changes its frame, and the entry size given to the
// matching reader must change with it.
void pushField(KB2Frame &frame, uint8_t value) { kb2_push_u8(frame, value); }

void pushField(KB2Frame &frame, uint16_t value) { kb2_push_u16(frame, value); }

// A record frame: rw, then entry after entry, all fields of an entry in the
// order given.
template<typename... Fields>
uint8_t buildRecord(KB2Frame &frame, uint8_t command, uint8_t rw, int entries, const Fields &...fields)
{
    // Records hold one array per field, while the wire wants whole entries, so the loop
    // interleaves them. The comma fold runs left to right, which fixes the byte order. With rw 1,
    // keys 4 and 5 and pair keys 6 and 7, two entries give the payload 1, 4, 6, 5, 7. Each array
    // must hold at least the given number of entries.
    frame.begin(command, kQueuedFiller);
    kb2_push_u8(frame, rw);
    for (int i = 0; i < entries; ++i)
        (pushField(frame, fields[size_t(i)]), ...);
    return finish(frame);
}

// Serves the END, SOCD and RS records, which share the key and pairKey arrays and differ only in
// their command.
uint8_t buildPairs(KB2Frame &frame, uint8_t command, uint8_t rw, const KB2KeyPairs &rec)
{
    return buildRecord(frame, command, rw, KB2KeyPairs::kEntries, rec.key, rec.pairKey);
}

// --- Readers

void readInfoText(const KB2Frame &reply, int index, char (&field)[32])
{
    // The text ends at the first zero or, if there is none, at the last byte received. The field
    // is cleared first, so the rest of it is zeros, and a missing text leaves it empty. The slot
    // size must stay below 32 for the copy to fit and keep a closing zero.
    uint8_t text[kKB2InfoTextSlot] = {};
    const int count = kb2_get_bytes(reply, index, text, kKB2InfoTextSlot);
    std::memset(field, 0, sizeof field);
    if (count <= 0)
        return;
    const uint8_t *end = std::find(text, text + count, uint8_t(0));
    std::memcpy(field, text, size_t(end - text));
}

constexpr int kNameSize = 32;
constexpr int kPollingRateCount = 7; // 8 kHz ... 125 Hz
// Each of the two rows in a layout reply is a row number followed directly by its key bytes. These
// are the positions of the row numbers.
constexpr int kLayoutRowAIndex = 1;
constexpr int kLayoutRowBIndex = 23;
// Matrix payload: item, then the values from byte 2.
constexpr int kMatrixDataIndex = 2;
// Word values take two bytes per cell, so one reply carries only half of the rows. Byte values
// come for all rows at once.
constexpr int kMatrixHalfRows = kKB2Rows / 2;

// Entries read field by field in the order the builder writes them.
void readField(const KB2Frame &reply, int &at, uint8_t &field) { field = kb2_get_u8(reply, at++); }

// Moves the position past the field, so consecutive calls walk through an entry without offsets
// being written out.
void readField(const KB2Frame &reply, int &at, uint16_t &field)
{
    field = kb2_get_u16(reply, at);
    at += 2;
}

// The counterpart of buildRecord: the member pointers must be named in the builder's order. The
// entry size is the sum of the field widths and is not checked against them. A wrong sum would
// shift every entry after the first.
template<typename Record, typename... Fields>
KB2Entries<Record> readRecord(const KB2Frame &reply, int entrySize, Fields Record::*...fields)
{
    KB2Entries<Record> out;
    kb2_for_each_entry(reply, Record::kEntries, entrySize, [&](int i, int at) {
        (readField(reply, at, (out.record.*fields)[size_t(i)]), ...);
        // Tells the caller how many entries came from the reply. Entries past the count were not
        // filled from it.
        out.count = i + 1;
    });
    return out;
}

// Returns the caller's own record type, so END, SOCD and RS replies stay distinct although their
// two-byte entries are read alike.
template<typename Record>
KB2Entries<Record> readPairs(const KB2Frame &reply)
{
    KB2Entries<Record> out;
    kb2_for_each_entry(reply, KB2KeyPairs::kEntries, 2, [&](int i, int at) {
        out.record.key[size_t(i)] = kb2_get_u8(reply, at);
        out.record.pairKey[size_t(i)] = kb2_get_u8(reply, at + 1);
        out.count = i + 1;
    });
    return out;
}

} // namespace

// A reply shorter than its layout is not read: the bytes past it are not the
// keyboard's.
bool kb2_reply_carries(const KB2Frame &reply, int bytes)
{
    // The length needed is the highest payload index read plus one: a reader whose last byte is at
    // index 42 asks for 43.
    if (reply.payloadLength() >= bytes)
        return true;
    qCWarning(lcKB2, "reply 0x%02X too short: %d payload bytes, %d expected", reply.command(),
              reply.payloadLength(), bytes);
    return false;
}

uint8_t kb2_build_sys(KB2Frame &frame, uint8_t item)
{
    return buildBytes(frame, KB2CmdSystem, kQueuedFiller, {item}, Trailer::FFFF);
}

uint8_t kb2_build_sys_param(KB2Frame &frame, uint8_t item, uint8_t param)
{
    return buildBytes(frame, KB2CmdSystem, kQueuedFiller, {item, param}, Trailer::FFFF);
}

std::optional<KB2SystemReply> kb2_read_system(const KB2Frame &reply)
{
    if (!kb2_reply_carries(reply, 2))
        return std::nullopt;
    return KB2SystemReply{kb2_get_u8(reply, 1), kb2_get_u8(reply, 2)};
}

std::optional<int> kb2_read_os_mode(const KB2Frame &reply)
{
    if (!kb2_reply_carries(reply, 3))
        return std::nullopt;
    // Byte 1 tells which of the two queries is answered and byte 2 holds its state. State 1 gives
    // mode 0 for the Win query and 1 for the other; state 0xFF gives 2 and 3. Other states give no
    // mode rather than a guess.
    const bool win = kb2_get_u8(reply, 1) == KB2ItemQueryWin;
    switch (kb2_get_u8(reply, 2)) {
    case 1: return win ? 0 : 1;
    case 0xFF: return win ? 2 : 3;
    default: return std::nullopt;
    }
}

std::optional<KB2TravelLimits> kb2_read_precision(const KB2Frame &reply)
{
    if (!kb2_reply_carries(reply, 7))
        return std::nullopt;
    // The step is one byte at 2, the minimum takes bytes 3 and 4, the maximum 5 and 6, hence the
    // seven bytes asked for above.
    const KB2TravelLimits limits{kb2_get_u8(reply, 2), kb2_get_u16(reply, 3), kb2_get_u16(reply, 5)};
    // The travel sliders divide by the step and count from min to max.
    if (!limits.isValid()) {
        qCWarning(lcKB2) << "precision report dropped: step" << limits.stepUm << "min" << limits.minUm
                         << "max" << limits.maxUm;
        return std::nullopt;
    }
    return limits;
}

QString kb2_read_name(const KB2Frame &reply)
{
    constexpr int kIndex = 2;
    // A short reply is not refused here. What is there is read, up to 32 bytes or the first zero:
    // a payload of 10 bytes leaves 8 for the name, and one of 2 or fewer gives an empty name. The
    // clamp also keeps the search from running backwards on a negative length.
    const int available = std::clamp(reply.payloadLength() - kIndex, 0, kNameSize);
    const char *begin = reinterpret_cast<const char *>(reply.payload() + kIndex);
    const char *end = std::find(begin, begin + available, '\0');
    return QString::fromUtf8(begin, int(end - begin));
}

std::optional<uint8_t> kb2_read_polling_rate(const KB2Frame &reply)
{
    if (!kb2_reply_carries(reply, 3))
        return std::nullopt;
    // Valid indexes are 0 to 6. A larger one is dropped here, so callers can use the result to
    // index a table of seven rates.
    const uint8_t index = kb2_get_u8(reply, 2);
    if (index >= kPollingRateCount) {
        qCWarning(lcKB2) << "polling-rate index out of range:" << index;
        return std::nullopt;
    }
    return index;
}

uint8_t kb2_build_board_info(KB2Frame &frame, const uint8_t sessionId[4])
{
    const uint8_t *id = sessionId;
    return buildBytes(frame, KB2CmdBoardInfo, kQueuedFiller, {id[0], id[1], id[2], id[3]}, Trailer::FFFF);
}

STU_BoardInfo2 kb2_read_board_info(const KB2Frame &reply)
{
    STU_BoardInfo2 info;
    info.boardId = kb2_get_u32(reply, 1);
    info.value = kb2_get_u16(reply, 5);
    info.mode = kb2_get_u8(reply, 7);
    // The three texts start 17 bytes apart, at 8, 25 and 42.
    readInfoText(reply, 8, info.serial);
    readInfoText(reply, 25, info.version);
    readInfoText(reply, 42, info.thirdText);
    return info;
}

uint8_t kb2_build_matrix(KB2Frame &frame, uint8_t item, uint8_t part)
{
    return buildBytes(frame, KB2CmdMatrix, kQueuedFiller, {item, part}, Trailer::FFFF);
}

// Appends half of the rows to what the list already holds, so two calls with the two parts in
// order build the whole matrix. The list must be empty before the first part. A short reply
// returns false and leaves the list as it was.
bool kb2_read_matrix_words(const KB2Frame &reply, QList<QList<quint16>> &rows)
{
    if (reply.payloadLength() < kMatrixDataIndex + kMatrixHalfRows * kKB2Columns * 2)
        return false;
    rows.reserve(rows.size() + kMatrixHalfRows);
    for (int row = 0; row < kMatrixHalfRows; ++row) {
        QList<quint16> values;
        values.reserve(kKB2Columns);
        // Cells lie row by row, two bytes each: column 3 of the second row is at 2 + 2 * (columns
        // + 3).
        for (int column = 0; column < kKB2Columns; ++column)
            values.append(kb2_get_u16(reply, kMatrixDataIndex + 2 * (row * kKB2Columns + column)));
        rows.append(values);
    }
    return true;
}

// One reply holds the full matrix here. Rows are still appended, so a list that is filled again
// must be cleared first.
bool kb2_read_matrix_bytes(const KB2Frame &reply, QList<QList<quint8>> &rows)
{
    if (reply.payloadLength() < kMatrixDataIndex + kKB2Cells)
        return false;
    rows.reserve(rows.size() + kKB2Rows);
    for (int row = 0; row < kKB2Rows; ++row) {
        QList<quint8> values;
        values.reserve(kKB2Columns);
        for (int column = 0; column < kKB2Columns; ++column)
            values.append(kb2_get_u8(reply, kMatrixDataIndex + row * kKB2Columns + column));
        rows.append(values);
    }
    return true;
}

uint8_t kb2_build_prgb(KB2Frame &frame, uint8_t rw, const STU_BoardFromPRGB &rec)
{
    frame.begin(KB2CmdLighting, kQueuedFiller);
    kb2_push_u8(frame, rw);
    kb2_push_u32(frame, rec.background);
    for (uint32_t colour : rec.colors)
        kb2_push_u32(frame, colour);
    // Wire order differs from the record's field order.
    kb2_push_u8(frame, rec.bitmap);
    kb2_push_u8(frame, rec.grayscale);
    kb2_push_u8(frame, rec.rgb_mode);
    kb2_push_u8(frame, rec.rgb_speed);
    kb2_push_u8(frame, rec.rgb_sleep);
    kb2_push_u8(frame, rec.rgb_color);
    pushTrailer(frame);
    return finish(frame);
}

std::optional<STU_BoardFromPRGB> kb2_read_prgb(const KB2Frame &reply)
{
    if (!kb2_reply_carries(reply, 43))
        return std::nullopt;
    // Offsets mirror kb2_build_prgb: rw at 0, background at 1, eight colours of four bytes from 5
    // to 36, then six single bytes from 37 to 42.
    STU_BoardFromPRGB rec;
    rec.background = kb2_get_u32(reply, 1);
    for (int i = 0; i < 8; ++i)
        rec.colors[size_t(i)] = kb2_get_u32(reply, 5 + 4 * i);
    rec.bitmap = kb2_get_u8(reply, 37);
    rec.grayscale = kb2_get_u8(reply, 38);
    rec.rgb_mode = kb2_get_u8(reply, 39);
    rec.rgb_speed = kb2_get_u8(reply, 40);
    rec.rgb_sleep = kb2_get_u8(reply, 41);
    rec.rgb_color = kb2_get_u8(reply, 42);
    return rec;
}

uint8_t kb2_build_macro(KB2Frame &frame, uint8_t rw, const STU_BoardFromMACRO &rec)
{
    frame.begin(KB2CmdMacro, kQueuedFiller);
    // The count on the wire and the number of actions pushed come from the same capped value, so
    // they agree even when the record's count is above the maximum.
    const int count = std::min<int>(rec.count, STU_BoardFromMACRO::kMaxActions);
    kb2_push_u8(frame, rw);
    kb2_push_u16(frame, rec.offset);
    kb2_push_u8(frame, uint8_t(count));
    for (int i = 0; i < count; ++i)
        kb2_push_u32(frame, rec.action[i]);
    return finish(frame);
}

std::optional<STU_BoardFromMACRO> kb2_read_macro(const KB2Frame &reply)
{
    if (!kb2_reply_carries(reply, 4))
        return std::nullopt;
    STU_BoardFromMACRO rec;
    rec.offset = kb2_get_u16(reply, 1);
    rec.count = kb2_get_u8(reply, 3);
    // The number of actions read follows from the bytes received, not from the count byte, and is
    // capped to the record's array. A payload of 20 bytes gives (20 - 4) / 4 = 4 actions, and a
    // trailing partial word is ignored.
    const int words = std::clamp((reply.payloadLength() - 4) / 4, 0, STU_BoardFromMACRO::kMaxActions);
    for (int i = 0; i < words; ++i)
        rec.action[size_t(i)] = kb2_get_u32(reply, 4 + 4 * i);
    return rec;
}

uint8_t kb2_build_key(KB2Frame &frame, uint8_t rw, const STU_BoardFromKey &rec)
{
    return buildRecord(frame, KB2CmdKeyParams, rw, STU_BoardFromKey::kEntries, rec.key, rec.param, rec.value);
}

KB2Entries<STU_BoardFromKey> kb2_read_key(const KB2Frame &reply)
{
    using R = STU_BoardFromKey;
    return readRecord(reply, 4, &R::key, &R::param, &R::value);
}

uint8_t kb2_build_mt(KB2Frame &frame, uint8_t rw, const STU_BoardFromMT &rec)
{
    return buildRecord(frame, KB2CmdMT, rw, STU_BoardFromMT::kEntries, rec.key, rec.holdKey, rec.tapKey,
                       rec.time);
}

KB2Entries<STU_BoardFromMT> kb2_read_mt(const KB2Frame &reply)
{
    using R = STU_BoardFromMT;
    return readRecord(reply, 4, &R::key, &R::holdKey, &R::tapKey, &R::time);
}

uint8_t kb2_build_tgl(KB2Frame &frame, uint8_t rw, const STU_BoardFromTGL &rec)
{
    return buildRecord(frame, KB2CmdTGL, rw, STU_BoardFromTGL::kEntries, rec.key, rec.toggleKey, rec.time);
}

KB2Entries<STU_BoardFromTGL> kb2_read_tgl(const KB2Frame &reply)
{
    using R = STU_BoardFromTGL;
    return readRecord(reply, 3, &R::key, &R::toggleKey, &R::time);
}

uint8_t kb2_build_tdks(KB2Frame &frame, uint8_t rw, const STU_BoardFromTDKS &rec)
{
    const auto &k = rec.bindKey;
    const auto &a = rec.action;
    // The four bound keys and four actions are arrays of their own, each with one element per
    // entry. They are passed singly so that an entry goes out as key, four bound keys, four
    // actions, travel.
    return buildRecord(frame, KB2CmdDKS, rw, STU_BoardFromTDKS::kEntries, rec.key, k[0], k[1], k[2], k[3],
                       a[0], a[1], a[2], a[3], rec.travel);
}

KB2Entries<STU_BoardFromTDKS> kb2_read_tdks(const KB2Frame &reply)
{
    KB2Entries<STU_BoardFromTDKS> out;
    // An entry has ten fields in 11 bytes, so one of them is two bytes wide. The position is the
    // lambda's own copy; advancing it does not disturb the walk over the entries.
    kb2_for_each_entry(reply, STU_BoardFromTDKS::kEntries, 11, [&](int i, int at) {
        STU_BoardFromTDKS &r = out.record;
        const auto e = size_t(i);
        readField(reply, at, r.key[e]);
        for (auto &bound : r.bindKey)
            readField(reply, at, bound[e]);
        for (auto &action : r.action)
            readField(reply, at, action[e]);
        readField(reply, at, r.travel[e]);
        out.count = i + 1;
    });
    return out;
}

uint8_t kb2_build_ddks(KB2Frame &frame, uint8_t rw, const STU_BoardFromDDKS &rec)
{
    const auto &k = rec.bindKey;
    const auto &t = rec.travel;
    return buildRecord(frame, KB2CmdMPT, rw, STU_BoardFromDDKS::kEntries, rec.key, k[0], k[1], k[2], t[0],
                       t[1], t[2]);
}

KB2Entries<STU_BoardFromDDKS> kb2_read_ddks(const KB2Frame &reply)
{
    KB2Entries<STU_BoardFromDDKS> out;
    // Seven fields in 10 bytes: three of them take two bytes each. The order is key, three bound
    // keys, three travels, as the builder writes it.
    kb2_for_each_entry(reply, STU_BoardFromDDKS::kEntries, 10, [&](int i, int at) {
        STU_BoardFromDDKS &r = out.record;
        const auto e = size_t(i);
        readField(reply, at, r.key[e]);
        for (auto &bound : r.bindKey)
            readField(reply, at, bound[e]);
        for (auto &travel : r.travel)
            readField(reply, at, travel[e]);
        out.count = i + 1;
    });
    return out;
}

uint8_t kb2_build_end(KB2Frame &frame, uint8_t rw, const STU_BoardFromEND &rec)
{
    return buildPairs(frame, KB2CmdEND, rw, rec);
}

KB2Entries<STU_BoardFromEND> kb2_read_end(const KB2Frame &reply)
{
    return readPairs<STU_BoardFromEND>(reply);
}

uint8_t kb2_build_socd(KB2Frame &frame, uint8_t rw, const STU_BoardFromSOCD &rec)
{
    return buildPairs(frame, KB2CmdSOCD, rw, rec);
}

KB2Entries<STU_BoardFromSOCD> kb2_read_socd(const KB2Frame &reply)
{
    return readPairs<STU_BoardFromSOCD>(reply);
}

uint8_t kb2_build_rs(KB2Frame &frame, uint8_t rw, const STU_BoardFromRS &rec)
{
    return buildPairs(frame, KB2CmdRS, rw, rec);
}

KB2Entries<STU_BoardFromRS> kb2_read_rs(const KB2Frame &reply) { return readPairs<STU_BoardFromRS>(reply); }

uint8_t kb2_build_db(KB2Frame &frame, uint8_t rw, const STU_BoardFromDB &rec)
{
    frame.begin(KB2CmdSensitivity, kQueuedFiller);
    kb2_push_u8(frame, rw);
    // Wire order differs from the record's field order.
    for (uint16_t v : {rec.ticks, rec.gdBi, rec.dt_dB, rec.dt_RdB, rec.db1, rec.db2, rec.db3})
        kb2_push_u16(frame, v);
    return finish(frame);
}

std::optional<STU_BoardFromDB> kb2_read_db(const KB2Frame &reply)
{
    if (!kb2_reply_carries(reply, 15))
        return std::nullopt;
    STU_BoardFromDB rec;
    int at = 1;
    // Must list the fields exactly as kb2_build_db does. All seven are 16-bit, so a swapped pair
    // would still parse and only the values would end up in the wrong fields. They fill bytes 1 to
    // 14, hence the 15 asked for above.
    for (uint16_t *field : {&rec.ticks, &rec.gdBi, &rec.dt_dB, &rec.dt_RdB, &rec.db1, &rec.db2, &rec.db3})
        readField(reply, at, *field);
    return rec;
}

uint8_t kb2_build_krgb(KB2Frame &frame, uint8_t rw, const STU_BoardFromKRGB &rec)
{
    return buildRecord(frame, KB2CmdKeyColours, rw, STU_BoardFromKRGB::kEntries, rec.key, rec.red, rec.green,
                       rec.blue);
}

KB2Entries<STU_BoardFromKRGB> kb2_read_krgb(const KB2Frame &reply)
{
    using R = STU_BoardFromKRGB;
    return readRecord(reply, 4, &R::key, &R::red, &R::green, &R::blue);
}

uint8_t kb2_build_layout_query(KB2Frame &frame, uint8_t rowA, uint8_t rowB)
{
    return buildBytes(frame, KB2CmdLayoutRows, kQueuedFiller, {0, rowA, rowB}, Trailer::None);
}

std::optional<KB2LayoutRows> kb2_read_layout_rows(const KB2Frame &reply)
{
    // The second row block ends the layout, so its last key byte sets the length needed for both.
    if (!kb2_reply_carries(reply, kLayoutRowBIndex + 1 + KB2LayoutRows::kColumns))
        return std::nullopt;
    KB2LayoutRows out;
    // Both row numbers are kept as received, even when the loop below leaves a row out. The rows
    // list can therefore hold two, one or no rows, and must not be indexed by position without
    // checking its size.
    out.firstRow = kb2_get_u8(reply, kLayoutRowAIndex);
    out.lastRow = kb2_get_u8(reply, kLayoutRowBIndex);
    for (const int index : {kLayoutRowAIndex, kLayoutRowBIndex}) {
        KB2LayoutRows::Row row;
        row.row = kb2_get_u8(reply, index);
        if (row.row >= kKB2Rows) {
            qCWarning(lcKB2) << "layout row out of range ignored:" << row.row;
            continue;
        }
        for (int c = 0; c < KB2LayoutRows::kColumns; ++c)
            row.keys[size_t(c)] = kb2_get_u8(reply, index + 1 + c);
        out.rows.push_back(row);
    }
    return out;
}

uint8_t kb2_build_board_probe(KB2Frame &frame)
{
    return buildBytes(frame, KB2CmdBoardInfo, kDirectFiller, {}, Trailer::FFFF);
}

uint8_t kb2_build_fw_unlock(KB2Frame &frame, uint8_t step, const uint8_t answer[16], const uint8_t datum[16])
{
    frame.begin(KB2CmdUnlock, kDirectFiller);
    kb2_push_u8(frame, step);
    // Both buffers are read for the full field size, whatever the step, so the caller must supply
    // them whole each time.
    kb2_push_bytes(frame, answer, kKB2UnlockFieldSize);
    kb2_push_bytes(frame, datum, kKB2UnlockFieldSize);
    pushTrailer(frame);
    return finish(frame);
}

uint8_t kb2_build_fw_erase(KB2Frame &frame, uint32_t writeSize)
{
    frame.begin(KB2CmdErase, kDirectFiller);
    kb2_push_u32(frame, 0);
    kb2_push_u32(frame, writeSize);
    // This command closes with a single 0xFF, not the two bytes of pushTrailer.
    kb2_push_u8(frame, 0xFF);
    return finish(frame);
}

uint8_t kb2_build_fw_restart(KB2Frame &frame)
{
    return buildBytes(frame, KB2CmdRestart, kDirectFiller, {}, Trailer::FFFF);
}

uint8_t kb2_build_fw_finish(KB2Frame &frame, uint32_t writeSize, uint16_t crc)
{
    frame.begin(KB2CmdFinish, kDirectFiller);
    kb2_push_u32(frame, 0);
    kb2_push_u32(frame, writeSize);
    kb2_push_u16(frame, crc);
    pushTrailer(frame);
    return finish(frame);
}

uint8_t kb2_build_fw_write(KB2Frame &frame, uint32_t offset, const uint8_t *data, int length)
{
    // A longer block is cut to the maximum and a negative length becomes an empty one, without
    // notice to the caller. Whoever splits the image must advance the offset by no more than the
    // maximum, or bytes would be left out. The length sent is the capped one, so it matches the
    // data that follows.
    const int count = std::clamp(length, 0, kKB2MaxFirmwareBlock);
    frame.begin(KB2CmdWriteBlock, kDirectFiller);
    kb2_push_u32(frame, offset);
    kb2_push_u16(frame, uint16_t(count));
    for (int i = 0; i < count; ++i)
        kb2_push_u8(frame, data[i]);
    return finish(frame);
}

uint8_t kb2_build_fw_crc_query(KB2Frame &frame, uint32_t writeSize)
{
    frame.begin(KB2CmdFirmwareCrc, kDirectFiller);
    kb2_push_u32(frame, 0);
    kb2_push_u32(frame, writeSize);
    pushTrailer(frame);
    return finish(frame);
}
