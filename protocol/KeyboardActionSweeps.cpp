// The read sweeps, the live streams and the synchronous probe.

#include "KeyboardAction.h"

#include "FirmwareTransferGuard.h"
#include "KB2Commands.h"
#include "KB2KeyTables.h"
#include "KB2Log.h"
#include "KeyType.h"
#include "LightingModes.h"
#include "SoftwareConfig.h"
#include "ThreadCheck.h"

namespace {

constexpr int kProbeWriteAttempts = 5;
// One bit for each layout row: six rows give 0x3F.
constexpr int kAllLayoutRows = (1 << kKB2Rows) - 1;
// Key layers 0-3, then the travel plane, which the layer sweep asks for
// without storing it.
constexpr int kLayerSweepPlanes = 5;

constexpr uint8_t kReplyKeyParams = KB2CmdKeyParams | kKB2ReplyFlag;
constexpr uint8_t kReplyKeyColours = KB2CmdKeyColours | kKB2ReplyFlag;
constexpr uint8_t kReplyMatrix = KB2CmdMatrix | kKB2ReplyFlag;

// Matrix payload: item, then the values from byte 2.
constexpr int kMatrixDataIndex = 2;
constexpr int kHalfRows = kKB2Rows / 2;
// Shortest payload that appendWordRows can read in full: 2 + 3 rows * 21 columns * 2 bytes = 128.
// The stream callbacks compare against it first, as the append functions do not check the length
// themselves.
constexpr int kMatrixWordsPayload = kMatrixDataIndex + kHalfRows * kKB2Columns * 2;
constexpr int kMatrixBytesPayload = kMatrixDataIndex + kKB2Cells;

// Three rows of 16-bit values per part (items 2 and 6).
void appendWordRows(const KB2Frame &reply, QList<QList<quint16>> &rows)
{
    // Row 1, column 0 is read at byte 2 + 2 * 21 = 44. Rows are added at the end of the list with
    // no row number, so part 1 has to be taken before part 2.
    for (int row = 0; row < kHalfRows; ++row) {
        QList<quint16> values;
        for (int column = 0; column < kKB2Columns; ++column)
            values.append(kb2_get_u16(reply, kMatrixDataIndex + 2 * (row * kKB2Columns + column)));
        rows.append(values);
    }
}

// Six rows of byte values (item 3).
void appendByteRows(const KB2Frame &reply, QList<QList<quint8>> &rows)
{
    for (int row = 0; row < kKB2Rows; ++row) {
        QList<quint8> values;
        for (int column = 0; column < kKB2Columns; ++column)
            values.append(kb2_get_u8(reply, kMatrixDataIndex + row * kKB2Columns + column));
        rows.append(values);
    }
}

} // namespace

// Sends one request and sorts what comes back. Without a valid frame the result is WriteFailed or
// BadFrame; with frames it is Replied, Failed for a refusal, or Other when no frame answers or the
// answer has a different command byte. The reply argument is filled just for Replied.
KeyboardAction::Exchange KeyboardAction::exchangeStep(const KB2Frame &request, int timeoutMs,
                                                      uint8_t replyCommand, KB2Frame &reply)
{
    KB2ReportBuffer buffer;
    int written = 0;
    {
        // Held over the write and the read together, so another holder of the lock can't take this
        // request's answer. It is released before the frames are decoded and dispatched.
        std::lock_guard device(deviceLock());
        written = write(request, request.length());
        readReply(buffer, timeoutMs, uint8_t(replyCommand & ~kKB2ReplyFlag));
    }
    const KB2ReportBuffer::Frames frames = buffer.frames();
    if (frames.valid.empty()) {
        qCDebug(lcKB2Frames, "_kb2_Decode:<====>%d", frames.error);
        // The read runs whatever the write returned, so a failed write shows up here, and just
        // when no valid frame arrived.
        return written < 1 ? Exchange::WriteFailed : Exchange::BadFrame;
    }
    // The first frame answering the step is its reply; a late reply to an
    // earlier request is decoded as the queue would have.
    bool answered = false;
    Exchange result = Exchange::Failed;
    for (const KB2Frame &frame : frames.valid) {
        const bool answers = kb2_is_reply_to(frame.command(), uint8_t(replyCommand & ~kKB2ReplyFlag));
        // A second frame that answers the same step enters neither branch and is ignored, so it
        // can't replace the reply already taken.
        if (answers && !answered) {
            answered = true;
            if (frame.status() != 0)
                result = Exchange::Failed;
            else if (frame.command() == replyCommand) {
                reply = frame;
                result = Exchange::Replied;
            } else {
                result = Exchange::Other;
            }
        } else if (!answers && frame.status() == 0) {
            dispatchReply(frame);
        }
    }
    return answered ? result : Exchange::Other;
}

