#pragma once

#include "FirmwareImage.h"
#include "FirmwareOutcome.h"
#include "HidUSB.h"
#include "KB2Exchange.h"
#include "KB2Frame.h"
#include "KB2Records.h"
#include "KB2ReportBuffer.h"
#include "KB2Timings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class FirmwareTransferGuard;

// Writes a firmware image into the keyboard through its bootloader, on a
// thread of its own with its own handle (a transport and an exchange of its
// own, of the kinds the device worker has). startUpgrade() checks the image
// and the unlock keys, claims the guard below and hands the transfer to the
// thread without waiting on the keyboard: the thread finds, probes and opens
// the keyboard, then reports each outcome (FirmwareOutcome) by
// sigNotifyMessage (its English text) followed by sigNotifyOutcome (its
// code), and its progress by sigNotifyProgress (0..100, 100 only after every
// step succeeded and the CRC matched).
//
// From the moment startUpgrade() accepts until the transfer ends it holds the
// process-wide FirmwareTransferGuard, so the device worker stays silent and a
// second transfer is refused.
class KB2FirmwareDevelop : public QThread
{
    Q_OBJECT

public:
    // Largest image accepted; the flash of the keyboard's family.
    static constexpr int kMaxImageSize = 256 * 1024;
    static constexpr int kBlockSize = 244;
    // Sends of one block beyond the first before the transfer is given up.
    static constexpr int kMaxBlockResends = 3;

    static constexpr int kSearchTries = 101;

    explicit KB2FirmwareDevelop(QObject *parent = nullptr);
    ~KB2FirmwareDevelop() override;

    // Returns at once. An unusable image, bad unlock keys and a transfer
    // already running are refused by sigNotifyMessage before it returns; a
    // keyboard that cannot be found or opened is reported from the thread.
    // GUI thread (the thread that created it).
    void startUpgrade(const QByteArray &image);

    // The pauses and reply time-outs of the transfer (KB2Timings' fw...
    // fields); the defaults are the keyboard's own. Taken by the next
    // startUpgrade(). Any thread.
    void setTimings(const KB2Timings &timings);

    // The interface path the transfer found; empty before its search. Any
    // thread.
    QString devicePath() const;

signals:
    void sigNotifyMessage(const QString &strText);
    void sigNotifyProgress(int value);
    // The outcome whose text sigNotifyMessage has just carried.
    void sigNotifyOutcome(FirmwareOutcome outcome);

protected:
    void run() override;

private:
    // Read on the calling thread; handed over only with the guard held.
    static bool loadUnlockKeys(BlWords &key, BlWords &constants);

    // Everything below talks to the keyboard: transfer thread, guard held.
    // Waits for the guard to settle, finds and opens the keyboard, transfers.
    void transfer();
    // Keeps the path of the first interface that answers the board query.
    bool searchDevice();
    // 0, an exchange error, or -1 for a reply other than board information.
    int queryBoardInfo();
    void upgradeFirmware();
    bool runSequence(int writeSize, uint16_t crc);
    bool enterBootloader(int writeSize);
    bool writeImage(int writeSize);
    bool verifyAndFinish(int writeSize, uint16_t crc);
    // The outcome's text (with `detail` after it), then its code.
    void notify(FirmwareOutcome outcome, const QString &detail = {});
    bool fail(FirmwareOutcome outcome);
    bool pause(int ms);

    // The reply wait of the transfer's exchanges.
    KB2Exchange::Wait replyWait() const;
    int sendAndReceive(KB2Frame &frame);
    int queryFirmwareCrc(int writeSize);
    int eraseFirmware(int writeSize);
    int unlockBoard(int step);
    int confirmUnlock(const uint8_t challenge[16], int step);
    int boardWriteCode(int writeSize, int &offset, int blockLength);
    // Reports until `complete` holds or no report came within timeoutMs (and
    // at most timeoutMs plus a margin in all); the count read.
    int readReports(KB2ReportBuffer &reports, int timeoutMs, const KB2ReportBuffer::Complete &complete = {});
    // One report within timeoutMs, validated: kb2_decode_copy's result, -1
    // when none came.
    int readOneReply(KB2Frame &reply, int timeoutMs);
    void drainInput();

    HidUSB m_transport;
    KB2Exchange m_exchange{m_transport};
    std::atomic<bool> m_running{true};
    QByteArray m_firmware;
    STU_BoardInfo2 m_boardInfo;
    QElapsedTimer m_clock;
    BlWords m_key = kBlDefaultKey;
    BlWords m_constants = kBlDefaultConst;

    // The transfer thread's copy, taken with each request.
    KB2Timings m_run;

    // Hands a transfer (image, keys, timings, guard) to the thread.
    std::mutex m_requestMutex;
    KB2Timings m_timings;
    std::condition_variable m_requestReady;
    bool m_requestPending = false;
    std::unique_ptr<FirmwareTransferGuard> m_guard;
};
