/*
 * Reads key tables and live matrix values out of the keyboard: each step() runs the handler of the
 * current mode, which builds a read, sends it through exchangeStep() and stores or emits what came
 * back. The board and layer sweeps move a cursor through the key cells, then go on to the next
 * parameter, and write into the model; the colour sweep makes one run over the cells and gathers a
 * map. Streams repeat until another mode is entered and build their samples afresh on every pass.
 * enter() has to come before step() does any work, and a full read-out also needs every layout row
 * reported through layoutRowArrived().
 */
#include "KB2Sweeps.h"

#include "FirmwareTransferGuard.h"
#include "HidUSB.h"
#include "KB2ActionData.h"
#include "KB2Commands.h"
#include "KB2KeyTables.h"
#include "KB2Log.h"
#include "KB2Request.h"
#include "KB2Snapshot.h"
#include "KeyType.h"
#include "LightingModes.h"
#include "SoftwareConfig.h"

namespace {

using Outcome = KB2Exchange::Outcome;

// One bit per row: six rows give (1 << 6) - 1 = 0x3F, the value m_layoutRows must reach before a
// full sweep may start.
constexpr int kAllLayoutRows = (1 << kKB2Rows) - 1;
// Key layers 0-3, then the travel plane, which the layer sweep asks for
// without storing it.
constexpr int kLayerSweepPlanes = 5;

// A reply carries the command of its request with the reply flag set; exchangeStep() takes an
// answer as the step's own only if it matches one of these.
constexpr uint8_t kReplyKeyParams = KB2CmdKeyParams | kKB2ReplyFlag;
constexpr uint8_t kReplyKeyColours = KB2CmdKeyColours | kKB2ReplyFlag;
constexpr uint8_t kReplyMatrix = KB2CmdMatrix | kKB2ReplyFlag;

} // namespace

KB2Sweeps::KB2Sweeps(KB2Exchange &exchange, KB2ActionData &model, Host &host)
    : m_exchange(exchange)
    , m_model(model)
    , m_host(host)
{
}

// Also empties the colour map, which enter() leaves alone: between resets a new colour sweep
// overwrites earlier colours key by key.
void KB2Sweeps::reset()
{
    m_runMode = KB2ModeQueue;
    m_layoutRows = 0;
    m_keyColorMap.clear();
    m_streamFailureReported = false;
    m_boardSweepPlane = 0;
    m_boardSweepCell = -1;
    m_layerSweepPlane = 0;
    m_layerSweepCell = -1;
    m_rgbSweepCell = -1;
}

void KB2Sweeps::enter(int mode)
{
    // A sweep always starts from its first key and parameter.
    switch (mode) {
    case KB2ModeBoardSweep:
        m_boardSweepPlane = 0;
        m_boardSweepCell = -1;
        break;
    case KB2ModeLayerSweep:
        m_layerSweepPlane = 0;
        m_layerSweepCell = -1;
        break;
    case KB2ModeRgbSweep: m_rgbSweepCell = -1; break;
    // A new run of a stream may report its first failure again, even if the run before it ended in
    // one.
    case KB2ModeCalibration:
    case KB2ModeKeyTest: m_streamFailureReported = false; break;
    default: break;
    }
    // Values not listed above are stored too; step() then does nothing, as in the queue mode.
    m_runMode = mode;
}

void KB2Sweeps::step()
{
    switch (m_runMode) {
    case KB2ModeBoardSweep: readBoardSweep(); break;
    case KB2ModeLayerSweep: readKeyLayerSweep(); break;
    case KB2ModeRgbSweep: readKeyRgbSweep(); break;
    case KB2ModeCalibration: readAdjustingStream(); break;
    case KB2ModeKeyTest: readKeyTestStream(); break;
    default: break;
    }
}

void KB2Sweeps::expectLayout() { m_layoutRows = 0; }

// Row 2 sets bit 0x04. A row that arrives twice changes nothing, and a row number out of range is
// dropped before the shift. The |= is one atomic operation, so an expectLayout() from another
// thread cannot be undone by a stale value written back.
void KB2Sweeps::layoutRowArrived(int row)
{
    if (row >= 0 && row < kKB2Rows)
        m_layoutRows |= 1 << row;
}