// The cursor is the caller's sweep position. It moves on as keys are taken from the matrix that
// takeLayoutRows filled, so the next call continues with the following keys, whatever became of
// this request.
void KeyboardAction::buildKeyRead(KB2Frame &frame, int &cursor, int param) const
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

void KeyboardAction::endBoardSweep(bool failed, Failure failure, uint8_t command)
{
    // Plane 0 with cell -1 is the start position that readBoardSweep recognises. Resetting it on
    // success and failure alike makes the next sweep begin anew and check the layout rows again.
    m_boardSweepPlane = 0;
    m_boardSweepCell = -1;
    if (failed) {
        qCWarning(lcKB2) << "full per-key read stopped early";
        enterMode(KB2ModeQueue);
        emit sigKB2InitDevice(true);
        // A sweep has no queued request, so the negated mode stands in the place of the request
        // type; the other sweeps and the streams report the same way.
        reportFailure(-KB2ModeBoardSweep, command, failure);
        return;
    }
    // The colour sweep follows just for lighting modes from this byte upwards; with a lower one
    // the queue resumes at once.
    const bool keyColours = SoftwareConfig::instance()->getRgbMode() >= LightingModes::kFirstByteWithKeyColours;
    enterMode(keyColours ? KB2ModeRgbSweep : KB2ModeQueue);
    emit sigKB2InitDevice(false);
    publishBoardLayout();
}

void KeyboardAction::storeLayerEntry(STU_BoardFromLayout &layout, uint16_t keyValue, int layer,
                                     uint16_t value)
{
    // Layer 0 passes every key on, layer 1 leaves out key values 0 and 0x00FF, and higher layers
    // leave out 0x00FF alone. The rule covers addBoardKeyBase; the layout below still gets the
    // value if the key has a cell.
    const bool skip =
        (layer == 1 && (keyValue == 0 || keyValue == 0x00FF)) || (layer >= 2 && keyValue == 0x00FF);
    if (!skip)
        addBoardKeyBase(keyValue, layer, value);
    const int cell = cellOfKey(keyValue);
    if (cell >= 0)
        layout.setValue(layer, cell, value);
}

