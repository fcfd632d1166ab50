#pragma once

#include "KB2Frame.h"
#include "KB2Records.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

enum KB2Command : uint8_t {
    KB2CmdSystem = 0x00,
    KB2CmdBoardInfo = 0x01,
    KB2CmdUnlock = 0x08,
    KB2CmdErase = 0x09,
    KB2CmdRestart = 0x0A,
    KB2CmdFinish = 0x0B,
    KB2CmdWriteBlock = 0x0C,
    KB2CmdFirmwareCrc = 0x0E,
    KB2CmdMatrix = 0x12,
    KB2CmdLighting = 0x18,
    KB2CmdMacro = 0x20,
    KB2CmdKeyParams = 0x23,
    KB2CmdMT = 0x24,
    KB2CmdTGL = 0x25,
    KB2CmdDKS = 0x26,
    KB2CmdMPT = 0x27,
    KB2CmdEND = 0x28,
    KB2CmdSensitivity = 0x29,
    KB2CmdKeyColours = 0x2A,
    KB2CmdLayoutRows = 0x2B,
    KB2CmdSOCD = 0x2C,
    KB2CmdRS = 0x2D
};

// Items of the system command 0x00.
enum KB2SystemItem : uint8_t {
    KB2ItemStore = 0x02,
    KB2ItemCalibrationStart = 0x0C,
    KB2ItemCalibrationEnd = 0x0D,
    KB2ItemFactoryReset = 0x11,
    KB2ItemQueryWin = 0x21,
    KB2ItemQueryMac = 0x22,
    KB2ItemQueryPrecision = 0x25,
    KB2ItemQueryName = 0x26,
    KB2ItemSwitchWin = 0x30,
    KB2ItemSwitchMac = 0x31,
    KB2ItemPollingRate = 0x50
};

// Matrix items of command 0x12.
enum KB2MatrixItem : uint8_t {
    KB2MatrixDepth = 2,
    KB2MatrixBytes = 3,
    KB2MatrixReading = 6
};

constexpr uint8_t kKB2Read = 0;
constexpr uint8_t kKB2Write = 1;
constexpr uint8_t kKB2ReplyFlag = 0x80;
constexpr uint8_t kKB2GenericReply = 0xFF;
constexpr int kKB2MaxFirmwareBlock = 244;
constexpr int kKB2UnlockFieldSize = 16;

// A reply answers a request when it carries the request's command with
// bit 7 set, or 0xFF.
inline bool kb2_is_reply_to(uint8_t replyCommand, uint8_t requestCommand)
{
    return replyCommand == uint8_t(requestCommand | kKB2ReplyFlag) || replyCommand == kKB2GenericReply;
}

// A multi-entry record read back: entries 0 .. count - 1 are the reply's,
// the others stay as a default record has them.
template<typename Record>
struct KB2Entries {
    Record record;
    int count = 0;
};

// Builders of queued requests: the buffer is zeroed first (filler 0x00),
// the payload appended, and the checksum stored last and returned.
// `rw` is kKB2Write to store the record, kKB2Read to ask for it back.
//
// Beside each record's builder stands the reader of the keyboard's reply,
// which carries the record as the request does (the status byte stands
// where the rw byte was). Readers are bounds-checked: a reply too short for
// its layout gives nothing (logged), a multi-entry reply only the entries
// it holds whole, and texts end at their slot and at the first NUL.
uint8_t kb2_build_prgb(KB2Frame &frame, uint8_t rw, const STU_BoardFromPRGB &rec);
std::optional<STU_BoardFromPRGB> kb2_read_prgb(const KB2Frame &reply);
uint8_t kb2_build_db(KB2Frame &frame, uint8_t rw, const STU_BoardFromDB &rec);
// The seven single fields; the per-key planes are not on the wire (0).
std::optional<STU_BoardFromDB> kb2_read_db(const KB2Frame &reply);
// A count above 14 is sent as 14.
uint8_t kb2_build_macro(KB2Frame &frame, uint8_t rw, const STU_BoardFromMACRO &rec);
// Offset and count as carried; the actions the payload holds, at most 14.
std::optional<STU_BoardFromMACRO> kb2_read_macro(const KB2Frame &reply);
uint8_t kb2_build_key(KB2Frame &frame, uint8_t rw, const STU_BoardFromKey &rec);
KB2Entries<STU_BoardFromKey> kb2_read_key(const KB2Frame &reply);
uint8_t kb2_build_mt(KB2Frame &frame, uint8_t rw, const STU_BoardFromMT &rec);
KB2Entries<STU_BoardFromMT> kb2_read_mt(const KB2Frame &reply);
uint8_t kb2_build_tgl(KB2Frame &frame, uint8_t rw, const STU_BoardFromTGL &rec);
KB2Entries<STU_BoardFromTGL> kb2_read_tgl(const KB2Frame &reply);
uint8_t kb2_build_tdks(KB2Frame &frame, uint8_t rw, const STU_BoardFromTDKS &rec);
KB2Entries<STU_BoardFromTDKS> kb2_read_tdks(const KB2Frame &reply);
uint8_t kb2_build_ddks(KB2Frame &frame, uint8_t rw, const STU_BoardFromDDKS &rec);
KB2Entries<STU_BoardFromDDKS> kb2_read_ddks(const KB2Frame &reply);
uint8_t kb2_build_end(KB2Frame &frame, uint8_t rw, const STU_BoardFromEND &rec);
KB2Entries<STU_BoardFromEND> kb2_read_end(const KB2Frame &reply);
uint8_t kb2_build_socd(KB2Frame &frame, uint8_t rw, const STU_BoardFromSOCD &rec);
KB2Entries<STU_BoardFromSOCD> kb2_read_socd(const KB2Frame &reply);
uint8_t kb2_build_rs(KB2Frame &frame, uint8_t rw, const STU_BoardFromRS &rec);
KB2Entries<STU_BoardFromRS> kb2_read_rs(const KB2Frame &reply);
uint8_t kb2_build_krgb(KB2Frame &frame, uint8_t rw, const STU_BoardFromKRGB &rec);
KB2Entries<STU_BoardFromKRGB> kb2_read_krgb(const KB2Frame &reply);