// Meant for results that stepFailed() accepts; of those, BadFrame is the one that falls to the
// default and counts as unanswered.
KB2Exchange::Outcome KB2Sweeps::outcomeOf(Step result)
{
    switch (result) {
    case Step::WriteFailed: return Outcome::NotSent;
    case Step::Failed: return Outcome::Refused;
    default: return Outcome::Unanswered;
    }
}

// Sends one read and sorts the result into a Step. `reply` is written only for Replied, so callers
// must not decode it after any other result. Other is not a failure: the sweep stores nothing for
// that step and moves on.
KB2Sweeps::Step KB2Sweeps::exchangeStep(const KB2Frame &request, int timeoutMs, uint8_t replyCommand,
                                        KB2Frame &reply)
{
    const KB2Exchange::Result result = m_exchange.exchange(request, KB2Exchange::Wait::within(timeoutMs));
    if (result.frames.empty()) {
        // With no frame at all, the count of written bytes tells a request that never left from
        // one that got no usable answer.
        qCDebug(lcKB2Frames, "_kb2_Decode:<====>%d", result.error);
        return result.written < 1 ? Step::WriteFailed : Step::BadFrame;
    }
    // A late reply to an earlier request is decoded as the queue would have;
    // replies to this step after its first are not.
    for (const KB2Frame &frame : result.frames) {
        if (!kb2_is_reply_to(frame.command(), request.command()) && frame.status() == 0)
            m_host.takeLateReply(frame);
    }
    const KB2Frame *answer = result.reply();
    if (!answer)
        return Step::Other;
    if (answer->status() != 0)
        return Step::Failed;
    if (answer->command() != replyCommand)
        return Step::Other;
    reply = *answer;
    return Step::Replied;
}

// Fills every entry with the next key of the matrix and the same parameter. nextMatrixKey() moves
// `cursor` on, so building the request is what advances the sweep, whatever the keyboard answers;
// build once per step.
void KB2Sweeps::buildKeyRead(KB2Frame &frame, int &cursor, int param) const
{
    const SoftwareConfig *config = SoftwareConfig::instance();
    STU_BoardFromKey rec;
    for (int i = 0; i < STU_BoardFromKey::kEntries; ++i) {
        rec.key[size_t(i)] = kb2_code_to_index(config->nextMatrixKey(cursor));
        rec.param[size_t(i)] = uint8_t(param);
        rec.value[size_t(i)] = 0xFFFF;
    }
    kb2_build_key(frame, kKB2Read, rec);
}

bool KB2Sweeps::keyColoursShown() const
{
    const auto lighting = m_model.boardRecord(KB2ReqLighting).value<STU_BoardFromPRGB>();
    return lighting.rgb_mode >= LightingModes::kFirstByteWithKeyColours;
}

// Both ways out enter the next mode before the signal and the host are called, so a mode entered
// from one of those calls is not overwritten here. The host gets the mode negated, here -1, which
// keeps it apart from request type 1.
void KB2Sweeps::endBoardSweep(bool failed, Outcome outcome, uint8_t command)
{
    m_boardSweepPlane = 0;
    m_boardSweepCell = -1;
    if (failed) {
        qCWarning(lcKB2) << "full per-key read stopped early";
        enter(KB2ModeQueue);
        emit boardSweepEnded(true);
        m_host.reportSweepFailure(-KB2ModeBoardSweep, command, outcome);
        return;
    }
    // The keyboard's own lighting mode, as its read-back left it in the model.
    enter(keyColoursShown() ? KB2ModeRgbSweep : KB2ModeQueue);
    m_model.markRecordRead(KB2ReqKeyParams);
    emit boardSweepEnded(false);
    m_model.publishBoardLayout();
}

// Writes one value to two places with different rules. The key base takes every key in layer 0,
// leaves out key codes 0 and 0x00FF in layer 1, and only 0x00FF from layer 2 up. The layout takes
// the value whenever the key has a cell, skipped or not.
void KB2Sweeps::storeLayerEntry(STU_BoardFromLayout &layout, uint16_t keyValue, int layer, uint16_t value)
{
    const bool skip =
        (layer == 1 && (keyValue == 0 || keyValue == 0x00FF)) || (layer >= 2 && keyValue == 0x00FF);
    if (!skip)
        m_model.addBoardKeyBase(keyValue, layer, value);
    const int cell = KB2ActionData::cellOfKey(keyValue);
    if (cell >= 0)
        layout.setValue(layer, cell, value);
}

