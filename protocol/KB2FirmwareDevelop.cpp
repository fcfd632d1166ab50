/*
 * Writes a firmware image to the keyboard on a thread of its own. startUpgrade() checks the image
 * and the keys, claims the transfer guard and hands the request over under m_requestMutex; run()
 * takes it, finds and opens the keyboard and goes through restart into the bootloader if needed,
 * erase, block writes, CRC check and finish. Restart, erase, write and finish each need an
 * unlockBoard() first, which signs the serial last read by queryBoardInfo(). Clearing m_running
 * stops the work at the next check, and results leave as signals.
 */
#include "KB2FirmwareDevelop.h"

#include "FirmwareTransferGuard.h"
#include "KB2Commands.h"
#include "KB2Log.h"
#include "KeyboardIds.h"
#include "SystemConfig.h"
#include "ThreadCheck.h"

#include <QDebug>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace {

// Step 2 opens each unlock; the steps below name the operation being unlocked and go into its
// second phase.
constexpr int kUnlockChallengeStep = 2;
constexpr int kUnlockErase = 3;
constexpr int kUnlockRestart = 4;
constexpr int kUnlockFinish = 5;
constexpr int kUnlockWrite = 6;

constexpr uint8_t kBootloaderMode = 0xFF;
constexpr uint8_t kEraseDone = 0xFF;
constexpr int kMaxChallenge = 32;
// Longest single sleep of pause(), and so about the longest a stop goes unnoticed there.
constexpr int kSleepSliceMs = 50;
// Caps on reads that a chattering keyboard could otherwise keep going.
constexpr int kReadDeadlineExtraMs = 2000;
constexpr int kEraseDeadlineMs = 60000;
constexpr int kStopWaitMs = 10000;

const QString kSettingsGroup = QStringLiteral("Kestrov");

enum class EraseReport {
    Progress,
    Done,
    NotAFrame,
    OtherCommand,
    Refused
};

// What one report says during the erase; `length` gets the validation
// result. A null report reads as no bytes.
EraseReport classifyEraseReport(const uint8_t *report, uint16_t size, KB2Frame &reply, int *length = nullptr)
{
    // Stands in for a null report, so that the decoder still gets a valid pointer along with the
    // size 0.
    const uint8_t none[KB2Frame::kHeaderSize] = {};
    const int decoded = kb2_decode_copy(reply, report ? report : none, report ? size : 0);
    if (length)
        *length = decoded;
    // The length comes first: command and status mean something only once a whole header was
    // decoded.
    if (decoded < KB2Frame::kHeaderSize)
        return EraseReport::NotAFrame;
    if (!kb2_is_reply_to(reply.command(), KB2CmdErase))
        return EraseReport::OtherCommand;
    if (reply.status() != 0)
        return EraseReport::Refused;
    // With status 0, byte 1 tells the two apart: 0xFF is the end of the erase, any other value is
    // progress.
    return kb2_get_u8(reply, 1) == kEraseDone ? EraseReport::Done : EraseReport::Progress;
}

// 32 hex digits, word 0 first.
bool parseWords(const QString &text, BlWords &words)
{
    static const QRegularExpression kPattern(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    constexpr int kDigitsPerWord = 8;
    if (!kPattern.match(text).hasMatch())
        return false;
    // The pattern has already made sure of 32 hex digits, so each group of 8 fits 32 bits and
    // toUInt cannot fail. Digits 0 to 7 give word 0, digits 8 to 15 word 1; "0000001F" reads as
    // 31.
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = text.midRef(int(i) * kDigitsPerWord, kDigitsPerWord).toUInt(nullptr, 16);
    return true;
}

QString hexWords(const BlWords &words)
{
    QString text;
    // Padding to 8 digits keeps the word borders in place: 0x1F becomes "0000001F", which
    // parseWords() reads back as the same word.
    for (uint32_t w : words)
        text += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0')).toUpper();
    return text;
}

} // namespace

KB2FirmwareDevelop::KB2FirmwareDevelop(QObject *parent)
    : QThread(parent)
{
    // Outcomes are emitted from the transfer thread, and a queued connection can carry only a type
    // registered with Qt.
    qRegisterMetaType<FirmwareOutcome>("FirmwareOutcome");
    m_clock.start();
}

