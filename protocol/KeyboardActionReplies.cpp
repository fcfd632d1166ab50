// Decoding of the keyboard's replies to queued requests.

#include "KeyboardAction.h"

#include "KB2Commands.h"
#include "KB2KeyTables.h"
#include "KB2Log.h"
#include "SessionState.h"
#include "SoftwareConfig.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char *kDecoder = "commitKeyboardReslove";
constexpr int kNameSize = 32;
constexpr int kLayoutRowBytes = 21;
constexpr int kPollingRateCount = 7; // 8 kHz ... 125 Hz

enum KB2Reply : uint8_t {
    KB2ReplySystem = 0x80,
    KB2ReplyBoardInfo = 0x81,
    KB2ReplyMatrix = 0x92,
    KB2ReplyLighting = 0x98,
    KB2ReplyMacro = 0xA0,
    KB2ReplyKeyParams = 0xA3,
    KB2ReplyMT = 0xA4,
    KB2ReplyTGL = 0xA5,
    KB2ReplyDKS = 0xA6,
    KB2ReplyMPT = 0xA7,
    KB2ReplyEND = 0xA8,
    KB2ReplySensitivity = 0xA9,
    KB2ReplyLayoutRows = 0xAB
};

// A reply shorter than its layout is not read: the bytes past it are not
// the keyboard's.
bool carries(const KB2Frame &reply, int bytes)
{
    if (reply.payloadLength() >= bytes)
        return true;
    qCWarning(lcKB2, "reply 0x%02X too short: %d payload bytes, %d expected", reply.command(),
              reply.payloadLength(), bytes);
    return false;
}

uint16_t keyValueOf(uint8_t keyByte) { return kb2KeyCodeTable[keyByte]; }

// Text of up to `size` bytes at a payload index, cut at the first NUL.
QString textAt(const KB2Frame &reply, int index, int size)
{
    const int available = std::clamp(reply.payloadLength() - index, 0, size);
    const char *begin = reinterpret_cast<const char *>(reply.payload() + index);
    const char *end = std::find(begin, begin + available, '\0');
    return QString::fromUtf8(begin, int(end - begin));
}

} // namespace

void KeyboardAction::dispatchReply(const KB2Frame &reply)
{
    switch (reply.command()) {
    case KB2ReplySystem: decodeSystemItem(reply); break;
    case KB2ReplyBoardInfo: decodeBoardInfo(reply); break;
    case KB2ReplyMatrix: qCDebug(lcKB2Frames) << "收到矩阵传回的数据" << kb2_get_u8(reply, 1); break;
    case KB2ReplyLighting: decodeLighting(reply); break;
    case KB2ReplyMacro: decodeMacroActions(reply); break;
    case KB2ReplyKeyParams: decodeKeyParams(reply); break;
    case KB2ReplyMT: decodeMT(reply); break;
    case KB2ReplyTGL: decodeTGL(reply); break;
    case KB2ReplyDKS: decodeDKS(reply); break;
    case KB2ReplyMPT: decodeMPT(reply); break;
    case KB2ReplyEND: decodeEND(reply); break;
    case KB2ReplySensitivity: decodeSensitivity(reply); break;
    case KB2ReplyLayoutRows: decodeLayoutRows(reply); break;
    default: break;
    }
}

