#include "KB2Commands.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

constexpr uint8_t kQueuedFiller = 0x00;
constexpr uint8_t kDirectFiller = 0xFF;

uint8_t finish(KB2Frame &frame)
{
    frame.bytes[3] = kb2_checksum(frame);
    return frame.bytes[3];
}

void pushTrailer(KB2Frame &frame)
{
    kb2_push_u8(frame, 0xFF);
    kb2_push_u8(frame, 0xFF);
}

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

void pushField(KB2Frame &frame, uint8_t value) { kb2_push_u8(frame, value); }

void pushField(KB2Frame &frame, uint16_t value) { kb2_push_u16(frame, value); }

// A record frame: rw, then entry after entry, all fields of an entry in the
// order given.
template<typename... Fields>
uint8_t buildRecord(KB2Frame &frame, uint8_t command, uint8_t rw, int entries, const Fields &...fields)
{
    frame.begin(command, kQueuedFiller);
    kb2_push_u8(frame, rw);
    for (int i = 0; i < entries; ++i)
        (pushField(frame, fields[size_t(i)]), ...);
    return finish(frame);
}

uint8_t buildPairs(KB2Frame &frame, uint8_t command, uint8_t rw, const KB2KeyPairs &rec)
{
    return buildRecord(frame, command, rw, KB2KeyPairs::kEntries, rec.key, rec.pairKey);
}

} // namespace

uint8_t kb2_build_sys(KB2Frame &frame, uint8_t item)
{
    return buildBytes(frame, KB2CmdSystem, kQueuedFiller, {item}, Trailer::FFFF);
}

uint8_t kb2_build_sys_param(KB2Frame &frame, uint8_t item, uint8_t param)
{
    return buildBytes(frame, KB2CmdSystem, kQueuedFiller, {item, param}, Trailer::FFFF);
}

uint8_t kb2_build_board_info(KB2Frame &frame, const uint8_t sessionId[4])
{
    const uint8_t *id = sessionId;
    return buildBytes(frame, KB2CmdBoardInfo, kQueuedFiller, {id[0], id[1], id[2], id[3]}, Trailer::FFFF);
}

uint8_t kb2_build_matrix(KB2Frame &frame, uint8_t item, uint8_t part)
{
    return buildBytes(frame, KB2CmdMatrix, kQueuedFiller, {item, part}, Trailer::FFFF);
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

uint8_t kb2_build_macro(KB2Frame &frame, uint8_t rw, const STU_BoardFromMACRO &rec)
{
    frame.begin(KB2CmdMacro, kQueuedFiller);
    const int count = std::min<int>(rec.count, STU_BoardFromMACRO::kMaxActions);
    kb2_push_u8(frame, rw);
    kb2_push_u16(frame, rec.offset);
    kb2_push_u8(frame, uint8_t(count));
    for (int i = 0; i < count; ++i)
        kb2_push_u32(frame, rec.action[i]);
    return finish(frame);
}

uint8_t kb2_build_key(KB2Frame &frame, uint8_t rw, const STU_BoardFromKey &rec)
{
    return buildRecord(frame, KB2CmdKeyParams, rw, STU_BoardFromKey::kEntries, rec.key, rec.param, rec.value);
}

uint8_t kb2_build_mt(KB2Frame &frame, uint8_t rw, const STU_BoardFromMT &rec)
{
    return buildRecord(frame, KB2CmdMT, rw, STU_BoardFromMT::kEntries, rec.key, rec.holdKey, rec.tapKey,
                       rec.time);
}

uint8_t kb2_build_tgl(KB2Frame &frame, uint8_t rw, const STU_BoardFromTGL &rec)
{
    return buildRecord(frame, KB2CmdTGL, rw, STU_BoardFromTGL::kEntries, rec.key, rec.toggleKey, rec.time);
}

uint8_t kb2_build_tdks(KB2Frame &frame, uint8_t rw, const STU_BoardFromTDKS &rec)
{
    const auto &k = rec.bindKey;
    const auto &a = rec.action;
    return buildRecord(frame, KB2CmdDKS, rw, STU_BoardFromTDKS::kEntries, rec.key, k[0], k[1], k[2], k[3],
                       a[0], a[1], a[2], a[3], rec.travel);
}

uint8_t kb2_build_ddks(KB2Frame &frame, uint8_t rw, const STU_BoardFromDDKS &rec)
{
    const auto &k = rec.bindKey;
    const auto &t = rec.travel;
    return buildRecord(frame, KB2CmdMPT, rw, STU_BoardFromDDKS::kEntries, rec.key, k[0], k[1], k[2], t[0],
                       t[1], t[2]);
}

uint8_t kb2_build_end(KB2Frame &frame, uint8_t rw, const STU_BoardFromEND &rec)
{
    return buildPairs(frame, KB2CmdEND, rw, rec);
}

uint8_t kb2_build_socd(KB2Frame &frame, uint8_t rw, const STU_BoardFromSOCD &rec)
{
    return buildPairs(frame, KB2CmdSOCD, rw, rec);
}

uint8_t kb2_build_rs(KB2Frame &frame, uint8_t rw, const STU_BoardFromRS &rec)
{
    return buildPairs(frame, KB2CmdRS, rw, rec);
}

uint8_t kb2_build_db(KB2Frame &frame, uint8_t rw, const STU_BoardFromDB &rec)
{
    frame.begin(KB2CmdSensitivity, kQueuedFiller);
    kb2_push_u8(frame, rw);
    // Wire order differs from the record's field order.
    for (uint16_t v : {rec.ticks, rec.gdBi, rec.dt_dB, rec.dt_RdB, rec.db1, rec.db2, rec.db3})
        kb2_push_u16(frame, v);
    return finish(frame);
}

uint8_t kb2_build_krgb(KB2Frame &frame, uint8_t rw, const STU_BoardFromKRGB &rec)
{
    return buildRecord(frame, KB2CmdKeyColours, rw, STU_BoardFromKRGB::kEntries, rec.key, rec.red, rec.green,
                       rec.blue);
}

uint8_t kb2_build_layout_query(KB2Frame &frame, uint8_t rowA, uint8_t rowB)
{
    return buildBytes(frame, KB2CmdLayoutRows, kQueuedFiller, {0, rowA, rowB}, Trailer::None);
}

uint8_t kb2_build_board_probe(KB2Frame &frame)
{
    return buildBytes(frame, KB2CmdBoardInfo, kDirectFiller, {}, Trailer::FFFF);
}

uint8_t kb2_build_fw_unlock(KB2Frame &frame, uint8_t step, const uint8_t answer[16], const uint8_t datum[16])
{
    frame.begin(KB2CmdUnlock, kDirectFiller);
    kb2_push_u8(frame, step);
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

namespace {

void readInfoText(const KB2Frame &reply, int index, char (&field)[32])
{
    uint8_t text[kKB2InfoTextSlot] = {};
    const int count = kb2_get_bytes(reply, index, text, kKB2InfoTextSlot);
    std::memset(field, 0, sizeof field);
    if (count <= 0)
        return;
    const uint8_t *end = std::find(text, text + count, uint8_t(0));
    std::memcpy(field, text, size_t(end - text));
}

} // namespace

STU_BoardInfo2 kb2_read_board_info(const KB2Frame &reply)
{
    STU_BoardInfo2 info;
    info.boardId = kb2_get_u32(reply, 1);
    info.value = kb2_get_u16(reply, 5);
    info.mode = kb2_get_u8(reply, 7);
    readInfoText(reply, 8, info.serial);
    readInfoText(reply, 25, info.version);
    readInfoText(reply, 42, info.thirdText);
    return info;
}