KB2FirmwareDevelop::~KB2FirmwareDevelop()
{
    {
        // Changed under the lock, so that the thread cannot miss the wake-up between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_running = false;
    }
    m_requestReady.notify_all();
    // The sequence checks m_running between steps, so it ends within one
    // read time-out; the last resort only guards against a hung driver.
    if (!isRunning() || wait(kStopWaitMs)) {
        // The thread's last act was to let go of this lock; taking it makes
        // its writes visible here without relying on QThread's bookkeeping.
        std::lock_guard<std::mutex> joined(m_requestMutex);
        // A request the thread never took still holds the guard.
        m_guard.reset();
    } else {
        qCWarning(lcKB2Firmware, "KB2FirmwareDevelop: transfer thread did not stop, terminating it");
        terminate();
        wait(kStopWaitMs);
    }
    m_transport.close();
}

void KB2FirmwareDevelop::setTimings(const KB2Timings &timings)
{
    // A running transfer is not affected: it works on m_run, the copy startUpgrade() makes for
    // each transfer.
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_timings = timings;
}

QString KB2FirmwareDevelop::devicePath() const { return QString::fromUtf8(m_transport.getPath()); }

void KB2FirmwareDevelop::startUpgrade(const QByteArray &image)
{
    assertOnThread(thread(), "KB2FirmwareDevelop::startUpgrade");
    // Image and keys are checked before the guard is claimed, so a refusal here leaves the device
    // link and the stored request untouched.
    if (image.isEmpty() || image.size() > kMaxImageSize) {
        qCWarning(lcKB2Firmware, "KB2FirmwareDevelop: refused an image of %d bytes", image.size());
        notify(FirmwareOutcome::ImageRefused);
        return;
    }
    BlWords key{};
    BlWords constants{};
    if (!loadUnlockKeys(key, constants)) {
        notify(FirmwareOutcome::BadKeys);
        return;
    }
    // Claimed here, so the worker falls silent and a second start is refused
    // from now on; the wait for an exchange still in flight is the thread's.
    auto guard = std::make_unique<FirmwareTransferGuard>(FirmwareTransferGuard::Claim{});
    if (!guard->isOwner()) {
        notify(FirmwareOutcome::Busy);
        return;
    }

    {
        // Holding the guard, no transfer of this object runs: the thread
        // waits for a request and uses none of these.
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_run = m_timings;
        m_firmware = image;
        m_key = key;
        m_constants = constants;
        m_guard = std::move(guard);
        // The flag, not the notification, carries the request: a thread that starts only after
        // notify_all() still finds it set at its first wait.
        m_requestPending = true;
    }
    m_requestReady.notify_all();
    // Only needed when the thread is not running yet; between transfers it stays alive and waits
    // in run().
    if (!isRunning())
        start();
}

bool KB2FirmwareDevelop::loadUnlockKeys(BlWords &key, BlWords &constants)
{
    SystemConfig config;
    config.beginGroup(kSettingsGroup);
    // A missing entry falls back to the built-in default, written as text so that both take the
    // same way through parseWords(). An entry that is present but malformed is an error and does
    // not fall back.
    const QString keyText =
        config.value(QStringLiteral("blKey"), hexWords(kBlDefaultKey)).toString().trimmed();
    const QString constText =
        config.value(QStringLiteral("blConst"), hexWords(kBlDefaultConst)).toString().trimmed();
    config.endGroup();

    if (!parseWords(keyText, key) || !parseWords(constText, constants)) {
        qCWarning(lcKB2Firmware,
                  "KB2FirmwareDevelop: blKey and blConst in sysConfig.ini must be 32 hex digits each");
        return false;
    }
    return true;
}

// An interface passes the probe only if it answers the board-information request, which also fills
// m_boardInfo.
bool KB2FirmwareDevelop::searchDevice()
{
    // A transfer stopped meanwhile probes no further interface.
    return m_transport.searchAndProbe(KeyboardIds::kVendorId, KeyboardIds::kProductId,
                                      [this] { return m_running && queryBoardInfo() == 0; });
}

// On failure m_boardInfo keeps its earlier content, because the exchange stores the information
// only after a good reply. unlockBoard() and the bootloader test rely on it.
int KB2FirmwareDevelop::queryBoardInfo() { return m_exchange.queryBoardInfo(m_boardInfo, replyWait()); }