// Each call does one step: it asks for the next group of keys on the current parameter plane,
// stores the answer and returns. Plane and cell are kept in members between calls. Without device
// access it returns before the position moves, so the same step is tried again next time.
void KeyboardAction::readBoardSweep()
{
    assertOnThread(this, "KeyboardAction::readBoardSweep");
    FirmwareTransferGuard::DeviceAccess access;
    if (!access.granted())
        return;
    // Without every layout row the sweep would read a part of the keys, or
    // none, and pass for a complete read-out.
    if (m_boardSweepPlane == 0 && m_boardSweepCell == -1 && m_layoutRows != kAllLayoutRows) {
        qCWarning(lcKB2, "read-out without the whole key layout (rows 0x%02X)", int(m_layoutRows));
        endBoardSweep(true, NoReply, KB2CmdLayoutRows);
        return;
    }
    const int p = kb2_clamp_param(m_boardSweepPlane);
    if (p == KB2ParamCount) {
        endBoardSweep(false);
        return;
    }
    KB2Frame request;
    buildKeyRead(request, m_boardSweepCell, p);
    KB2Frame reply;
    const Exchange result = exchangeStep(request, timings().boardSweepReplyMs, kReplyKeyParams, reply);
    if (stepFailed(result)) {
        endBoardSweep(true, failureOf(result));
        return;
    }
    // A step can pass stepFailed without being Replied. Nothing is stored for it, and as the
    // cursor has already moved, the sweep goes on with the next keys.
    if (result == Exchange::Replied) {
        // Both records are copies taken out of a QVariant. The loop edits the copies, and the
        // model sees those edits once the two store calls after it have run.
        STU_BoardFromLayout layout = layoutVariant().value<STU_BoardFromLayout>();
        STU_BoardFromDB sensitivity = boardRecord(KB2ReqSensitivity).value<STU_BoardFromDB>();
        kb2_for_each_entry(reply, STU_BoardFromKey::kEntries, 4, [&](int, int at) {
            const uint16_t keyValue = kb2KeyCodeTable[kb2_get_u8(reply, at)];
            const uint16_t value = kb2_get_u16(reply, at + 2);
            const int cell = cellOfKey(keyValue);
            if (p <= 3) {
                storeLayerEntry(layout, keyValue, p, value);
            } else if (p == KB2ParamTravel) {
                if (cell >= 0) {
                    layout.setValue(p, cell, value);
                    sensitivity.planes[1][size_t(cell)] = value;
                }
            } else if (p >= KB2ParamTravel1 && p <= KB2ParamTravel3) {
                // The travel parameter above fills plane 1; the numbered ones follow from plane 2,
                // as KB2ParamTravel1 gives 0 + 2.
                if (cell >= 0)
                    sensitivity.planes[size_t(p - KB2ParamTravel1 + 2)][size_t(cell)] = value;
            } else if (p == KB2ParamKeyMode) {
                if (cell >= 0)
                    layout.setValue(p, cell, value & kKB2KeyModeBindMask);
                // The whole value is compared here, while the layout above keeps just the bind
                // bits. At exactly 6 the key's work mode is left as it is.
                if (value != 6)
                    addBoardKeyTouch(keyValue, kb2_work_mode_of_key_mode(value));
            } else if (cell >= 0) {
                layout.setValue(p, cell, value);
            }
        });
        storeBoardRecord(QVariant::fromValue(sensitivity));
        storeLayout(QVariant::fromValue(layout));
    }
    // The cursor has passed the last cell: the next call starts the following parameter at the
    // first key.
    if (m_boardSweepCell >= kKB2Cells) {
        m_boardSweepCell = -1;
        ++m_boardSweepPlane;
    }
}

void KeyboardAction::readKeyLayerSweep()
{
    assertOnThread(this, "KeyboardAction::readKeyLayerSweep");
    FirmwareTransferGuard::DeviceAccess access;
    if (!access.granted())
        return;
    const int p = kb2_clamp_param(m_layerSweepPlane);
    if (p >= kLayerSweepPlanes) {
        enterMode(KB2ModeQueue);
        publishBoardLayout();
        return;
    }
    KB2Frame request;
    buildKeyRead(request, m_layerSweepCell, p);
    KB2Frame reply;
    const Exchange result = exchangeStep(request, timings().layerSweepReplyMs, kReplyKeyParams, reply);
    if (stepFailed(result)) {
        qCWarning(lcKB2) << "key-layer read stopped early";
        enterMode(KB2ModeQueue);
        reportFailure(-KB2ModeLayerSweep, KB2CmdKeyParams, failureOf(result));
        return;
    }
    if (result == Exchange::Replied && p <= 3) {
        STU_BoardFromLayout layout = layoutVariant().value<STU_BoardFromLayout>();
        kb2_for_each_entry(reply, STU_BoardFromKey::kEntries, 4, [&](int, int at) {
            storeLayerEntry(layout, kb2KeyCodeTable[kb2_get_u8(reply, at)], p, kb2_get_u16(reply, at + 2));
        });
        storeLayout(QVariant::fromValue(layout));
    }
    // Steps to the next plane as the full sweep does, but this sweep ends after plane 4.
    if (m_layerSweepCell >= kKB2Cells) {
        m_layerSweepCell = -1;
        ++m_layerSweepPlane;
    }
}