// Works on copies of the layout and the sensitivity record and stores both once after the loop, so
// the model never holds half a reply from here. Travel goes to both, in sensitivity plane 1;
// KB2ParamTravel1 goes to plane 1 - 1 + 2 = 2, counted from itself, and the next ones to the
// planes after it, in sensitivity alone.
void KB2Sweeps::storeBoardSweepReply(int p, const KB2Frame &reply)
{
    STU_BoardFromLayout layout = m_model.layoutVariant().value<STU_BoardFromLayout>();
    STU_BoardFromDB sensitivity = m_model.boardRecord(KB2ReqSensitivity).value<STU_BoardFromDB>();
    const KB2Entries<STU_BoardFromKey> entries = kb2_read_key(reply);
    for (size_t i = 0; i < size_t(entries.count); ++i) {
        const uint16_t keyValue = kb2KeyCodeTable[entries.record.key[i]];
        const uint16_t value = entries.record.value[i];
        const int cell = KB2ActionData::cellOfKey(keyValue);
        // By the sweep's parameter, not the entry's.
        if (p <= 3) {
            storeLayerEntry(layout, keyValue, p, value);
        } else if (p == KB2ParamTravel) {
            if (cell >= 0) {
                layout.setValue(p, cell, value);
                sensitivity.planes[1][size_t(cell)] = value;
            }
        } else if (p >= KB2ParamTravel1 && p <= KB2ParamTravel3) {
            if (cell >= 0)
                sensitivity.planes[size_t(p - KB2ParamTravel1 + 2)][size_t(cell)] = value;
        } else if (p == KB2ParamKeyMode) {
            // The layout keeps only the masked bits, while the work mode below is derived from the
            // whole value. Mode value 6 leaves the key's touch entry as it was.
            if (cell >= 0)
                layout.setValue(p, cell, value & kKB2KeyModeBindMask);
            if (value != 6)
                m_model.addBoardKeyTouch(keyValue, kb2_work_mode_of_key_mode(value));
        } else if (cell >= 0) {
            layout.setValue(p, cell, value);
        }
    }
    m_model.storeBoardRecord(QVariant::fromValue(sensitivity));
    m_model.storeLayout(QVariant::fromValue(layout));
}

void KB2Sweeps::readBoardSweep()
{
    // Held until the method returns. When access is refused the cursor has not moved yet, so the
    // next call tries the same keys again.
    FirmwareTransferGuard::DeviceAccess access;
    if (!access.granted())
        return;
    // Without every layout row the sweep would read a part of the keys, or
    // none, and pass for a complete read-out.
    if (m_boardSweepPlane == 0 && m_boardSweepCell == -1 && m_layoutRows != kAllLayoutRows) {
        qCWarning(lcKB2, "read-out without the whole key layout (rows 0x%02X)", int(m_layoutRows));
        endBoardSweep(true, Outcome::Unanswered, KB2CmdLayoutRows);
        return;
    }
    // The end shows only on the call after the last reply: that call sends nothing and closes the
    // sweep.
    const int p = kb2_clamp_param(m_boardSweepPlane);
    if (p == KB2ParamCount) {
        endBoardSweep(false);
        return;
    }
    KB2Frame request;
    buildKeyRead(request, m_boardSweepCell, p);
    KB2Frame reply;
    const Step result = exchangeStep(request, m_exchange.timings().boardSweepReplyMs, kReplyKeyParams, reply);
    if (stepFailed(result)) {
        endBoardSweep(true, outcomeOf(result));
        return;
    }
    if (result == Step::Replied)
        storeBoardSweepReply(p, reply);
    // The cursor has run past the last cell, so the next step starts the following parameter from
    // before the first cell.
    if (m_boardSweepCell >= kKB2Cells) {
        m_boardSweepCell = -1;
        ++m_boardSweepPlane;
    }
}