void KB2FirmwareDevelop::run()
{
    std::unique_lock<std::mutex> lock(m_requestMutex);
    for (;;) {
        // The lock is held here and whenever the condition is tested, but not during transfer(),
        // so setTimings() and startUpgrade() need not wait for a whole transfer.
        m_requestReady.wait(lock, [this] { return m_requestPending || !m_running; });
        if (!m_running)
            break;
        // Cleared before the transfer, or the loop would run the same request again.
        m_requestPending = false;
        lock.unlock();
        transfer();
        lock.lock();
        // Released under the request lock, so the next startUpgrade() sees
        // this transfer wholly over.
        m_guard.reset();
    }
}

void KB2FirmwareDevelop::transfer()
{
    assertOnThread(this, "KB2FirmwareDevelop::transfer");
    // Set by startUpgrade before the request; only this thread uses it now.
    if (!m_guard->settle()) {
        qCWarning(lcKB2Firmware, "KB2FirmwareDevelop: an exchange of the device link did not end in time");
        notify(FirmwareOutcome::Busy);
        return;
    }
    // The search also fails when a stop cuts it short, so m_running decides which outcome is
    // reported.
    if (!searchDevice()) {
        notify(m_running ? FirmwareOutcome::NotFound : FirmwareOutcome::Cancelled);
        return;
    }
    m_transport.close();
    if (!m_transport.open()) {
        notify(FirmwareOutcome::OpenFailed);
        return;
    }
    upgradeFirmware();
}

void KB2FirmwareDevelop::upgradeFirmware()
{
    assertOnThread(this, "KB2FirmwareDevelop::upgradeFirmware");
    // Size and CRC are taken once from the image; erase, writes, CRC query and finish must all
    // work with the same size.
    const int writeSize = get_fw_size(m_firmware);
    const uint16_t crc = fw_crc16(m_firmware);
    notify(FirmwareOutcome::Verifying);
    // The result can be dropped: each path that returns false has already reported its outcome
    // through fail().
    runSequence(writeSize, crc);
    // Leave the keyboard free for the device link.
    m_transport.close();
}

bool KB2FirmwareDevelop::runSequence(int writeSize, uint16_t crc)
{
    // Read again on the freshly opened transport, since the serial feeds the unlock signatures and
    // the mode decides about the restart below.
    if (queryBoardInfo() != 0)
        return fail(FirmwareOutcome::CheckKeyboard);
    if (!pause(m_run.fwStepPauseMs))
        return false;
    // Done in either mode. A keyboard that does not accept the keys ends the sequence here, before
    // anything is erased.
    if (unlockBoard(kUnlockRestart) != 0)
        return fail(FirmwareOutcome::CheckKeyboard);
    emit sigNotifyProgress(5);
    if (!pause(m_run.fwStepPauseMs))
        return false;

    // A keyboard already in mode 0xFF skips the restart and goes straight on to the erase.
    if (m_boardInfo.mode != kBootloaderMode && !enterBootloader(writeSize))
        return false;

    if (!pause(m_run.fwStepPauseMs))
        return false;
    // The value is not used here, and a failed query sends its message without ending the
    // sequence.
    queryFirmwareCrc(writeSize);
    emit sigNotifyProgress(30);
    if (!pause(m_run.fwStepPauseMs))
        return false;
    if (eraseFirmware(writeSize) != 0)
        return fail(FirmwareOutcome::EraseFailed);
    emit sigNotifyProgress(35);
    if (!pause(m_run.fwStepPauseMs))
        return false;
    if (!writeImage(writeSize))
        return false;
    return verifyAndFinish(writeSize, crc);
}