// Reads the key colours group by group, one exchange a call. Unlike the other sweeps it takes its
// keys from a layout chosen by the top byte of the board id, not from the matrix the keyboard
// reported.
void KeyboardAction::readKeyRgbSweep()
{
    assertOnThread(this, "KeyboardAction::readKeyRgbSweep");
    FirmwareTransferGuard::DeviceAccess access;
    if (!access.granted())
        return;
    const uint8_t model = uint8_t(boardId() >> 24);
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
    const Exchange result = exchangeStep(request, timings().colourSweepReplyMs, kReplyKeyColours, reply);
    if (stepFailed(result)) {
        qCWarning(lcKB2) << "key colour read stopped early";
        m_rgbSweepCell = -1;
        enterMode(KB2ModeQueue);
        reportFailure(-KB2ModeRgbSweep, KB2CmdKeyColours, failureOf(result));
        return;
    }
    if (result == Exchange::Replied) {
        kb2_for_each_entry(reply, STU_BoardFromKRGB::kEntries, 4, [&](int, int at) {
            const uint8_t keyByte = kb2_get_u8(reply, at);
            const int red = kb2_get_u8(reply, at + 1);
            const int green = kb2_get_u8(reply, at + 2);
            const int blue = kb2_get_u8(reply, at + 3);
            const int keyId = keyByte == 1 ? KeyFn1 : keyIdOfCode(keyByte);
            qCDebug(lcKB2Frames) << "读到RGB数据循环" << keyId << keyByte << red << green << blue;
            // The map collects over several calls; a key that comes up twice keeps its last
            // colour. The signal goes out once, after the last group.
            m_keyColorMap[keyId] = QColor(red, green, blue, 255);
        });
    }
    if (m_rgbSweepCell < kKB2Cells)
        return;
    qCDebug(lcKB2) << "读到RGB数据" << m_keyColorMap;
    m_rgbSweepCell = -1;
    enterMode(KB2ModeQueue);
    emit sigKB2UpdateKRGBInfo(m_keyColorMap);
}

// Runs one round of matrix requests in the given order and hands each reply to take. It stops at
// the first failed step and returns false. True means that no step failed, not that each one
// delivered values, so callers still have to count their rows.
bool KeyboardAction::streamPass(int mode, std::initializer_list<StreamStep> steps,
                                const std::function<void(uint8_t item, const KB2Frame &reply)> &take)
{
    assertOnThread(this, "KeyboardAction::streamPass");
    FirmwareTransferGuard::DeviceAccess access;
    if (!access.granted())
        return false;
    const KB2Timings t = timings();
    paceStream(t.streamPeriodMs);
    if (!isOpen()) {
        if (!m_streamFailureReported) {
            m_streamFailureReported = true;
            reportFailure(-mode, KB2CmdMatrix, RequestDropped);
        }
        pause(t.goneBackoffMs);
        return false;
    }
    for (const StreamStep &step : steps) {
        KB2Frame request;
        kb2_build_matrix(request, step.item, step.part);
        KB2Frame reply;
        const Exchange result = exchangeStep(request, t.*step.replyMs, kReplyMatrix, reply);
        if (result == Exchange::WriteFailed)
            pause(t.goneBackoffMs);
        if (stepFailed(result)) {
            // Once per run of the stream: it fails on every pass until the
            // keyboard answers again.
            if (!m_streamFailureReported) {
                m_streamFailureReported = true;
                reportFailure(-mode, KB2CmdMatrix, failureOf(result));
            }
            return false;
        }
        // The byte after the status is the keyboard's own; the step says
        // which item the values belong to.
        if (result == Exchange::Replied)
            take(step.item, reply);
    }
    // A full pass arms the failure report again, so the next break in the stream is announced once
    // more.
    m_streamFailureReported = false;
    return true;
}

void KeyboardAction::paceStream(int periodMs)
{
    using Clock = std::chrono::steady_clock;
    // With a period of 50 ms and 30 ms gone since the last pass, this waits 20 ms. A fraction is
    // rounded up, so 19.2 becomes 20 and the pass does not start early.
    const Clock::time_point next = m_lastStreamPass + std::chrono::milliseconds(periodMs);
    const Clock::time_point now = Clock::now();
    if (now < next)
        pause(int(std::chrono::ceil<std::chrono::milliseconds>(next - now).count()));
    // The clock is read again after the pause, so the next period counts from the real start of
    // this pass and lost time is not made up.
    m_lastStreamPass = Clock::now();
}

