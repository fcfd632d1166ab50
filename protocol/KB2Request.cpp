/*
 * Prepares and encodes one request for the keyboard. A sender takes a record with its unused marks
 * from initBoardRequest(), fills one slot and sets the type; kb2_encode_request() then picks the
 * builder for that type and hands it that slot alone. Nothing is kept between calls, and slots the
 * type does not select are ignored, whatever they hold.
 */
#include "KB2Request.h"

#include "KB2Commands.h"
#include "KB2Log.h"

#include <QDebug>

namespace {

// Entry 0 marked unused, the other entries left zero.
template<typename Array>
void markFirstUnused(Array &field, typename Array::value_type unused)
{
    field[0] = unused;
}

// The fold runs markFirstUnused() on the fields from left to right. `unused` takes the array's own
// element type, so 0xFF would widen to 0x00FF in a 16-bit field, the same mark that the 16-bit
// calls below pass.
template<typename... Arrays>
void markFirstUnusedBytes(Arrays &...fields)
{
    (markFirstUnused(fields, uint8_t(0xFF)), ...);
}

void markPairs(KB2KeyPairs &rec) { markFirstUnusedBytes(rec.key, rec.pairKey); }

} // namespace

STU_BoardRequest initBoardRequest()
{
    // The type stays KB2ReqNone, which encodes nothing, and writeFlag stays 1, so a sender that
    // wants a read-back has to clear it.
    STU_BoardRequest r;
    markFirstUnusedBytes(r.keyParams.key, r.keyParams.param);
    markFirstUnused(r.keyParams.value, uint16_t(0x00FF));
    markFirstUnusedBytes(r.mt.key, r.mt.holdKey, r.mt.tapKey, r.mt.time);
    markFirstUnusedBytes(r.tgl.key, r.tgl.toggleKey, r.tgl.time);
    markFirstUnusedBytes(r.dks.key);
    // bindKey and action hold one array for each of four bindings, so entry 0 has to be marked in
    // all four; travel is a single array and is marked once.
    for (int j = 0; j < 4; ++j)
        markFirstUnusedBytes(r.dks.bindKey[j], r.dks.action[j]);
    markFirstUnused(r.dks.travel, uint16_t(0x00FF));
    markFirstUnusedBytes(r.mpt.key);
    // Here each of the three bindings has a travel array of its own, so the 16-bit mark belongs
    // inside the loop.
    for (int j = 0; j < 3; ++j) {
        markFirstUnusedBytes(r.mpt.bindKey[j]);
        markFirstUnused(r.mpt.travel[j], uint16_t(0x00FF));
    }
    markPairs(r.end);
    markPairs(r.socd);
    markPairs(r.rs);
    r.macro.count = 0xFF;
    r.macro.offset = 0xFFFF;
    markFirstUnusedBytes(r.keyColours.key, r.keyColours.red, r.keyColours.green, r.keyColours.blue);
    return r;
}

bool kb2_encode_request(const STU_BoardRequest &r, const uint8_t sessionId[4], KB2Frame &frame)
{
    frame = KB2Frame();
    // Reaches the record builders only: board info, the kb2_build_sys commands, the layout query,
    // the matrix read and the polling rate take no rw, so writeFlag has no effect on them.
    const uint8_t rw = r.writeFlag;
    switch (r.type) {
    case KB2ReqBoardInfo:
        qCDebug(lcKB2Frames) << "查询键盘基本信息";
        kb2_build_board_info(frame, sessionId);
        return true;
    case KB2ReqKeyParams: kb2_build_key(frame, rw, r.keyParams); return true;
    case KB2ReqMT: kb2_build_mt(frame, rw, r.mt); return true;
    case KB2ReqTGL: kb2_build_tgl(frame, rw, r.tgl); return true;
    case KB2ReqDKS: kb2_build_tdks(frame, rw, r.dks); return true;
    case KB2ReqMPT:
        qCDebug(lcKB2Frames) << "DDKS:";
        kb2_build_ddks(frame, rw, r.mpt);
        return true;
    case KB2ReqEND: kb2_build_end(frame, rw, r.end); return true;
    case KB2ReqSOCD: kb2_build_socd(frame, rw, r.socd); return true;
    case KB2ReqRS: kb2_build_rs(frame, rw, r.rs); return true;
    case KB2ReqMacro: kb2_build_macro(frame, rw, r.macro); return true;
    case KB2ReqSensitivity: kb2_build_db(frame, rw, r.sensitivity); return true;
    case KB2ReqLighting: kb2_build_prgb(frame, rw, r.lighting); return true;
    case KB2ReqStore: kb2_build_sys(frame, KB2ItemStore); return true;
    case KB2ReqFactoryReset: kb2_build_sys(frame, KB2ItemFactoryReset); return true;
    case KB2ReqQueryWin: kb2_build_sys(frame, KB2ItemQueryWin); return true;
    case KB2ReqQueryMac: kb2_build_sys(frame, KB2ItemQueryMac); return true;
    case KB2ReqQueryName: kb2_build_sys(frame, KB2ItemQueryName); return true;
    case KB2ReqQueryPrecision: kb2_build_sys(frame, KB2ItemQueryPrecision); return true;
    case KB2ReqSwitchWin: kb2_build_sys(frame, KB2ItemSwitchWin); return true;
    case KB2ReqSwitchMac: kb2_build_sys(frame, KB2ItemSwitchMac); return true;
    // One query names two rows, so the six rows of a layout take three requests.
    case KB2ReqLayoutRows:
        qCDebug(lcKB2Frames) << "查询键盘键位布局";
        kb2_build_layout_query(frame, r.layoutRowA, r.layoutRowB);
        return true;
    case KB2ReqCalibrationStart: kb2_build_sys(frame, KB2ItemCalibrationStart); return true;
    case KB2ReqCalibrationEnd: kb2_build_sys(frame, KB2ItemCalibrationEnd); return true;
    case KB2ReqKeyColours: kb2_build_krgb(frame, rw, r.keyColours); return true;
    // Always part 1 of the item; the streams in KB2Sweeps build their part 2 reads themselves.
    case KB2ReqMatrix: kb2_build_matrix(frame, r.matrix.item, 1); return true;
    case KB2ReqPollingRate: kb2_build_sys_param(frame, KB2ItemPollingRate, r.parameter); return true;
    default: return false;
    }
}
