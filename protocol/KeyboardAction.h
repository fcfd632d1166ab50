#pragma once

#include "HidUSB.h"
#include "KB2ActionData.h"
#include "KB2ReportBuffer.h"
#include "KB2Request.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>

// The one device worker: owns the connection to the keyboard, sends the
// queued requests one exchange at a time, runs the read sweeps and the live
// streams, decodes what the keyboard answers into the model and reports it
// through the signals below (emitted on the worker thread).
//
// Threads: connect, reconnect, verify, close, the mode operations and the
// request operations are called on the GUI thread; everything else runs on
// the worker thread. Queuing never waits for an exchange. Every use of the
// handle holds HidUSB's lock, so an open or close never cuts into an
// exchange. While a firmware transfer runs nothing is sent: requests stay
// queued and sweeps and streams pause.
//
// Mode changes asked for by the GUI are queued with the requests: one takes
// effect once the requests queued before it have gone out (the reads of
// readBoardConfig before the sweep, the calibration start before its
// stream). Requests queued while a sweep or stream runs wait until it is
// over; a stream is over as soon as a mode change is queued, a sweep when it
// ends or fails. Every sweep starts from its first key and parameter.
//
// Replies: a read that brings several frames (a late reply in front of the
// current one) decodes each of them in order. Everything the keyboard sends
// is bounds-checked; what does not fit is logged and dropped.
class KeyboardAction
    : public QThread
    , public HidUSB
    , public KB2ActionData
{
    Q_OBJECT

public:
    static constexpr unsigned long kStopWaitMs = 3000;

    static KeyboardAction *instance();
    ~KeyboardAction() override;

    // 0 connected and the basic-information request queued; -1 no interface
    // answered the probe; -2 the interface found cannot be opened.
    int connectDevice();
    // 0, or -1 when the kept path cannot be opened.
    int reconnectDevice();
    // Whether the interface at `path` answers the probe; keeps the path when
    // it does. The handle is left closed.
    bool verifyDevice(const QString &path);
    void closeDevice();
    bool isDeviceOpen() const;
    QString devicePath() const;
    // True while the full sweep runs or is queued to start.
    bool isInitializing() const;

    void startLayerSweep();
    void startKeyTest();
    void stopKeyTest();
    void startCalibration();
    void stopCalibration();
    // Queues the lighting and sensitivity reads, then the full sweep.
    void readBoardConfig();
    // Ends the worker thread, waiting at most waitMs for the step in
    // progress; the worker does nothing afterwards. False when it did not
    // end in time. Called by itself when the application's event loop ends
    // (aboutToQuit) if instance() was first called with an application.
    bool stopWorker(unsigned long waitMs = kStopWaitMs);

    void saveToBoard();
    void resetBoard();
    void queryWinMode();
    void queryMacMode();
    void queryKeyboardName();
    void queryPrecision();
    void switchWinMode();
    void switchMacMode();
    void queryLayoutRows(int rowA, int rowB);
    void setRateOfReturn(int index);

    // Encodes the request and queues it; a type that sends nothing is
    // dropped. Any thread.
    void pushRequest(const STU_BoardRequest &request);

    void commitBoardData(const QVariant &record) override;
    void publishLayoutDB(const QVariant &touchMap) override;
    void publishLayoutKey(const QVariant &layerMap) override;
    void publishLayoutDis(const KB2Plane16 &travel, const KB2Plane16 &press,
                          const KB2Plane16 &release) override;
    void publishAdvancedKey(const QVariant &bindMap) override;

    // Synchronous exchange on the calling thread: 0 and the reply in `frame`,
    // -1 five failed writes or a non-zero status (or a firmware transfer
    // owns the keyboard), -2 a reply to another command, -8 no valid reply.
    int sendAndReceive(KB2Frame &frame);
    // Board-information probe: 0 and the board information stored in the
    // model, else the exchange's error or -1 for a reply of another kind.
    int queryBoardInfo();

signals:
    void sigKB2DeviceInfo(QVariant varData);
    void sigKB2Sensitivity(QVariant varData);
    void sigKB2LayoutDB(QVariant varData);
    void sigKB2SuperVelocity(bool value);
    void sigKB2ColorLights(QVariant varData);
    void sigKB2LayoutKey(QVariant varData);
    void sigKB2LayoutDis(QList<QList<quint16>> list1, QList<QList<quint16>> list2,
                         QList<QList<quint16>> list3);
    void sigKB2AdvancedKey(QVariant varData);
    // End of the full sweep. `failed` is false when every key and parameter
    // was read (the model is published right after), true when the sweep
    // stopped early (no reply, bad reply, keyboard gone): nothing is
    // published then, but the read-out is over either way.
    void sigKB2InitDevice(bool failed);
    void sigKB2SYSModeInfo(int mode);
    void sigKB2OriginalKeyValueMap(QMap<int, QList<int>> map);
    void sigKB2UpdateKRGBInfo(QMap<int, QColor> colors);
    void sigUpdateAdjustingData(QList<QList<quint16>> readings, QList<QList<quint16>> depths);
    void sigUpdateADCChangeData(ushort value);
    void sigUpdateMMData(QList<QList<quint16>> depths, QList<QList<quint8>> states);
    void sigKB2KeyboardName(QString name);
    void sigKB2PrecisionData(double stepMm, ushort minUm, ushort maxUm);

protected:
    void run() override;

private:
    // A queued request, or a run-mode change (item null, mode >= 0).
    struct QueueEntry {
        std::unique_ptr<STU_BoardQueueItem> item;
        int mode = -1;
    };

    // Outcome of one write-and-read of a sweep or stream step.
    // Replied: the step's reply, status 0. Other: a valid reply, none to this
    // step (or a generic one). Failed: the step's reply with a non-zero status.
    enum class Exchange {
        Replied,
        Other,
        BadFrame,
        Failed,
        WriteFailed
    };
    static bool stepFailed(Exchange result)
    {
        return result != Exchange::Replied && result != Exchange::Other;
    }

    // One matrix read of a stream pass.
    struct StreamStep {
        uint8_t item;
        uint8_t part;
        int timeoutMs;
    };

    KeyboardAction();

    bool searchDevice();
    int openAndStart();
    void queueModeChange(int mode);
    void enterMode(int mode);
    bool streamInterrupted();

    // Queue pass and reply decoding (worker thread).
    void processRequests();
    void exchangeRequests(std::deque<std::unique_ptr<STU_BoardQueueItem>> &batch);
    void requeueFront(std::deque<std::unique_ptr<STU_BoardQueueItem>> &batch);
    int commitKeyboardReslove();
    void readReports(KB2ReportBuffer &buffer, int timeoutMs);
    void dispatchReply(const KB2Frame &reply);
    void decodeSystemItem(const KB2Frame &reply);
    void decodeBoardInfo(const KB2Frame &reply);
    void decodeLighting(const KB2Frame &reply);
    void decodeMacroActions(const KB2Frame &reply);
    void decodeKeyParams(const KB2Frame &reply);
    void decodeMT(const KB2Frame &reply);
    void decodeTGL(const KB2Frame &reply);
    void decodeDKS(const KB2Frame &reply);
    void decodeMPT(const KB2Frame &reply);
    void decodeEND(const KB2Frame &reply);
    void decodeSensitivity(const KB2Frame &reply);
    void decodeLayoutRows(const KB2Frame &reply);

    // Sweeps and streams (worker thread), one step per turn.
    void readBoardSweep();
    void readKeyLayerSweep();
    void readKeyRgbSweep();
    void readAdjustingStream();
    void readKeyTestStream();
    Exchange exchangeStep(const KB2Frame &request, int timeoutMs, uint8_t replyCommand, KB2Frame &reply);
    void buildKeyRead(KB2Frame &frame, int &cursor, int param) const;
    void storeLayerEntry(STU_BoardFromLayout &layout, uint16_t keyValue, int layer, uint16_t value);
    // The steps of one stream pass in order, each whole reply of the item
    // asked for handed to `take`; false when the pass ended early.
    bool streamPass(std::initializer_list<StreamStep> steps,
                    const std::function<void(uint8_t item, const KB2Frame &reply)> &take);
    void endBoardSweep(bool failed);
    // Waits up to ms unless the worker is stopping or woken.
    void pause(int ms);

    std::atomic<bool> m_running{true};
    std::atomic<bool> m_firstWriteDelay{false};
    std::atomic<int> m_runMode{KB2ModeQueue};
    // std primitives, so thread checkers see what they order.
    mutable std::mutex m_queueMutex;
    std::condition_variable m_wake;
    std::deque<QueueEntry> m_requestQueue;
    QMap<int, QColor> m_keyColorMap;
    int m_responseTimeout = 100;

    int m_boardSweepPlane = 0;
    int m_boardSweepCell = -1;
    int m_layerSweepPlane = 0;
    int m_layerSweepCell = -1;
    int m_rgbSweepCell = -1;
};
