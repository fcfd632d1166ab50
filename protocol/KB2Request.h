#pragma once

#include "KB2Change.h"
#include "KB2Frame.h"
#include "KB2Records.h"

#include <cstdint>

// What a queued request asks of the keyboard; the encoder turns each type
// into one kb2 frame. 0, 26 and anything outside 1..27 encode nothing.
enum KB2RequestType : int {
    KB2ReqNone = 0,
    KB2ReqBoardInfo = 1,
    KB2ReqKeyParams = 2,
    KB2ReqMT = 3,
    KB2ReqTGL = 4,
    KB2ReqDKS = 5,
    KB2ReqMPT = 6,
    KB2ReqEND = 7,
    KB2ReqSOCD = 8,
    KB2ReqRS = 9,
    KB2ReqMacro = 10,
    KB2ReqSensitivity = 11,
    KB2ReqLighting = 12,
    KB2ReqStore = 13,
    KB2ReqFactoryReset = 14,
    KB2ReqQueryWin = 15,
    KB2ReqQueryMac = 16,
    KB2ReqQueryName = 17,
    KB2ReqQueryPrecision = 18,
    KB2ReqSwitchWin = 19,
    KB2ReqSwitchMac = 20,
    KB2ReqLayoutRows = 21,
    KB2ReqCalibrationStart = 22,
    KB2ReqCalibrationEnd = 23,
    KB2ReqKeyColours = 24,
    KB2ReqMatrix = 25,
    KB2ReqPollingRate = 27
};

// What the device worker does on each turn of its loop; any other value
// acts like KB2ModeQueue.
enum KB2RunMode : int {
    KB2ModeQueue = 0,
    KB2ModeBoardSweep = 1,
    KB2ModeLayerSweep = 2,
    KB2ModeRgbSweep = 4,
    KB2ModeCalibration = 5,
    KB2ModeKeyTest = 6
};

// One request with a slot for every record; the type says which slot is
// encoded. Start from initBoardRequest() and fill the one slot needed.
struct STU_BoardRequest {
    int32_t type = KB2ReqNone;
    uint8_t writeFlag = 1; // rw byte of record frames: 1 write, 0 read back
    STU_BoardInfo2 boardInfo;
    uint8_t layoutRowA = 0;
    uint8_t layoutRowB = 0;
    STU_BoardFromKeyMATRIX matrix;
    STU_BoardFromKey keyParams;
    STU_BoardFromMT mt;
    STU_BoardFromTGL tgl;
    STU_BoardFromTDKS dks;
    STU_BoardFromDDKS mpt;
    STU_BoardFromEND end;
    STU_BoardFromSOCD socd;
    STU_BoardFromRS rs;
    STU_BoardFromMACRO macro;
    STU_BoardFromDB sensitivity;
    STU_BoardFromPRGB lighting;
    STU_BoardFromKRGB keyColours;
    uint8_t parameter = 0;
    // The change of the interface this request belongs to (not sent).
    KB2ChangeId change = 0;
};

// The defaults every sender starts from: entry 0 of each multi-entry slot
// marked unused (0xFF, 16-bit fields 0x00FF), the macro slot count 0xFF and
// offset 0xFFFF, everything else zero.
STU_BoardRequest initBoardRequest();

// Encodes the request into `frame`; false (frame zeroed) for a type that
// sends nothing. `sessionId` is the four connect bytes of type 1.
bool kb2_encode_request(const STU_BoardRequest &request, const uint8_t sessionId[4], KB2Frame &frame);

// A queued request: a copy of the record and its encoded frame.
struct STU_BoardQueueItem {
    STU_BoardRequest request;
    KB2Frame frame;
};
