// What the keyboard answers to queued requests: read by the codec
// (KB2Commands), stored in the model and announced here.

#include "KeyboardAction.h"

#include "KB2Commands.h"
#include "KB2KeyTables.h"
#include "KB2Log.h"
#include "SessionState.h"
#include "SoftwareConfig.h"
#include "ThreadCheck.h"
#include "TravelUnits.h"

#include <QStringList>

namespace {

constexpr const char *kDecoder = "commitKeyboardReslove";

// A reply's command byte is the request's with the reply flag added, so each value here has the
// top bit set: 0xA3 is 0x23 plus 0x80.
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

uint16_t keyValueOf(uint8_t keyByte) { return kb2KeyCodeTable[keyByte]; }

} // namespace

// Works through the frames of one exchange and gives two separate results. The return value is -8
// without frames, otherwise 0 or -1 from the last frame handled, while outcome describes the
// request itself. If the request is refused and a good late reply to another one follows, the
// method returns 0 and outcome stays Refused.
int KeyboardAction::commitKeyboardReslove(const STU_BoardQueueItem &item, const KB2Exchange::Result &result,
                                          KB2ChangeResult::Outcome &outcome)
{
    assertOnThread(this, "KeyboardAction::commitKeyboardReslove");
    const uint8_t command = item.frame.command();
    // A bulk colour write's echo is not waited for: a late one is read by the
    // next exchange.
    const bool echoWanted = command != KB2CmdKeyColours;
    if (result.frames.empty()) {
        qCDebug(lcKB2Frames, "kb2_len<====>%d", result.error);
        if (echoWanted)
            reportFailure(item.request.type, command, NoReply, item.request.change);
        // A colour write without an echo counts as acknowledged, yet the return value is -8 in
        // both cases, so a caller can't derive one result from the other.
        outcome = echoWanted ? KB2ChangeResult::NoReply : KB2ChangeResult::Acknowledged;
        return -8;
    }
    if (result.error != 0)
        qCDebug(lcKB2Frames, "kb2_len<====>%d (reports beside the reply skipped)", result.error);
    int read = 0;
    outcome = KB2ChangeResult::Acknowledged;
    for (const KB2Frame &reply : result.frames) {
        const bool answers = kb2_is_reply_to(reply.command(), command);
        // A frame with a non-zero status is not dispatched, so a refusal leaves the stored values
        // as they were.
        if (reply.status() != 0) {
            if (answers)
                outcome = KB2ChangeResult::Refused;
            // A late refusal of an earlier request is reported by its command.
            const uint8_t refused = answers ? command : uint8_t(reply.command() & ~kKB2ReplyFlag);
            // The request's type and change go into the report just for its own answer. Another
            // request's refusal goes out as KB2ReqNone and leaves outcome alone.
            if (answers)
                reportFailure(item.request.type, refused, Refused, item.request.change);
            else
                reportFailure(KB2ReqNone, refused, Refused);
            read = -1;
            continue;
        }
        // Good frames are stored whether or not they answer this request, so a reply that comes an
        // exchange too late still reaches the model.
        dispatchReply(reply);
        read = 0;
    }
    if (!result.reply() && echoWanted) {
        reportFailure(item.request.type, command, NoReply, item.request.change);
        // Keeps a refusal found in the loop from being overwritten by NoReply.
        if (outcome == KB2ChangeResult::Acknowledged)
            outcome = KB2ChangeResult::NoReply;
    }
    return read;
}

// Shared by the queue and the sweeps: commitKeyboardReslove and exchangeStep call it once they
// have seen a status of 0, and the readers below do not test the status themselves. A command
// without a case is dropped.
void KeyboardAction::dispatchReply(const KB2Frame &reply)
{
    switch (reply.command()) {
    case KB2ReplySystem: takeSystemItem(reply); break;
    case KB2ReplyBoardInfo: takeBoardInfo(reply); break;
    case KB2ReplyMatrix: qCDebug(lcKB2Frames) << "收到矩阵传回的数据" << kb2_get_u8(reply, 1); break;
    case KB2ReplyLighting: takeLighting(reply); break;
    case KB2ReplyMacro: takeMacroActions(reply); break;
    case KB2ReplyKeyParams: takeKeyParams(reply); break;
    case KB2ReplyMT: takeMT(reply); break;
    case KB2ReplyTGL: takeTGL(reply); break;
    case KB2ReplyDKS: takeDKS(reply); break;
    case KB2ReplyMPT: takeMPT(reply); break;
    case KB2ReplyEND: takeEND(reply); break;
    case KB2ReplySensitivity: takeSensitivity(reply); break;
    case KB2ReplyLayoutRows: takeLayoutRows(reply); break;
    default: break;
    }
}