void KeyboardAction::readAdjustingStream()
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
                       // A short reply adds no rows. The list then ends with three rows instead of
                       // six, and the size check below drops the whole pass.
                       if (reply.payloadLength() >= kMatrixWordsPayload)
                           appendWordRows(reply, item == KB2MatrixReading ? readings : depths);
                   });
    // Only whole matrices go out: the chart and the bars index all 6 x 21.
    if (passed && readings.size() == kKB2Rows && depths.size() == kKB2Rows)
        emit sigUpdateAdjustingData(readings, depths);
}

void KeyboardAction::readKeyTestStream()
{
    QList<QList<quint16>> depths;
    QList<QList<quint8>> states;
    const bool passed =
        streamPass(KB2ModeKeyTest,
                   {{KB2MatrixDepth, 1, &KB2Timings::keyTestDepthReplyMs},
                    {KB2MatrixDepth, 2, &KB2Timings::keyTestDepth2ReplyMs},
                    {KB2MatrixBytes, 1, &KB2Timings::keyTestStateReplyMs}},
                   [&](uint8_t item, const KB2Frame &reply) {
                       // The states come as one part with all six rows, the depths as two parts of
                       // three, so each kind has its own minimum length.
                       if (item == KB2MatrixBytes && reply.payloadLength() >= kMatrixBytesPayload)
                           appendByteRows(reply, states);
                       else if (item != KB2MatrixBytes && reply.payloadLength() >= kMatrixWordsPayload)
                           appendWordRows(reply, depths);
                   });
    if (passed && depths.size() == kKB2Rows && states.size() == kKB2Rows)
        emit sigUpdateMMData(depths, states);
}

// Sends a request and waits for the answer in the same call; frame carries the request in and the
// answer out. It returns 0 for an answer, -1 without access, after failed writes or on a refusal,
// -8 if no valid frame came, and -2 if the frame taken does not answer the command.
int KeyboardAction::sendAndReceive(KB2Frame &frame)
{
    FirmwareTransferGuard::DeviceAccess access;
    if (!access.granted())
        return -1;
    const uint8_t command = frame.command();
    const KB2Frame sent = frame;
    KB2ReportBuffer buffer;
    {
        std::lock_guard device(deviceLock());
        int written = -1;
        // Just a negative result is tried again; a write that returns 0 ends the loop and goes on
        // to the read.
        for (int attempt = 0; attempt < kProbeWriteAttempts && written < 0; ++attempt) {
            written = write(sent, sent.length());
            qCDebug(lcKB2Frames) << "len:" << written << attempt << isOpen();
        }
        if (written < 0)
            return -1;
        readReply(buffer, timings().probeReplyMs, command);
    }
    // Emptied first, so that after -8 the caller does not find its own request in the place of an
    // answer.
    frame = KB2Frame();
    const KB2ReportBuffer::Frames frames = buffer.frames();
    if (frames.valid.empty()) {
        qCDebug(lcKB2Frames, "kb2_len<====>%d", frames.error);
        return -8;
    }
    frame = *frames.answerTo(command);
    if (frame.status() != 0)
        return -1;
    return kb2_is_reply_to(frame.command(), command) ? 0 : -2;
}

// Reads the board record directly, outside the queue. Unlike takeBoardInfo it sets no read mark
// and sends no signal, so a caller has to act on the return value.
int KeyboardAction::queryBoardInfo()
{
    KB2Frame frame;
    kb2_build_board_probe(frame);
    const int e = sendAndReceive(frame);
    if (e < 0) {
        qCDebug(lcKB2) << "某个返回值小于0，直接结束函数" << e;
        return e;
    }
    if (frame.command() != (KB2CmdBoardInfo | kKB2ReplyFlag))
        return -1;
    STU_BoardInfo2 info = kb2_read_board_info(frame);
    // Overwrites what the reply held in this field, so the stored record differs here from the
    // bytes received.
    info.reserved = 56;
    storeBoardRecord(QVariant::fromValue(info));
    return 0;
}