bool KB2FirmwareDevelop::enterBootloader(int writeSize)
{
    queryFirmwareCrc(writeSize);
    emit sigNotifyProgress(10);
    if (!pause(m_run.fwStepPauseMs))
        return false;
    if (eraseFirmware(writeSize) != 0)
        return fail(FirmwareOutcome::EraseFailed);
    if (!pause(m_run.fwStepPauseMs))
        return false;
    // The unlock made inside eraseFirmware() was for the erase step; the restart asks for one of
    // its own.
    if (unlockBoard(kUnlockRestart) != 0)
        return fail(FirmwareOutcome::CheckKeyboard);
    if (!pause(m_run.fwStepPauseMs))
        return false;

    KB2Frame restart;
    kb2_build_fw_restart(restart);
    // The keyboard may go before its reply is out; only a refusal or a
    // failed write says it stays where it is.
    if (sendAndReceive(restart) == -1)
        return fail(FirmwareOutcome::CheckKeyboard);
    // The restart makes the open handle useless, so the keyboard is searched for and opened anew
    // below.
    m_transport.close();

    emit sigNotifyProgress(15);
    if (!pause(m_run.fwRestartSleepMs))
        return false;
    bool found = false;
    // Leaves early when the keyboard is found or a stop is asked for; the test after the loop
    // tells the two apart.
    for (int tries = 0; tries < kSearchTries && m_running && !found; ++tries)
        found = m_transport.findDevice(KeyboardIds::kVendorId, KeyboardIds::kProductId);
    if (!found)
        return m_running ? fail(FirmwareOutcome::CheckKeyboard) : fail(FirmwareOutcome::Cancelled);

    if (!pause(m_run.fwStepPauseMs))
        return false;
    if (!m_transport.open())
        return fail(FirmwareOutcome::CheckKeyboard);
    emit sigNotifyProgress(20);
    if (!pause(m_run.fwStepPauseMs))
        return false;
    // Shows that the restart led into the bootloader, and refreshes the serial that the following
    // unlocks sign.
    if (queryBoardInfo() != 0 || m_boardInfo.mode != kBootloaderMode)
        return fail(FirmwareOutcome::CheckKeyboard);
    emit sigNotifyProgress(25);
    return true;
}

bool KB2FirmwareDevelop::writeImage(int writeSize)
{
    // One unlock covers the whole image; the blocks below, resent ones included, are written
    // without another.
    if (unlockBoard(kUnlockWrite) != 0) {
        qCDebug(lcKB2Firmware) << "升级日志：解锁失败！" << -2;
        return fail(FirmwareOutcome::UnlockForWriteFailed);
    }
    int offset = 0;
    int resends = 0;
    while (offset < writeSize) {
        if (!m_running)
            return fail(FirmwareOutcome::Cancelled);
        qCDebug(lcKB2Frames) << "升级日志：flash_write！";
        // boardWriteCode() moves `offset` itself, and only for an acknowledged block. A negative
        // result ends the transfer, 0 sends the same block again, a positive one is the new
        // offset.
        const int result = boardWriteCode(writeSize, offset, kBlockSize);
        if (result < 0)
            return fail(FirmwareOutcome::WriteFailed);
        if (result == 0) {
            if (++resends > kMaxBlockResends) {
                qCWarning(lcKB2Firmware, "KB2FirmwareDevelop: block at %d not acknowledged after %d sends",
                          offset, resends);
                return fail(FirmwareOutcome::WriteFailed);
            }
            // A late acknowledgement must not pass for the resent block's.
            drainInput();
        } else {
            // The limit counts failures in a row, so each acknowledged block gives the next one
            // the full number of resends.
            resends = 0;
        }
        // Maps the written share onto 35 to 90 percent: offset 500 of 1000 gives 27 + 35 = 62. The
        // last step can carry offset past the size, hence the cap at 55. The 64-bit product cannot
        // overflow as an int could.
        const int share = int(qint64(offset) * 55 / writeSize);
        emit sigNotifyProgress(std::min(share, 55) + 35);
    }
    return true;
}

bool KB2FirmwareDevelop::verifyAndFinish(int writeSize, uint16_t crc)
{
    emit sigNotifyProgress(90);
    if (!pause(m_run.fwStepPauseMs))
        return false;
    const int deviceCrc = queryFirmwareCrc(writeSize);
    qCDebug(lcKB2Firmware, "KB2FirmwareDevelop: image crc 0x%04X, keyboard crc %d", crc, deviceCrc);
    // The sign is tested before the cast: a failed query's -1 would become 0xFFFF and could equal
    // a real CRC.
    if (deviceCrc < 0 || uint16_t(deviceCrc) != crc)
        return fail(FirmwareOutcome::VerifyFailed);
    emit sigNotifyProgress(95);
    if (!pause(m_run.fwStepPauseMs))
        return false;

    // Reached only with a matching CRC, so an image that reads back differently is not finished.
    if (unlockBoard(kUnlockFinish) != 0)
        return fail(FirmwareOutcome::FinishFailed);
    KB2Frame finish;
    kb2_build_fw_finish(finish, uint32_t(writeSize), crc);
    // Stricter than for the restart: silence (-8) or replies to other commands only (-2) count as
    // a failure too.
    if (sendAndReceive(finish) != 0)
        return fail(FirmwareOutcome::FinishFailed);

    notify(FirmwareOutcome::Complete);
    emit sigNotifyProgress(100);
    return true;
}

