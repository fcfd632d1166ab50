#pragma once

#include "HidUSB.h"
#include "KB2ActionData.h"
#include "KB2Exchange.h"
#include "KB2HandOver.h"
#include "KB2ModelSink.h"
#include "KB2Request.h"
#include "KB2Sweeps.h"
#include "KB2Timings.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// The one device worker: owns the connection to the keyboard, sends the
// queued requests one exchange at a time, runs the read sweeps and the live
// streams, decodes what the keyboard answers into the model and reports it
// through the signals below (emitted on the worker thread).
//
// It is made of parts: the transport (HidUSB, the handle), the device model
// (KB2ActionData, which hands its records back here to be queued), the
// exchange (KB2Exchange: write, read the reply, check it) and the sweeps and
// streams (KB2Sweeps). The worker itself keeps the queue and the thread,
// dispatches replies and stores them.
//
// Threads. The GUI thread (the thread that created the worker) calls the
// connection, mode and request operations; everything else runs on the
// worker thread, and the entry points check it (ThreadCheck.h). The GUI
// thread never waits on the keyboard: it uses the ...Async connection forms,
// whose work runs on the worker thread and whose results come back by
// signal; queuing never waits for an exchange; isDeviceOpen(), devicePath()
// and enumerateDevices() answer at once. The synchronous connectDevice(),
// reconnectDevice() and verifyDevice() do the same work on the calling
// thread and block it for up to a probe and the first-write delay: they are
// for tools and tests, not for a window. Every use of the handle holds
// HidUSB's lock, so an open or close never cuts into an exchange. While a
// firmware transfer runs nothing is sent: requests stay queued and sweeps
// and streams pause.
//
// Mode changes asked for by the GUI are queued with the requests: one takes
// effect once the requests queued before it have gone out (the reads of
// readBoardConfig before the sweep, the calibration start before its
// stream). Requests queued while a sweep or stream runs wait until it is
// over; a stream is over as soon as a mode change is queued, a sweep when it
// ends or fails. Every sweep starts from its first key and parameter.
// Connection work asked for asynchronously (connect, reconnect, verify,
// close) runs before anything else at the worker's next step, in the order
// asked.
//
// Replies: a read that brings several frames (a late reply in front of the
// current one) decodes each of them in order. Everything the keyboard sends
// is bounds-checked; what does not fit is logged and dropped.
//
// Failures are never silent: a request dropped because no keyboard is open,
// a write the keyboard did not take, a reply that is missing or refused, a
// sweep or stream that fails are logged as warnings with the command and
// announced by sigKB2RequestFailed.
class KeyboardAction
    : public QThread
    , private KB2ModelSink
    , private KB2Sweeps::Host
{
    Q_OBJECT

public:
    static constexpr unsigned long kStopWaitMs = 3000;

    // Why something did not reach the keyboard (sigKB2RequestFailed).
    enum Failure : int {
        RequestDropped = 1, // no keyboard open: not sent
        WriteFailed = 2,    // the keyboard did not take the frame
        NoReply = 3,        // no valid reply within its time-out
        Refused = 4         // the reply carried a non-zero status
    };

    static KeyboardAction *instance();
    // The instance if instance() made it already; never makes one, so that
    // a test's reset between cases leaves hidapi alone.
    static KeyboardAction *existingInstance();
    ~KeyboardAction() override;

    // The device model: the records read from the keyboard and the setters
    // that send the screen's values to it.
    KB2ActionData *model() { return &m_model; }
    const KB2ActionData *model() const { return &m_model; }

    // --- Connection (GUI thread) -------------------------------------------
    // Asynchronous forms: the work runs on the worker thread (started by the
    // first of them) and its result comes back by signal: connect ->
    // sigDeviceConnected(0 | -1 | -2), reconnect -> sigDeviceReconnected(0 |
    // -1), verify -> sigDeviceVerified(path, answered). Same frames, order
    // and results as the synchronous forms below.
    void connectDeviceAsync();
    void reconnectDeviceAsync();
    void verifyDeviceAsync(const QString &path);

    // 0 connected and the basic-information request queued; -1 no interface
    // answered the probe; -2 the interface found cannot be opened. Blocks.
    int connectDevice();
    // 0, or -1 when the kept path cannot be opened. Blocks.
    int reconnectDevice();
    // Whether the interface at `path` answers the probe; keeps the path when
    // it does. The handle is left closed. Blocks.
    bool verifyDevice(const QString &path);
    // Closes the handle; while an exchange runs the worker closes it right
    // after, and isDeviceOpen() is false from now on. Does not wait.
    void closeDevice();
    bool isDeviceOpen() const;
    QString devicePath() const;
    // Paths of the keyboard's interfaces now present, for the device
    // watcher: enumeration only, no pause, no restart of hidapi, no probe.
    QStringList enumerateDevices() const;
    // True while the full sweep runs or is queued to start.
    bool isInitializing() const;

    // --- Run modes and requests (GUI thread) -------------------------------
    void startLayerSweep();
    void startKeyTest();
    void stopKeyTest();
    void startCalibration();
    void stopCalibration();
    // True from a calibration start written to the open keyboard until its
    // end is written. A worker that stops while this holds writes the end
    // itself first, so no way of ending the program leaves the keyboard
    // calibrating. Any thread.
    bool isCalibrating() const { return m_calibrating; }
    // Queues the lighting and sensitivity reads, then the full sweep.
    void readBoardConfig();
    // The read-out after the basic information has arrived: the keyboard's
    // name, its polling rate, its travel precision, the six layout rows in
    // pairs, then readBoardConfig().
    void queueReadOut();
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

    // Synchronous exchange on the calling thread: 0 and the reply in `frame`,
    // -1 five failed writes or a non-zero status (or a firmware transfer
    // owns the keyboard), -2 a reply to another command, -8 no valid reply.
    int sendAndReceive(KB2Frame &frame);
    // Board-information probe: 0 and the board information stored in the
    // model, else the exchange's error or -1 for a reply of another kind.
    int queryBoardInfo();

    // --- Test seams ---------------------------------------------------------
    // The waits of the link; KB2Timings' defaults are the keyboard's own.
    // Any thread; takes effect at the next exchange.
    void setTimings(const KB2Timings &timings);
    KB2Timings timings() const;
    // Back to the state after construction, as far as tests can see: queue,
    // sweep and stream state, colours, model, timings, handle and path. The
    // worker thread keeps running. GUI thread; waits for the worker's step
    // in progress.
    void resetForTests();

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
    // The keyboard's travel precision, stored in the model before this.
    void sigKB2PrecisionData(double stepMm, ushort minUm, ushort maxUm);

    // --- Added after the specified signals ----------------------------------
    // The keyboard's polling-rate index (0 = 8 kHz .. 6 = 125 Hz), stored
    // in the session state before this.
    void sigKB2PollingRate(int index);
    // A write or read on the open keyboard failed: it is gone (unplugged,
    // or replugged on the same node). The handle is closed already; `path`
    // is the kept path.
    void sigDeviceLost(QString path);
    // Results of connectDeviceAsync, reconnectDeviceAsync, verifyDeviceAsync.
    void sigDeviceConnected(int result);
    void sigDeviceReconnected(int result);
    void sigDeviceVerified(QString path, bool answered);
    // Something the keyboard did not get or did not do (Failure). requestType
    // is the KB2RequestType of a queued request, 0 for a reply that answered
    // no request of this exchange, or minus the KB2RunMode of a sweep or
    // stream that failed; command is the kb2 command concerned. A stream
    // reports once until it runs again. Requests of a change made through
    // KB2ActionData::runChange are not announced here: its result says it.
    void sigKB2RequestFailed(int requestType, int command, int failure);

protected:
    void run() override;

private:
    // A queued request, or a run-mode change (item null, mode >= 0).
    struct QueueEntry {
        std::unique_ptr<STU_BoardQueueItem> item;
        int mode = -1;
    };
    using Batch = std::deque<std::unique_ptr<STU_BoardQueueItem>>;

    // Connection work handed to the worker thread.
    using Job = std::function<void()>;

    KeyboardAction();

    // --- KB2ModelSink: the model's records are queued, its maps signalled.
    void commitBoardData(const QVariant &record, KB2ChangeId change) override;
    void readBoardRecord(int requestType, KB2ChangeId change, const QVariant &keys = {}) override;
    void publishLayoutDB(const QVariant &touchMap) override;
    void publishLayoutKey(const QVariant &layerMap) override;
    void publishLayoutDis(const KB2Plane16 &travel, const KB2Plane16 &press,
                          const KB2Plane16 &release) override;
    void publishAdvancedKey(const QVariant &bindMap) override;

    // --- KB2Sweeps::Host.
    void takeLateReply(const KB2Frame &reply) override { dispatchReply(reply); }
    void reportSweepFailure(int requestType, int command, KB2Exchange::Outcome outcome) override;
    // Waits up to ms unless the worker is stopping or woken.
    void pause(int ms) override;

    // Connection work, on whichever thread calls it.
    int doConnect();
    int doReconnect();
    bool doVerify(const QByteArray &path);
    int openAndStart();
    // Hands connection work to the worker thread, starting it if needed.
    void queueJob(Job job);
    // Runs the queued connection work (worker thread).
    void runJobs();
    void queueModeChange(int mode);
    bool streamInterrupted();
    void resetWorkerState();

    // Logs a warning and announces it (worker thread). A request that is
    // part of a change is not announced: the change's result tells its
    // maker, who tells the user.
    void reportFailure(int requestType, int command, Failure failure, KB2ChangeId change = 0);
    static Failure failureOf(KB2Exchange::Outcome outcome);

    // Closes the handle and says so when a write or read on it failed
    // since the last look; true then (worker thread).
    bool checkDeviceLost();
    // With nothing to send: takes what arrived late and notices a dead
    // handle (worker thread).
    void checkIdleDevice();

    // Queue pass (worker thread).
    void processRequests();
    void exchangeRequests(Batch &batch);
    void requeueFront(Batch &batch);
    void dropRequests(Batch &batch);
    // Tells the model how a queued request ended.
    void settle(const STU_BoardRequest &request, KB2ChangeResult::Outcome outcome);
    // Follows the calibration start and end written (worker thread).
    void noteWritten(int requestType);
    // The worker's last exchange: the calibration end, when one is owed.
    void endCalibrationOnExit();
    // Whether `reply` answers the exchange in progress, a write of a record
    // of this KB2RequestType: its echo, which that write's own open count
    // does not hold back.
    bool answersOpenWrite(const KB2Frame &reply, int requestType) const;

    // Replies (worker thread, KeyboardActionReplies.cpp): what one exchange
    // of a queued request brought, decoded in arrival order; the result
    // logged with the exchange.
    int commitKeyboardReslove(const STU_BoardQueueItem &item, const KB2Exchange::Result &result,
                              KB2ChangeResult::Outcome &outcome);
    void dispatchReply(const KB2Frame &reply);
    void takeSystemItem(const KB2Frame &reply);
    void takeBoardInfo(const KB2Frame &reply);
    void takeLighting(const KB2Frame &reply);
    void takeMacroActions(const KB2Frame &reply);
    void takeKeyParams(const KB2Frame &reply);
    void takeMT(const KB2Frame &reply);
    void takeTGL(const KB2Frame &reply);
    void takeDKS(const KB2Frame &reply);
    void takeMPT(const KB2Frame &reply);
    void takeEND(const KB2Frame &reply);
    void takeSensitivity(const KB2Frame &reply);
    void takeLayoutRows(const KB2Frame &reply);

    HidUSB m_transport;
    KB2ActionData m_model;
    KB2Exchange m_exchange;
    KB2Sweeps m_sweeps;
    KB2HandOver m_handOver;

    std::atomic<bool> m_running{true};
    std::atomic<bool> m_firstWriteDelay{false};
    // Closes asked for and not yet done by the worker.
    std::atomic<int> m_closesPending{0};
    std::atomic<bool> m_calibrating{false};
    // std primitives, so thread checkers see what they order.
    mutable std::mutex m_queueMutex;
    std::condition_variable m_wake;
    std::deque<QueueEntry> m_requestQueue;
    std::deque<Job> m_jobs;

    // Worker thread only.
    const STU_BoardQueueItem *m_itemInExchange = nullptr;
};