// Requests that carry no record, each with the reader of its reply.

// Whether the reply's payload holds `bytes` bytes; logged when it does not.
bool kb2_reply_carries(const KB2Frame &reply, int bytes);

uint8_t kb2_build_board_info(KB2Frame &frame, const uint8_t sessionId[4]);
// Board information from a valid 0x81 reply. Texts are cut at their
// 16-byte slot and at the first NUL; `reserved` is left 0.
STU_BoardInfo2 kb2_read_board_info(const KB2Frame &reply);

uint8_t kb2_build_sys(KB2Frame &frame, uint8_t item);
uint8_t kb2_build_sys_param(KB2Frame &frame, uint8_t item, uint8_t param);
// A system-item reply (0x80): its item and first value byte.
struct KB2SystemReply {
    uint8_t item = 0;
    uint8_t value = 0;
};
std::optional<KB2SystemReply> kb2_read_system(const KB2Frame &reply);
// Win / Mac mode (items 0x21, 0x22) as sigKB2SYSModeInfo counts it: 0 Win
// mode on, 1 Mac mode on, 2 no Win mode, 3 no Mac mode; nothing for another
// answer.
std::optional<int> kb2_read_os_mode(const KB2Frame &reply);
// Travel precision (item 0x25); a step of 0 or a maximum not above the
// minimum is dropped (logged).
std::optional<KB2TravelLimits> kb2_read_precision(const KB2Frame &reply);
// Keyboard name (item 0x26): up to 32 bytes of UTF-8.
QString kb2_read_name(const KB2Frame &reply);
// Polling-rate index (item 0x50), 0 (8 kHz) .. 6 (125 Hz).
std::optional<uint8_t> kb2_read_polling_rate(const KB2Frame &reply);

uint8_t kb2_build_layout_query(KB2Frame &frame, uint8_t rowA, uint8_t rowB);
// Two rows of the keyboard's key layout (0x2B): each row's 21 device key
// bytes. A row number outside the matrix is dropped (logged).
struct KB2LayoutRows {
    static constexpr int kColumns = kKB2Columns;
    struct Row {
        uint8_t row = 0;
        std::array<uint8_t, kColumns> keys{};
    };
    uint8_t firstRow = 0; // the first row asked for; row 0 starts a layout
    uint8_t lastRow = 0;  // the second; the last row of the matrix ends it
    std::vector<Row> rows;
};
std::optional<KB2LayoutRows> kb2_read_layout_rows(const KB2Frame &reply);

uint8_t kb2_build_matrix(KB2Frame &frame, uint8_t item, uint8_t part);
// Matrix values (0x92): items 2 and 6 carry three rows of 21 16-bit values
// per part, item 3 six rows of 21 bytes. Appended to `rows`; false (nothing
// appended) for a reply too short to hold them.
bool kb2_read_matrix_words(const KB2Frame &reply, QList<QList<quint16>> &rows);
bool kb2_read_matrix_bytes(const KB2Frame &reply, QList<QList<quint8>> &rows);

// The synchronous probe and every firmware frame use filler 0xFF.
uint8_t kb2_build_board_probe(KB2Frame &frame);
uint8_t kb2_build_fw_unlock(KB2Frame &frame, uint8_t step, const uint8_t answer[16], const uint8_t datum[16]);
uint8_t kb2_build_fw_erase(KB2Frame &frame, uint32_t writeSize);
uint8_t kb2_build_fw_restart(KB2Frame &frame);
uint8_t kb2_build_fw_finish(KB2Frame &frame, uint32_t writeSize, uint16_t crc);
// At most 244 data bytes; a longer block is cut to 244.
uint8_t kb2_build_fw_write(KB2Frame &frame, uint32_t offset, const uint8_t *data, int length);
uint8_t kb2_build_fw_crc_query(KB2Frame &frame, uint32_t writeSize);

// The entries of a multi-entry reply (from payload byte 1, `entrySize`
// bytes each): fn(entry index, payload index of the entry) for each whole
// entry the payload holds, at most `count`.
template<typename Fn>
void kb2_for_each_entry(const KB2Frame &reply, int count, int entrySize, Fn fn)
{
    const int whole = (reply.payloadLength() - 1) / entrySize;
    const int entries = whole < 0 ? 0 : (whole < count ? whole : count);
    for (int i = 0; i < entries; ++i)
        fn(i, 1 + entrySize * i);
}