void KB2FirmwareDevelop::notify(FirmwareOutcome outcome, const QString &detail)
{
    // The detail goes into the text alone; listeners to the outcome signal get the bare value.
    emit sigNotifyMessage(QString::fromLatin1(firmwareOutcomeText(outcome)) + detail);
    emit sigNotifyOutcome(outcome);
}

// Returns false at all times, so that a step can report and leave in one statement.
bool KB2FirmwareDevelop::fail(FirmwareOutcome outcome)
{
    notify(outcome);
    return false;
}

bool KB2FirmwareDevelop::pause(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (m_running && timer.elapsed() < ms)
        msleep(std::min<qint64>(kSleepSliceMs, ms - timer.elapsed()));
    // A stop is reported as Cancelled here, so callers just return false. That holds for a pause
    // of 0 ms as well.
    return m_running || fail(FirmwareOutcome::Cancelled);
}

KB2Exchange::Wait KB2FirmwareDevelop::replyWait() const
{
    // Each report within the reply time-out, the whole read capped above it.
    return {m_run.fwReplyMs + kReadDeadlineExtraMs, m_run.fwReplyMs};
}

int KB2FirmwareDevelop::sendAndReceive(KB2Frame &frame)
{
    // Kept aside because the exchange overwrites the request in `frame` with the reply.
    const uint8_t command = frame.command();
    const KB2Exchange::Result result = m_exchange.sendAndReceive(frame, replyWait());
    // A write of 0 bytes counts as a failure here, whereas Result::code() takes only negative
    // results as not written.
    if (result.written < 1) {
        qCDebug(lcKB2Frames, "111kb2_len<====>%d", result.written);
        qCWarning(lcKB2Firmware, "command 0x%02X not taken by the keyboard", command);
        return -1;
    }
    const int code = result.code();
    // A keyboard restarting into its bootloader may go before it answers.
    if (code == -8 && command != KB2CmdRestart)
        qCWarning(lcKB2Firmware, "command 0x%02X not answered", command);
    if (code == -1) {
        qCDebug(lcKB2Frames, "222kb2_len<====>%d", frame.status());
        qCWarning(lcKB2Firmware, "command 0x%02X refused with status %d", command, frame.status());
    }
    return code;
}

int KB2FirmwareDevelop::queryFirmwareCrc(int writeSize)
{
    KB2Frame frame;
    kb2_build_fw_crc_query(frame, uint32_t(writeSize));
    const int result = sendAndReceive(frame);
    if (result != 0) {
        notify(FirmwareOutcome::CrcQueryFailed, QString::number(result));
        return -1;
    }
    if (!kb2_is_reply_to(frame.command(), KB2CmdFirmwareCrc))
        return -2;
    // Returned as int, so that the whole CRC range 0 to 65535 stays apart from the negative error
    // codes.
    return kb2_get_u16(frame, 9);
}