void KB2Sweeps::readKeyLayerSweep()
{
    FirmwareTransferGuard::DeviceAccess access;
    if (!access.granted())
        return;
    const int p = kb2_clamp_param(m_layerSweepPlane);
    // Planes 0 to 4 are read; at 5 the sweep is done and the layout is published once, not after
    // each layer.
    if (p >= kLayerSweepPlanes) {
        enter(KB2ModeQueue);
        m_model.publishBoardLayout();
        return;
    }
    KB2Frame request;
    buildKeyRead(request, m_layerSweepCell, p);
    KB2Frame reply;
    const Step result = exchangeStep(request, m_exchange.timings().layerSweepReplyMs, kReplyKeyParams, reply);
    if (stepFailed(result)) {
        qCWarning(lcKB2) << "key-layer read stopped early";
        enter(KB2ModeQueue);
        m_host.reportSweepFailure(-KB2ModeLayerSweep, KB2CmdKeyParams, outcomeOf(result));
        return;
    }
    // Plane 4 is exchanged like the others and can fail the sweep, but its values are dropped
    // here.
    if (result == Step::Replied && p <= 3) {
        STU_BoardFromLayout layout = m_model.layoutVariant().value<STU_BoardFromLayout>();
        const KB2Entries<STU_BoardFromKey> entries = kb2_read_key(reply);
        for (size_t i = 0; i < size_t(entries.count); ++i)
            storeLayerEntry(layout, kb2KeyCodeTable[entries.record.key[i]], p, entries.record.value[i]);
        m_model.storeLayout(QVariant::fromValue(layout));
    }
    if (m_layerSweepCell >= kKB2Cells) {
        m_layerSweepCell = -1;
        ++m_layerSweepPlane;
    }
}

void KB2Sweeps::readKeyRgbSweep()
{
    FirmwareTransferGuard::DeviceAccess access;
    if (!access.granted())
        return;
    // The top byte of the board id selects the key order: an id of 0x12345678 gives 0x12.
    const uint8_t model = uint8_t(m_model.boardId() >> 24);
    STU_BoardFromKRGB rec;
    for (int i = 0; i < STU_BoardFromKRGB::kEntries; ++i) {
        const uint8_t keyByte = kb2_code_to_index(kb2_next_layout_key(m_rgbSweepCell, model));
        qCDebug(lcKB2Frames) << "要查询rgb的键" << keyByte;
        rec.key[size_t(i)] = keyByte;
    }
    rec.red[0] = rec.green[0] = rec.blue[0] = 0xFF;
    KB2Frame request;
    kb2_build_krgb(request, kKB2Read, rec);
    KB2Frame reply;
    const Step result =
        exchangeStep(request, m_exchange.timings().colourSweepReplyMs, kReplyKeyColours, reply);
    if (stepFailed(result)) {
        qCWarning(lcKB2) << "key colour read stopped early";
        m_rgbSweepCell = -1;
        enter(KB2ModeQueue);
        m_host.reportSweepFailure(-KB2ModeRgbSweep, KB2CmdKeyColours, outcomeOf(result));
        return;
    }
    if (result == Step::Replied) {
        const KB2Entries<STU_BoardFromKRGB> colours = kb2_read_krgb(reply);
        for (size_t i = 0; i < size_t(colours.count); ++i) {
            const STU_BoardFromKRGB &c = colours.record;
            // Key byte 1 is mapped to KeyFn1 directly and does not go through the model's lookup.
            const int keyId = c.key[i] == 1 ? KeyFn1 : m_model.keyIdOfCode(c.key[i]);
            qCDebug(lcKB2Frames) << "读到RGB数据循环" << keyId << c.key[i] << c.red[i] << c.green[i]
                                 << c.blue[i];
            m_keyColorMap[keyId] = QColor(c.red[i], c.green[i], c.blue[i], 255);
        }
    }
    // More keys are left; the cursor stays where it is and the next step() goes on from there.
    if (m_rgbSweepCell < kKB2Cells)
        return;
    qCDebug(lcKB2) << "读到RGB数据" << m_keyColorMap;
    m_rgbSweepCell = -1;
    enter(KB2ModeQueue);
    // The map stays in use on this thread, so receivers get a copy that shares no data with it.
    emit keyColoursRead(KB2Snapshot::ownedCopy(m_keyColorMap));
}

// The flag is cleared by a pass that ends well and by enter(). Passes that go fail, fail, good,
// fail therefore give two reports, for the first and the fourth.
void KB2Sweeps::reportStreamFailure(int mode, Outcome outcome)
{
    // Once per run of the stream: it fails on every pass until the keyboard
    // answers again.
    if (m_streamFailureReported)
        return;
    m_streamFailureReported = true;
    m_host.reportSweepFailure(-mode, KB2CmdMatrix, outcome);
}