// One command covers several items, so the item decoded first picks the second decoder. Where that
// decoder returns an empty optional, the record is not marked as read and no signal goes out.
void KeyboardAction::takeSystemItem(const KB2Frame &r)
{
    const std::optional<KB2SystemReply> system = kb2_read_system(r);
    if (!system)
        return;
    if (lcKB2Frames().isDebugEnabled()) {
        QStringList bytes;
        for (int i = 0; i <= 6; ++i)
            bytes << QString::number(kb2_get_u8(r, i));
        qCDebug(lcKB2Frames).noquote() << "查询win or mac 返回数据：" << bytes.join(QLatin1Char(' '));
    }
    switch (system->item) {
    case KB2ItemQueryWin:
    case KB2ItemQueryMac:
        // Both queries are marked under KB2ReqQueryWin, so the mode has one read mark, whichever
        // of the two was asked.
        if (const std::optional<int> mode = kb2_read_os_mode(r)) {
            m_model.markRecordRead(KB2ReqQueryWin);
            emit sigKB2SYSModeInfo(*mode);
        }
        break;
    case KB2ItemQueryPrecision:
        if (const std::optional<KB2TravelLimits> limits = kb2_read_precision(r)) {
            // The model keeps what it clamps to; the windows hear of it after.
            if (m_model.setTravelLimits(*limits))
                m_model.markRecordRead(KB2ReqQueryPrecision);
            // Runs even if the model did not take the limits: just the read mark depends on that.
            // The step is divided by 1000 for the signal, so 10 goes out as 0.01, while minimum
            // and maximum go out undivided.
            setTouchDisDecimals(travelDecimalsForStep(limits->stepUm));
            emit sigKB2PrecisionData(limits->stepUm / 1000.0, limits->minUm, limits->maxUm);
        }
        break;
    case KB2ItemQueryName:
        m_model.markRecordRead(KB2ReqQueryName);
        emit sigKB2KeyboardName(kb2_read_name(r));
        break;
    case KB2ItemPollingRate:
        if (const std::optional<uint8_t> index = kb2_read_polling_rate(r)) {
            m_model.markRecordRead(KB2ReqPollingRate);
            setRateOfReturnIndex(*index);
            emit sigKB2PollingRate(*index);
        }
        break;
    default: break;
    }
}

// kb2_read_board_info returns a plain record, not an optional, so the length has to be checked
// before it is called. Storing comes before the signal, so a directly connected slot finds the new
// record in the model.
void KeyboardAction::takeBoardInfo(const KB2Frame &r)
{
    if (!kb2_reply_carries(r, 8))
        return;
    const QVariant info = QVariant::fromValue(kb2_read_board_info(r));
    m_model.storeBoardRecord(info);
    m_model.markRecordRead(KB2ReqBoardInfo);
    emit sigKB2DeviceInfo(info);
}

void KeyboardAction::takeLighting(const KB2Frame &r)
{
    const std::optional<STU_BoardFromPRGB> rec = kb2_read_prgb(r);
    if (!rec)
        return;
    qCDebug(lcKB2Frames,
            "[%s--%d] cmd:0x%02X background:0x%08X bitmap:0x%02X grayscale:%3d rgb_mode:%2d "
            "rgb_speed:%d rgb_sleep:%3d rgb_color:%d",
            kDecoder, 1928, r.command(), rec->background, rec->bitmap, rec->grayscale, rec->rgb_mode,
            rec->rgb_speed, rec->rgb_sleep, rec->rgb_color);
    const QVariant record = QVariant::fromValue(*rec);
    // When the model declines the record because a newer write follows, both signals are held
    // back; otherwise the windows would jump to the older lighting until that write is answered.
    if (!m_model.takeReportedRecord(record, answersOpenWrite(r, KB2ReqLighting))) {
        qCDebug(lcKB2Frames) << "lighting reply passed over: a newer lighting write follows";
        return;
    }
    emit sigKB2ColorLights(record);
    emit sigKB2SuperVelocity((rec->bitmap & STU_BoardFromPRGB::SuperResponse) != 0);
}

void KeyboardAction::takeMacroActions(const KB2Frame &r)
{
    const std::optional<STU_BoardFromMACRO> rec = kb2_read_macro(r);
    if (!rec)
        return;
    // Four bytes come before the actions and each action takes four: a payload of 12 gives 2. A
    // shorter payload than four gives zero or less and ends as 0; the upper bound keeps the index
    // inside the action array.
    const int words = std::clamp((r.payloadLength() - 4) / 4, 0, STU_BoardFromMACRO::kMaxActions);
    for (int i = 0; i < words; ++i) {
        qCDebug(lcKB2Frames, "read [%s--%d] [%2d] cmd:0x%02X offset:%2d len:%2d micro:0x%04X", kDecoder, 1885,
                i, r.command(), rec->offset, rec->count, rec->action[size_t(i)]);
    }
}