void KeyboardAction::decodeSystemItem(const KB2Frame &r)
{
    if (!carries(r, 2))
        return;
    if (lcKB2Frames().isDebugEnabled()) {
        QStringList bytes;
        for (int i = 0; i <= 6; ++i)
            bytes << QString::number(kb2_get_u8(r, i));
        qCDebug(lcKB2Frames).noquote() << "查询win or mac 返回数据：" << bytes.join(QLatin1Char(' '));
    }

    const uint8_t item = kb2_get_u8(r, 1);
    const uint8_t value = kb2_get_u8(r, 2);
    switch (item) {
    case KB2ItemQueryWin:
    case KB2ItemQueryMac: {
        if (!carries(r, 3))
            return;
        const bool win = item == KB2ItemQueryWin;
        if (value == 1)
            emit sigKB2SYSModeInfo(win ? 0 : 1);
        else if (value == 0xFF)
            emit sigKB2SYSModeInfo(win ? 2 : 3);
        break;
    }
    case KB2ItemQueryPrecision: {
        if (!carries(r, 7))
            return;
        const uint16_t minUm = kb2_get_u16(r, 3);
        const uint16_t maxUm = kb2_get_u16(r, 5);
        // The travel sliders divide by the step and count from min to max.
        if (value == 0 || maxUm <= minUm) {
            qCWarning(lcKB2) << "precision report dropped: step" << value << "min" << minUm << "max" << maxUm;
            return;
        }
        setTouchDisDecimals(value % 10 == 0 ? 2 : 3);
        emit sigKB2PrecisionData(value / 1000.0, minUm, maxUm);
        break;
    }
    case KB2ItemQueryName: emit sigKB2KeyboardName(textAt(r, 2, kNameSize)); break;
    case KB2ItemPollingRate:
        if (!carries(r, 3))
            return;
        if (value >= kPollingRateCount) {
            qCWarning(lcKB2) << "polling-rate index out of range:" << value;
            return;
        }
        setRateOfReturnIndex(value);
        break;
    default: break;
    }
}

void KeyboardAction::decodeBoardInfo(const KB2Frame &r)
{
    if (!carries(r, 8))
        return;
    const QVariant info = QVariant::fromValue(kb2_read_board_info(r));
    storeBoardRecord(info);
    emit sigKB2DeviceInfo(info);
}

void KeyboardAction::decodeLighting(const KB2Frame &r)
{
    if (!carries(r, 43))
        return;
    STU_BoardFromPRGB rec;
    rec.background = kb2_get_u32(r, 1);
    for (int i = 0; i < 8; ++i)
        rec.colors[size_t(i)] = kb2_get_u32(r, 5 + 4 * i);
    rec.bitmap = kb2_get_u8(r, 37);
    rec.grayscale = kb2_get_u8(r, 38);
    rec.rgb_mode = kb2_get_u8(r, 39);
    rec.rgb_speed = kb2_get_u8(r, 40);
    rec.rgb_sleep = kb2_get_u8(r, 41);
    rec.rgb_color = kb2_get_u8(r, 42);
    qCDebug(lcKB2Frames,
            "[%s--%d] cmd:0x%02X background:0x%08X bitmap:0x%02X grayscale:%3d rgb_mode:%2d "
            "rgb_speed:%d rgb_sleep:%3d rgb_color:%d",
            kDecoder, 1928, r.command(), rec.background, rec.bitmap, rec.grayscale, rec.rgb_mode,
            rec.rgb_speed, rec.rgb_sleep, rec.rgb_color);
    if (newerWriteWaiting(KB2ReqLighting)) {
        qCDebug(lcKB2Frames) << "lighting reply passed over: a newer lighting write follows";
        return;
    }
    const QVariant record = QVariant::fromValue(rec);
    storeBoardRecord(record);
    emit sigKB2ColorLights(record);
    emit sigKB2SuperVelocity((rec.bitmap & STU_BoardFromPRGB::SuperResponse) != 0);
}

void KeyboardAction::decodeMacroActions(const KB2Frame &r)
{
    if (!carries(r, 4))
        return;
    const int words = std::clamp((r.payloadLength() - 4) / 4, 0, STU_BoardFromMACRO::kMaxActions);
    for (int i = 0; i < words; ++i) {
        qCDebug(lcKB2Frames, "read [%s--%d] [%2d] cmd:0x%02X offset:%2d len:%2d micro:0x%04X", kDecoder, 1885,
                i, r.command(), kb2_get_u16(r, 1), kb2_get_u8(r, 3), kb2_get_u32(r, 4 + 4 * i));
    }
}

void KeyboardAction::decodeKeyParams(const KB2Frame &r)
{
    kb2_for_each_entry(r, STU_BoardFromKey::kEntries, 4, [&](int, int at) {
        const uint16_t keyValue = keyValueOf(kb2_get_u8(r, at));
        const uint8_t param = kb2_get_u8(r, at + 1);
        const uint16_t value = kb2_get_u16(r, at + 2);
        if (param <= 3) {
            addBoardKeyBase(keyValue, param, value);
        } else if (param == KB2ParamKeyMode) {
            // The work mode comes from the value, as in the full sweep: the
            // echo of a rapid-trigger write must keep the key in rapid
            // trigger, or leaving it later would send nothing.
            if ((value & kKB2KeyModeBindMask) == 6)
                addBoardMacro(keyValue);
            else
                addBoardKeyTouch(keyValue, kb2_work_mode_of_key_mode(value));
        }
    });
}