int KB2FirmwareDevelop::eraseFirmware(int writeSize)
{
    // Reports left from earlier steps would otherwise be read as the answer to the unlock or as
    // the state of the erase.
    drainInput();
    if (unlockBoard(kUnlockErase) != 0)
        return -1;
    KB2Frame request;
    kb2_build_fw_erase(request, uint32_t(writeSize));
    // Written directly, not through the exchange, which would end its read at the first reply to
    // the command; an erase may send many progress replies before the last one.
    if (m_transport.write(request, request.length()) < 1)
        return -2;

    // A read ends at the report that ends the erase, or after a silence.
    const KB2ReportBuffer::Complete ended = [](const KB2ReportBuffer &reports) {
        KB2Frame reply;
        const auto &last = reports.report(reports.count() - 1);
        // Errors end the read just as Done does, so a refusal is not held up by the silence
        // time-out.
        return classifyEraseReport(last.data(), uint16_t(last.size()), reply) != EraseReport::Progress;
    };
    // Runs across all reads of this erase, since each progress report starts the silence time
    // anew.
    QElapsedTimer deadline;
    deadline.start();
    for (;;) {
        // Progress replies may not go on for ever.
        if (!m_running || deadline.elapsed() > kEraseDeadlineMs) {
            qCWarning(lcKB2Firmware, "KB2FirmwareDevelop: erase did not finish in time");
            return -1;
        }
        KB2ReportBuffer reports;
        // One silent read is not yet a failure: after a sleep a second one follows. If that stays
        // empty too, the null report below is classed as NotAFrame and the erase fails.
        if (readReports(reports, m_run.fwEraseSilenceMs, ended) == 0) {
            msleep(m_run.fwEraseRetrySleepMs);
            readReports(reports, m_run.fwEraseSilenceMs, ended);
        }
        // Nothing at all counts as one report of no bytes.
        const int pending = std::max(reports.count(), 1);
        for (int i = 0; i < pending; ++i) {
            qCDebug(lcKB2Frames) << "first:" << m_clock.elapsed() / 1000
                                 << "second:" << m_clock.elapsed() / 1000;
            qCDebug(lcKB2Frames) << "decode\trIndex:" << i << "\twIndex:" << reports.count();
            KB2Frame reply;
            int length = 0;
            const bool empty = reports.count() == 0;
            const EraseReport kind =
                classifyEraseReport(empty ? nullptr : reports.report(i).data(),
                                    empty ? 0 : uint16_t(HidUSB::kReportSize), reply, &length);
            switch (kind) {
            // Goes on to the next stored report; when all of them were progress, the outer loop
            // reads again.
            case EraseReport::Progress: continue;
            case EraseReport::Done: return 0;
            case EraseReport::NotAFrame:
                msleep(100);
                qCDebug(lcKB2Frames) << "&&&&&&&&&&&&len:" << length;
                return -1;
            case EraseReport::OtherCommand: return -2;
            case EraseReport::Refused:
                qCWarning(lcKB2Firmware, "KB2FirmwareDevelop: erase refused with status %d", reply.status());
                return -1;
            }
        }
    }
}

int KB2FirmwareDevelop::unlockBoard(int step)
{
    uint8_t datum[kKB2UnlockFieldSize] = {};
    // The first phase signs the serial from the last board information, so queryBoardInfo() must
    // have succeeded before.
    std::memcpy(datum, m_boardInfo.serial, sizeof datum);
    uint8_t answer[kKB2UnlockFieldSize];
    bl_signature(datum, m_key, m_constants, kUnlockChallengeStep, answer);

    KB2Frame request;
    kb2_build_fw_unlock(request, kUnlockChallengeStep, answer, datum);
    if (m_transport.write(request, request.length()) <= 0)
        return -1;

    KB2Frame reply;
    // The conditions stand in this order so that command and status are looked at only in a reply
    // with a whole header.
    if (readOneReply(reply, m_run.fwReplyMs) < KB2Frame::kHeaderSize
        || !kb2_is_reply_to(reply.command(), KB2CmdUnlock) || reply.status() != 0) {
        qCWarning(lcKB2Firmware, "KB2FirmwareDevelop: unlock for step %d refused in its first phase", step);
        return -1;
    }
    uint8_t challenge[kMaxChallenge] = {};
    // A short challenge would have us sign bytes the keyboard never sent.
    if (kb2_get_bytes(reply, 2, challenge, kMaxChallenge) < kKB2UnlockFieldSize) {
        qCWarning(lcKB2Frames, "KB2FirmwareDevelop: unlock challenge too short");
        return -1;
    }
    const int result = confirmUnlock(challenge, step);
    if (result != 0)
        qCWarning(lcKB2Firmware, "KB2FirmwareDevelop: unlock for step %d failed: %d", step, result);
    // The detailed code is only for the log line; callers just get 0 or -1.
    return result == 0 ? 0 : -1;
}