// Each entry carries its own parameter number, so one reply can mix key layers (0 to 3), key mode
// and others. A parameter without a branch of its own is stored by its number.
void KeyboardAction::takeKeyParams(const KB2Frame &r)
{
    const KB2Entries<STU_BoardFromKey> entries = kb2_read_key(r);
    for (size_t i = 0; i < size_t(entries.count); ++i) {
        const uint16_t keyValue = keyValueOf(entries.record.key[i]);
        const uint8_t param = entries.record.param[i];
        const uint16_t value = entries.record.value[i];
        if (param <= 3) {
            m_model.addBoardKeyBase(keyValue, param, value);
        } else if (param == KB2ParamKeyMode) {
            // Stored whole, before the bind bits are masked out for the choice below: 6 there
            // makes the key a macro key, another value gives a work mode.
            m_model.storeKeyMode(keyValue, value);
            // The work mode comes from the value, as in the full sweep: the
            // echo of a rapid-trigger write must keep the key in rapid
            // trigger, or leaving it later would send nothing.
            if ((value & kKB2KeyModeBindMask) == 6)
                m_model.addBoardMacro(keyValue);
            else
                m_model.addBoardKeyTouch(keyValue, kb2_work_mode_of_key_mode(value));
        } else {
            m_model.storeKeyParam(keyValue, param, value);
        }
    }
}

// The advanced-key replies skip entries not in use (key byte 0xFF): they
// name no key, and key value 0 would bind the "none" key.

void KeyboardAction::takeMT(const KB2Frame &r)
{
    // entries.count limits both loops to what the reply held. The first loop logs unused entries
    // too; the second stores just those that name a key.
    const KB2Entries<STU_BoardFromMT> entries = kb2_read_mt(r);
    const STU_BoardFromMT &e = entries.record;
    for (size_t i = 0; i < size_t(entries.count); ++i) {
        qCDebug(lcKB2Frames, "[%s--%d] [%2d] cmd:0x%02X key:0x%02X DKS1:0x%02X DKS2:0x%02X delay:%2d",
                kDecoder, 1755, int(i), r.command(), e.key[i], e.holdKey[i], e.tapKey[i], e.time[i]);
    }
    for (size_t i = 0; i < size_t(entries.count); ++i) {
        // Just the owning key is turned into a key value. The hold and tap keys reach the model as
        // the reply's raw bytes, and the other advanced-key readers pass their bound keys the same
        // way.
        if (e.key[i] != kKB2NoKey)
            m_model.addBoardMT(keyValueOf(e.key[i]), e.holdKey[i], e.tapKey[i], e.time[i]);
    }
}

void KeyboardAction::takeTGL(const KB2Frame &r)
{
    const KB2Entries<STU_BoardFromTGL> entries = kb2_read_tgl(r);
    const STU_BoardFromTGL &e = entries.record;
    for (size_t i = 0; i < size_t(entries.count); ++i) {
        qCDebug(lcKB2Frames, "[%s--%d] [%2d] cmd:0x%02X key:0x%02X DKS1:0x%02X delay:%2d", kDecoder, 1777,
                int(i), r.command(), e.key[i], e.toggleKey[i], e.time[i]);
    }
    for (size_t i = 0; i < size_t(entries.count); ++i) {
        if (e.key[i] != kKB2NoKey)
            m_model.addBoardTGL(keyValueOf(e.key[i]), e.toggleKey[i], e.time[i]);
    }
}

void KeyboardAction::takeDKS(const KB2Frame &r)
{
    const KB2Entries<STU_BoardFromTDKS> entries = kb2_read_tdks(r);
    const STU_BoardFromTDKS &e = entries.record;
    for (size_t i = 0; i < size_t(entries.count); ++i) {
        if (e.key[i] == kKB2NoKey)
            continue;
        std::array<uint8_t, 4> bindKeys{};
        std::array<uint8_t, 4> actions{};
        // The record is indexed by slot first and entry second, but the model call takes all slots
        // of one key together. For entry 2 this gathers bindKey[0][2] to bindKey[3][2] with their
        // actions.
        for (size_t j = 0; j < 4; ++j) {
            bindKeys[j] = e.bindKey[j][i];
            actions[j] = e.action[j][i];
        }
        m_model.addBoardDKS(keyValueOf(e.key[i]), bindKeys, actions, e.travel[i]);
    }
}