// Runs the steps in order and stops at the first failure. A step that ends in Other does not fail
// the pass but never reaches `take`, so true does not promise complete data; callers check the row
// counts. `take` is called before this returns, so it may capture the caller's locals by
// reference.
bool KB2Sweeps::streamPass(int mode, std::initializer_list<StreamStep> steps,
                           const std::function<void(uint8_t item, const KB2Frame &reply)> &take)
{
    FirmwareTransferGuard::DeviceAccess access;
    if (!access.granted())
        return false;
    const KB2Timings t = m_exchange.timings();
    paceStream(t.streamPeriodMs);
    if (!m_exchange.transport().isOpen()) {
        qCDebug(lcKB2Frames, "stream pass %d: no keyboard open", mode);
        reportStreamFailure(mode, Outcome::Dropped);
        m_host.pause(t.goneBackoffMs);
        return false;
    }
    for (const StreamStep &step : steps) {
        KB2Frame request;
        kb2_build_matrix(request, step.item, step.part);
        KB2Frame reply;
        const Step result = exchangeStep(request, t.*step.replyMs, kReplyMatrix, reply);
        // A failed write returns at once instead of using up the reply time-out, so without this
        // wait the worker would spin on a keyboard that is gone.
        if (result == Step::WriteFailed)
            m_host.pause(t.goneBackoffMs);
        if (stepFailed(result)) {
            reportStreamFailure(mode, outcomeOf(result));
            return false;
        }
        // The byte after the status is the keyboard's own; the step says
        // which item the values belong to.
        if (result == Step::Replied)
            take(step.item, reply);
    }
    m_streamFailureReported = false;
    return true;
}

// The wait is rounded up: with a period of 20 ms and 12.4 ms gone, 7.6 ms are left and the pause
// is 8 ms, where cutting to 7 would start too early. The time is taken again after the pause, so a
// late pass shifts the following ones and is not caught up.
void KB2Sweeps::paceStream(int periodMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point next = m_lastStreamPass + std::chrono::milliseconds(periodMs);
    const Clock::time_point now = Clock::now();
    if (now < next)
        m_host.pause(int(std::chrono::ceil<std::chrono::milliseconds>(next - now).count()));
    m_lastStreamPass = Clock::now();
}

// Each item is read in two parts that are collected in one list. The lists are local, so a pass
// that breaks off leaves nothing behind for the next one.
void KB2Sweeps::readAdjustingStream()
{
    QList<QList<quint16>> readings;
    QList<QList<quint16>> depths;
    const bool passed =
        streamPass(KB2ModeCalibration,
                   {{KB2MatrixReading, 1, &KB2Timings::calibrationReplyMs},
                    {KB2MatrixReading, 2, &KB2Timings::calibrationReplyMs},
                    {KB2MatrixDepth, 1, &KB2Timings::calibrationReplyMs},
                    {KB2MatrixDepth, 2, &KB2Timings::calibrationReplyMs}},
                   [&](uint8_t item, const KB2Frame &reply) {
                       kb2_read_matrix_words(reply, item == KB2MatrixReading ? readings : depths);
                   });
    // Only whole matrices go out: the chart and the bars index all 6 x 21.
    if (passed && readings.size() == kKB2Rows && depths.size() == kKB2Rows)
        emit calibrationSampled(readings, depths);
}

// Depths come in two parts, the key states in one, and each of the three reads has its own reply
// time-out. A sample goes out only when both matrices have all their rows from the same pass.
void KB2Sweeps::readKeyTestStream()
{
    QList<QList<quint16>> depths;
    QList<QList<quint8>> states;
    const bool passed = streamPass(KB2ModeKeyTest,
                                   {{KB2MatrixDepth, 1, &KB2Timings::keyTestDepthReplyMs},
                                    {KB2MatrixDepth, 2, &KB2Timings::keyTestDepth2ReplyMs},
                                    {KB2MatrixBytes, 1, &KB2Timings::keyTestStateReplyMs}},
                                   [&](uint8_t item, const KB2Frame &reply) {
                                       if (item == KB2MatrixBytes)
                                           kb2_read_matrix_bytes(reply, states);
                                       else
                                           kb2_read_matrix_words(reply, depths);
                                   });
    if (passed && depths.size() == kKB2Rows && states.size() == kKB2Rows)
        emit keyTestSampled(depths, states);
}