int KB2FirmwareDevelop::confirmUnlock(const uint8_t challenge[16], int step)
{
    uint8_t answer[kKB2UnlockFieldSize];
    // The second phase signs the keyboard's own challenge, now with the step of the wanted
    // operation instead of step 2, and sends the challenge back beside the answer.
    bl_signature(challenge, m_key, m_constants, uint8_t(step), answer);
    KB2Frame request;
    kb2_build_fw_unlock(request, uint8_t(step), answer, challenge);
    if (m_transport.write(request, request.length()) <= 0)
        return -1;

    KB2Frame reply;
    // Codes from here on: -2 for no whole frame, -3 for another command's reply, -4 for a non-zero
    // status.
    if (readOneReply(reply, m_run.fwReplyMs) < KB2Frame::kHeaderSize)
        return -2;
    if (!kb2_is_reply_to(reply.command(), KB2CmdUnlock))
        return -3;
    return reply.status() == 0 ? 0 : -4;
}

int KB2FirmwareDevelop::boardWriteCode(int writeSize, int &offset, int blockLength)
{
    qCDebug(lcKB2Frames) << "升级日志：boardWriteCode！" << offset << writeSize;
    if (offset >= writeSize)
        return offset;
    // The upper bound keeps the block within the buffer below; the lower bound of 1 makes each
    // acknowledged block move the offset.
    blockLength = std::clamp(blockLength, 1, kKB2MaxFirmwareBlock);
    // The last block may be shorter: with size 1000 and blocks of 244, offset 976 leaves 24 bytes.
    const int length = std::min(blockLength, writeSize - offset);
    uint8_t block[kKB2MaxFirmwareBlock];
    fw_read_block(m_firmware, offset, block, length, length);

    KB2Frame request;
    kb2_build_fw_write(request, uint32_t(offset), block, length);
    qCDebug(lcKB2Frames) << "升级日志：写数据！" << request.length();
    const int written = m_transport.write(request, request.length());
    qCDebug(lcKB2Frames) << "升级日志：写完成！" << written;
    if (written < 1)
        return -2;

    KB2Frame reply;
    // Silence or an unreadable frame is no final failure: 0 makes writeImage() send the block
    // again from the same offset.
    if (readOneReply(reply, m_run.fwReplyMs) <= 3)
        return 0;
    if (!kb2_is_reply_to(reply.command(), KB2CmdWriteBlock)) {
        // Gives reports still on their way time to arrive, so that writeImage() can drain them
        // before it resends.
        msleep(100);
        return 0;
    }
    // A refusal is a clear answer, so unlike silence it ends the transfer without a resend.
    if (reply.status() != 0) {
        qCWarning(lcKB2Firmware, "KB2FirmwareDevelop: block at %d refused with status %d", offset,
                  reply.status());
        return -1;
    }
    // Adds the full block length even after a short last block: 976 + 244 = 1220 passes 1000 and
    // ends the loop. The result is above 0, which leaves 0 free to mean "send again".
    offset += blockLength;
    return offset;
}

int KB2FirmwareDevelop::readReports(KB2ReportBuffer &reports, int timeoutMs,
                                    const KB2ReportBuffer::Complete &complete)
{
    // `timeoutMs` limits the silence between reports, and the whole read may take 2000 ms more:
    // 500 gives at most about 2500.
    reports.readUntil(
        [this](uint8_t *report, int length, int ms) { return m_transport.readReport(report, length, ms); },
        timeoutMs + kReadDeadlineExtraMs, timeoutMs, complete);
    return reports.count();
}

int KB2FirmwareDevelop::readOneReply(KB2Frame &reply, int timeoutMs)
{
    uint8_t report[HidUSB::kReportSize] = {};
    // Time-out and read error both give -1, which is below any frame length, so callers need only
    // their length test.
    if (m_transport.readReport(report, HidUSB::kReportSize, timeoutMs) < 1)
        return -1;
    // The full report size is decoded; the buffer was zeroed, so bytes that a short read did not
    // fill are 0.
    return kb2_decode_copy(reply, report, HidUSB::kReportSize);
}

void KB2FirmwareDevelop::drainInput()
{
    KB2ReportBuffer reports;
    // Reads until the keyboard has been quiet for fwDrainMs or the deadline is over; the reports
    // are dropped with the local buffer.
    readReports(reports, m_run.fwDrainMs);
}