void KeyboardAction::takeMPT(const KB2Frame &r)
{
    const KB2Entries<STU_BoardFromDDKS> entries = kb2_read_ddks(r);
    const STU_BoardFromDDKS &e = entries.record;
    for (size_t i = 0; i < size_t(entries.count); ++i) {
        qCDebug(lcKB2Frames,
                "[%s--%d] [%2d] cmd:0x%02X key:0x%02X DKS1:0x%02X DKS2:0x%02X DKS3:0x%02X dB1:0x%02X "
                "dB2:0x%02X dB3:0x%02X",
                kDecoder, 1838, int(i), r.command(), e.key[i], e.bindKey[0][i], e.bindKey[1][i],
                e.bindKey[2][i], e.travel[0][i], e.travel[1][i], e.travel[2][i]);
    }
    for (size_t i = 0; i < size_t(entries.count); ++i) {
        if (e.key[i] == kKB2NoKey)
            continue;
        std::array<uint8_t, 3> bindKeys{};
        std::array<uint16_t, 3> travels{};
        // Regroups by key as takeDKS does, but over three slots, each with a travel of its own.
        for (size_t j = 0; j < 3; ++j) {
            bindKeys[j] = e.bindKey[j][i];
            travels[j] = e.travel[j][i];
        }
        m_model.addBoardMPT(keyValueOf(e.key[i]), bindKeys, travels);
    }
}

void KeyboardAction::takeEND(const KB2Frame &r)
{
    const KB2Entries<STU_BoardFromEND> entries = kb2_read_end(r);
    const STU_BoardFromEND &e = entries.record;
    for (size_t i = 0; i < size_t(entries.count); ++i) {
        qCDebug(lcKB2Frames, "[%s--%d] [%2d] cmd:0x%02X key:0x%02X DKS1:0x%02X", kDecoder, 1863, int(i),
                r.command(), e.key[i], e.pairKey[i]);
    }
    for (size_t i = 0; i < size_t(entries.count); ++i) {
        if (e.key[i] != kKB2NoKey)
            m_model.addBoardEND(keyValueOf(e.key[i]), e.pairKey[i]);
    }
}

void KeyboardAction::takeSensitivity(const KB2Frame &r)
{
    const std::optional<STU_BoardFromDB> read = kb2_read_db(r);
    if (!read)
        return;
    // The reply carries no per-key planes: the model's stay.
    STU_BoardFromDB rec = m_model.boardRecord(KB2ReqSensitivity).value<STU_BoardFromDB>();
    // Copied field by field, since assigning the whole decoded record would also replace the
    // per-key planes that readBoardSweep fills.
    rec.ticks = read->ticks;
    rec.gdBi = read->gdBi;
    rec.dt_dB = read->dt_dB;
    rec.dt_RdB = read->dt_RdB;
    rec.db1 = read->db1;
    rec.db2 = read->db2;
    rec.db3 = read->db3;
    qCDebug(lcKB2Frames,
            "[%s--%d] [%2d] cmd:0x%02X Mask:[%02XH %02XH %02XH %02XH %02XH %02XH] ticks：%4d gdBi:%2d "
            "dt_dB:%2d dt_RdB:%2d db1:%2d db2:%2d db3:%2d",
            kDecoder, 1900, 0, r.command(), 0x58, 0x58, 0x58, 0x58, 0x58, 0x58, rec.ticks, rec.gdBi,
            rec.dt_dB, rec.dt_RdB, rec.db1, rec.db2, rec.db3);
    const QVariant record = QVariant::fromValue(rec);
    if (!m_model.takeReportedRecord(record, answersOpenWrite(r, KB2ReqSensitivity))) {
        qCDebug(lcKB2Frames) << "sensitivity reply passed over: a newer sensitivity write follows";
        return;
    }
    emit sigKB2Sensitivity(record);
}

// A layout can be spread over several replies. The one with row 0 clears the old layout, later
// ones add rows, and the one with the last row publishes the map, so the replies have to come in
// row order.
void KeyboardAction::takeLayoutRows(const KB2Frame &r)
{
    const std::optional<KB2LayoutRows> layout = kb2_read_layout_rows(r);
    if (!layout)
        return;
    SoftwareConfig *config = SoftwareConfig::instance();
    if (layout->firstRow == 0) {
        m_model.clearOriginalKeyRows();
        config->clearKeyMatrix();
        m_sweeps.expectLayout();
    }
    for (const KB2LayoutRows::Row &row : layout->rows) {
        QList<int> keyBytes;
        for (int c = 0; c < KB2LayoutRows::kColumns; ++c) {
            const uint8_t keyByte = row.keys[size_t(c)];
            // The matrix takes zeros too, so columns keep their place, while the model's list
            // drops them. Bytes 4, 0, 5 fill three matrix cells but give the list 4, 5, so a
            // position in the list is not a column.
            config->setMatrixKey(row.row, c, keyByte);
            if (keyByte != 0)
                keyBytes.append(keyByte);
        }
        m_model.addOriginalKeyRow(row.row, keyBytes);
        m_sweeps.layoutRowArrived(row.row);
    }
    if (layout->lastRow == kKB2Rows - 1) {
        m_model.markRecordRead(KB2ReqLayoutRows);
        emit sigKB2OriginalKeyValueMap(m_model.originalKeyValueMap());
    }
}