// The advanced-key replies skip entries not in use (key byte 0xFF): they
// name no key, and key value 0 would bind the "none" key.

void KeyboardAction::decodeMT(const KB2Frame &r)
{
    constexpr int kEntries = STU_BoardFromMT::kEntries;
    kb2_for_each_entry(r, kEntries, 4, [&](int i, int at) {
        qCDebug(lcKB2Frames, "[%s--%d] [%2d] cmd:0x%02X key:0x%02X DKS1:0x%02X DKS2:0x%02X delay:%2d",
                kDecoder, 1755, i, r.command(), kb2_get_u8(r, at), kb2_get_u8(r, at + 1),
                kb2_get_u8(r, at + 2), kb2_get_u8(r, at + 3));
    });
    kb2_for_each_entry(r, kEntries, 4, [&](int, int at) {
        const uint8_t key = kb2_get_u8(r, at);
        if (key != kKB2NoKey)
            addBoardMT(keyValueOf(key), kb2_get_u8(r, at + 1), kb2_get_u8(r, at + 2), kb2_get_u8(r, at + 3));
    });
}

void KeyboardAction::decodeTGL(const KB2Frame &r)
{
    constexpr int kEntries = STU_BoardFromTGL::kEntries;
    kb2_for_each_entry(r, kEntries, 3, [&](int i, int at) {
        qCDebug(lcKB2Frames, "[%s--%d] [%2d] cmd:0x%02X key:0x%02X DKS1:0x%02X delay:%2d", kDecoder, 1777, i,
                r.command(), kb2_get_u8(r, at), kb2_get_u8(r, at + 1), kb2_get_u8(r, at + 2));
    });
    kb2_for_each_entry(r, kEntries, 3, [&](int, int at) {
        const uint8_t key = kb2_get_u8(r, at);
        if (key != kKB2NoKey)
            addBoardTGL(keyValueOf(key), kb2_get_u8(r, at + 1), kb2_get_u8(r, at + 2));
    });
}

void KeyboardAction::decodeDKS(const KB2Frame &r)
{
    kb2_for_each_entry(r, STU_BoardFromTDKS::kEntries, 11, [&](int, int at) {
        const uint8_t key = kb2_get_u8(r, at);
        if (key == kKB2NoKey)
            return;
        std::array<uint8_t, 4> bindKeys{};
        std::array<uint8_t, 4> actions{};
        for (int j = 0; j < 4; ++j) {
            bindKeys[size_t(j)] = kb2_get_u8(r, at + 1 + j);
            actions[size_t(j)] = kb2_get_u8(r, at + 5 + j);
        }
        addBoardDKS(keyValueOf(key), bindKeys, actions, kb2_get_u16(r, at + 9));
    });
}

void KeyboardAction::decodeMPT(const KB2Frame &r)
{
    constexpr int kEntries = STU_BoardFromDDKS::kEntries;
    kb2_for_each_entry(r, kEntries, 10, [&](int i, int at) {
        qCDebug(lcKB2Frames,
                "[%s--%d] [%2d] cmd:0x%02X key:0x%02X DKS1:0x%02X DKS2:0x%02X DKS3:0x%02X dB1:0x%02X "
                "dB2:0x%02X dB3:0x%02X",
                kDecoder, 1838, i, r.command(), kb2_get_u8(r, at), kb2_get_u8(r, at + 1),
                kb2_get_u8(r, at + 2), kb2_get_u8(r, at + 3), kb2_get_u16(r, at + 4), kb2_get_u16(r, at + 6),
                kb2_get_u16(r, at + 8));
    });
    kb2_for_each_entry(r, kEntries, 10, [&](int, int at) {
        const uint8_t key = kb2_get_u8(r, at);
        if (key == kKB2NoKey)
            return;
        std::array<uint8_t, 3> bindKeys{};
        std::array<uint16_t, 3> travels{};
        for (int j = 0; j < 3; ++j) {
            bindKeys[size_t(j)] = kb2_get_u8(r, at + 1 + j);
            travels[size_t(j)] = kb2_get_u16(r, at + 4 + 2 * j);
        }
        addBoardMPT(keyValueOf(key), bindKeys, travels);
    });
}

void KeyboardAction::decodeEND(const KB2Frame &r)
{
    constexpr int kEntries = STU_BoardFromEND::kEntries;
    kb2_for_each_entry(r, kEntries, 2, [&](int i, int at) {
        qCDebug(lcKB2Frames, "[%s--%d] [%2d] cmd:0x%02X key:0x%02X DKS1:0x%02X", kDecoder, 1863, i,
                r.command(), kb2_get_u8(r, at), kb2_get_u8(r, at + 1));
    });
    kb2_for_each_entry(r, kEntries, 2, [&](int, int at) {
        const uint8_t key = kb2_get_u8(r, at);
        if (key != kKB2NoKey)
            addBoardEND(keyValueOf(key), kb2_get_u8(r, at + 1));
    });
}

void KeyboardAction::decodeSensitivity(const KB2Frame &r)
{
    if (!carries(r, 15))
        return;
    // The reply carries no per-key planes: the model's stay.
    STU_BoardFromDB rec = boardRecord(KB2ReqSensitivity).value<STU_BoardFromDB>();
    rec.ticks = kb2_get_u16(r, 1);
    rec.gdBi = kb2_get_u16(r, 3);
    rec.dt_dB = kb2_get_u16(r, 5);
    rec.dt_RdB = kb2_get_u16(r, 7);
    rec.db1 = kb2_get_u16(r, 9);
    rec.db2 = kb2_get_u16(r, 11);
    rec.db3 = kb2_get_u16(r, 13);
    qCDebug(lcKB2Frames,
            "[%s--%d] [%2d] cmd:0x%02X Mask:[%02XH %02XH %02XH %02XH %02XH %02XH] ticks：%4d gdBi:%2d "
            "dt_dB:%2d dt_RdB:%2d db1:%2d db2:%2d db3:%2d",
            kDecoder, 1900, 0, r.command(), 0x58, 0x58, 0x58, 0x58, 0x58, 0x58, rec.ticks, rec.gdBi,
            rec.dt_dB, rec.dt_RdB, rec.db1, rec.db2, rec.db3);
    if (newerWriteWaiting(KB2ReqSensitivity)) {
        qCDebug(lcKB2Frames) << "sensitivity reply passed over: a newer sensitivity write follows";
        return;
    }
    const QVariant record = QVariant::fromValue(rec);
    storeBoardRecord(record);
    emit sigKB2Sensitivity(record);
}

void KeyboardAction::decodeLayoutRows(const KB2Frame &r)
{
    if (!carries(r, 45))
        return;
    SoftwareConfig *config = SoftwareConfig::instance();
    const uint8_t rowA = kb2_get_u8(r, 1);
    const uint8_t rowB = kb2_get_u8(r, 23);
    if (rowA == 0) {
        clearOriginalKeyRows();
        config->clearKeyMatrix();
        m_layoutRows = 0;
    }
    const struct {
        uint8_t row;
        int first;
    } rows[] = {{rowA, 2}, {rowB, 24}};
    for (const auto &row : rows) {
        if (row.row >= kKB2Rows) {
            qCWarning(lcKB2) << "layout row out of range ignored:" << row.row;
            continue;
        }
        QList<int> keyBytes;
        for (int c = 0; c < kLayoutRowBytes; ++c) {
            const uint8_t keyByte = kb2_get_u8(r, row.first + c);
            config->setMatrixKey(row.row, c, keyByte);
            if (keyByte != 0)
                keyBytes.append(keyByte);
        }
        addOriginalKeyRow(row.row, keyBytes);
        m_layoutRows |= 1 << row.row;
    }
    if (rowB == kKB2Rows - 1)
        emit sigKB2OriginalKeyValueMap(originalKeyValueMap());
}
