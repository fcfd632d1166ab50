/*
 * Takes requests, mode changes and connection work from the GUI thread and plays them out against
 * the keyboard on one worker thread. A request is encoded into m_requestQueue and connection work
 * goes into m_jobs; run() does the jobs first, then either sends a batch of requests through
 * m_exchange or takes one step of the current sweep or stream. Replies are decoded into the model,
 * and settle() tells it how a request ended. m_queueMutex guards both queues and pairs with
 * m_wake, while the transport's own lock covers opening and closing the handle. Once m_running is
 * false the loop ends for good.
 */
#include "KeyboardAction.h"

#include "FirmwareTransferGuard.h"
#include "KB2Log.h"
#include "KeyboardIds.h"
#include "SessionState.h"
#include "SoftwareConfig.h"
#include "ThreadCheck.h"

#include <QCoreApplication>
#include <QMetaType>
#include <algorithm>

#include <chrono>
#include <future>

namespace {

using Outcome = KB2Exchange::Outcome;

// How often a worker kept silent by a firmware transfer looks again.
constexpr int kGuardPollMs = 20;
// Used by the synchronous probes alone; exchanges of queued requests pass no attempt count.
constexpr int kProbeWriteAttempts = 5;
// Asks for the polling rate: 7 is none, so the keyboard answers with the one
// it uses.
constexpr int kPollingRateQuery = 7;

const char *failureText(KeyboardAction::Failure failure)
{
    switch (failure) {
    case KeyboardAction::RequestDropped: return "dropped, no keyboard open";
    case KeyboardAction::WriteFailed: return "not taken by the keyboard";
    case KeyboardAction::NoReply: return "not answered";
    case KeyboardAction::Refused: return "refused by the keyboard";
    }
    // The switch has no default, so a compiler can warn when a new Failure lacks its text; this
    // line serves values outside the enum.
    return "failed";
}

// Modes in which run() calls m_sweeps.step() and leaves the request queue alone. processRequests()
// uses the same test to stop draining once it has entered such a mode, so a job mode missing here
// would be entered and then handled as plain queue mode.
bool isJobMode(int mode)
{
    switch (mode) {
    case KB2ModeBoardSweep:
    case KB2ModeLayerSweep:
    case KB2ModeRgbSweep:
    case KB2ModeCalibration:
    case KB2ModeKeyTest: return true;
    default: return false;
    }
}

// A subset of isJobMode(): run() asks streamInterrupted() for these modes only, so a queued mode
// change does not cut a sweep short.
bool isStreamMode(int mode) { return mode == KB2ModeCalibration || mode == KB2ModeKeyTest; }

// Turns the flat plane into one list per row for the signals. The plane is stored row after row,
// so row 2, column 3 is read from index 2 * kKB2Columns + 3.
QList<QList<quint16>> rowsOf(const KB2Plane16 &plane)
{
    QList<QList<quint16>> rows;
    for (int row = 0; row < kKB2Rows; ++row) {
        QList<quint16> values;
        for (int column = 0; column < kKB2Columns; ++column)
            values.append(plane[size_t(row * kKB2Columns + column)]);
        rows.append(values);
    }
    return rows;
}

// The first record kind the variant converts to decides the request type.
template<typename Record>
bool takeRecord(const QVariant &variant, int type, Record STU_BoardRequest::*slot, STU_BoardRequest &request)
{
    // On false the request is left untouched, so the caller can try the next record kind on the
    // same request.
    if (!variant.canConvert<Record>())
        return false;
    request.type = type;
    request.*slot = variant.value<Record>();
    return true;
}

// The record of a request that writes keys: per-key parameters or a binding.
QVariant keyRecordOf(const STU_BoardRequest &r)
{
    // Kinds that name no keys, such as lighting or the matrix, fall to the default and give an
    // invalid QVariant.
    switch (r.type) {
    case KB2ReqKeyParams: return QVariant::fromValue(r.keyParams);
    case KB2ReqDKS: return QVariant::fromValue(r.dks);
    case KB2ReqMPT: return QVariant::fromValue(r.mpt);
    case KB2ReqMT: return QVariant::fromValue(r.mt);
    case KB2ReqTGL: return QVariant::fromValue(r.tgl);
    case KB2ReqEND: return QVariant::fromValue(r.end);
    case KB2ReqSOCD: return QVariant::fromValue(r.socd);
    case KB2ReqRS: return QVariant::fromValue(r.rs);
    case KB2ReqMacro: return QVariant::fromValue(r.macro);
    default: return {};
    }
}

STU_BoardRequest requestOf(int type)
{
    STU_BoardRequest request = initBoardRequest();
    request.type = type;
    return request;
}

} // namespace

namespace {
// Kept apart from the static in instance() so that existingInstance() can look without creating
// the worker. It stays null until the constructor has finished.
std::atomic<KeyboardAction *> s_worker{nullptr};
} // namespace

KeyboardAction *KeyboardAction::instance()
{
    // The static's initialiser runs once, even when two threads call together. Only a pointer is
    // static, so program exit does not run the destructor; the aboutToQuit connection is what
    // stops the thread.
    static KeyboardAction *const worker = [] {
        auto *created = new KeyboardAction;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            // Direct, so that stopWorker() has returned before the emission of aboutToQuit goes
            // on. A queued call would depend on the event loop that is just ending.
            QObject::connect(
                app, &QCoreApplication::aboutToQuit, created, [created] { created->stopWorker(); },
                Qt::DirectConnection);
        }
        s_worker.store(created);
        return created;
    }();
    return worker;
}

KeyboardAction *KeyboardAction::existingInstance() { return s_worker.load(); }

// Members are built in the order the class declares them, not in the order of this list.
// m_transport and m_model come before m_exchange and m_sweeps there, so the references handed on
// name finished objects; keep that order when adding members.
KeyboardAction::KeyboardAction()
    : m_model(this)
    , m_exchange(m_transport)
    , m_sweeps(m_exchange, m_model, *this)
{
    // Before any receiver connects: see KB2HandOver.
    m_handOver.watch(this);
    // Signals emitted on the worker thread reach GUI receivers through queued connections, which
    // can copy an argument only if its type is known to the meta-type system under the name used
    // in the signal.
    kb2RegisterMetaTypes();
    qRegisterMetaType<QMap<int, QList<int>>>("QMap<int,QList<int>>");
    qRegisterMetaType<QMap<int, QColor>>("QMap<int,QColor>");
    qRegisterMetaType<QList<QList<quint16>>>("QList<QList<quint16>>");
    qRegisterMetaType<QList<QList<quint8>>>("QList<QList<quint8>>");
    // The worker thread reads and writes it; it must belong to this thread.
    SoftwareConfig::instance();
    // The sweeps run on the worker thread: their results go out from there.
    connect(&m_sweeps, &KB2Sweeps::boardSweepEnded, this, &KeyboardAction::sigKB2InitDevice,
            Qt::DirectConnection);
    connect(&m_sweeps, &KB2Sweeps::keyColoursRead, this, &KeyboardAction::sigKB2UpdateKRGBInfo,
            Qt::DirectConnection);
    connect(&m_sweeps, &KB2Sweeps::calibrationSampled, this, &KeyboardAction::sigUpdateAdjustingData,
            Qt::DirectConnection);
    connect(&m_sweeps, &KB2Sweeps::keyTestSampled, this, &KeyboardAction::sigUpdateMMData,
            Qt::DirectConnection);
}

// run() uses the members, so the thread has to end before they are destroyed; QThread itself also
// aborts the program when destroyed while running.
KeyboardAction::~KeyboardAction() { stopWorker(); }

// Safe to call more than once and on a worker that never started, since wait() then returns true
// at once. Nothing sets m_running back to true, so a stopped worker does no further work.
bool KeyboardAction::stopWorker(unsigned long waitMs)
{
    {
        // The flag changes under the mutex so that the worker cannot test it, find it true and
        // fall asleep just after the notification has passed.
        std::unique_lock<std::mutex> lock(m_queueMutex);
        m_running = false;
        m_wake.notify_all();
    }
    // Also when the thread already ended: it may have done so between the
    // flag and this line, and its last writes must be seen all the same.
    const bool ended = wait(waitMs);
    if (!ended) {
        qCWarning(lcKB2) << "device worker did not stop within" << waitMs << "ms";
        return false;
    }
    // The worker's last act was to let go of this lock; taking it makes its
    // writes visible here without relying on QThread's bookkeeping.
    std::lock_guard<std::mutex> joined(m_queueMutex);
    return true;
}

// --- Connection -------------------------------------------------------------

int KeyboardAction::openAndStart()
{
    {
        // Close and open happen under one hold of the lock, so no exchange sees the state between
        // them. When the open fails, the old handle is closed already and nothing is queued.
        std::lock_guard device(m_transport.deviceLock());
        if (m_transport.isOpen())
            m_transport.close();
        if (!m_transport.open())
            return -1;
    }
    // Nothing of this keyboard has been read yet.
    m_model.forgetReadRecords();
    // The asynchronous forms run this on the worker itself, where the thread is already up; the
    // synchronous ones may be the first to need it.
    if (!isRunning())
        start();
    // A new connection reads its layout afresh; what the last one started
    // is not this handle's to end.
    m_sweeps.expectLayout();
    m_calibrating = false;
    // Set before the request is queued: a worker that picks the request up at once must already
    // find the flag, or the first frame would go out without its pause.
    m_firstWriteDelay = true;
    pushRequest(requestOf(KB2ReqBoardInfo));
    return 0;
}

// Finds an interface that answers the board-information probe, then opens it afresh through
// openAndStart(). While a firmware transfer denies access, queryBoardInfo() returns -1 and the
// probe callback reports no answer.
int KeyboardAction::doConnect()
{
    if (!m_transport.searchAndProbe(KeyboardIds::kVendorId, KeyboardIds::kProductId,
                                    [this] { return queryBoardInfo() == 0; }))
        return -1;
    return openAndStart() == 0 ? 0 : -2;
}

int KeyboardAction::doReconnect() { return openAndStart(); }

bool KeyboardAction::doVerify(const QByteArray &path)
{
    // Held from the close to the last line, so no other thread's exchange can land on the handle
    // that is only open for the probe.
    std::lock_guard device(m_transport.deviceLock());
    if (m_transport.isOpen()) {
        m_transport.close();
        qCDebug(lcKB2) << "关闭设备";
    }
    if (!m_transport.openPath(path))
        return false;
    // A successful probe also stores the board information in the model, so verifying a keyboard
    // is not free of side effects.
    const int r = queryBoardInfo();
    qCDebug(lcKB2) << "返回值结果打印输出：" << r;
    const bool verified = r == 0;
    // The kept path changes only for an interface that answered; after a failed check
    // reconnectDevice() still uses the former one. A handle that was open before the call is not
    // reopened in either case.
    if (verified)
        m_transport.setPath(path);
    qCDebug(lcKB2) << "键盘验证4";
    if (m_transport.isOpen())
        m_transport.close();
    qCDebug(lcKB2) << "键盘验证5" << verified;
    return verified;
}

int KeyboardAction::connectDevice()
{
    assertOnThread(thread(), "KeyboardAction::connectDevice");
    return doConnect();
}

int KeyboardAction::reconnectDevice()
{
    assertOnThread(thread(), "KeyboardAction::reconnectDevice");
    return doReconnect();
}

bool KeyboardAction::verifyDevice(const QString &path)
{
    assertOnThread(thread(), "KeyboardAction::verifyDevice");
    return doVerify(path.toUtf8());
}

// Wakes the worker if it is waiting in processRequests(), whose wait condition includes m_jobs,
// and starts the thread if it does not run yet.
void KeyboardAction::queueJob(Job job)
{
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        m_jobs.push_back(std::move(job));
        m_wake.notify_all();
    }
    // The m_running test keeps a job that arrives after stopWorker() from starting the thread
    // again.
    if (!isRunning() && m_running)
        start();
}

// Runs the jobs in the order queued and looks at m_running before each, so a stop leaves the rest
// undone.
void KeyboardAction::runJobs()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            if (m_jobs.empty() || !m_running)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Called without the mutex: a connect job ends in pushRequest(), which locks the same
        // non-recursive mutex and would deadlock.
        job();
    }
}

void KeyboardAction::connectDeviceAsync()
{
    assertOnThread(thread(), "KeyboardAction::connectDeviceAsync");
    // The worker is inside this job until the signal has been emitted, so the result goes out
    // before the board-information request that doConnect() queued is exchanged.
    queueJob([this] { emit sigDeviceConnected(doConnect()); });
}

void KeyboardAction::reconnectDeviceAsync()
{
    assertOnThread(thread(), "KeyboardAction::reconnectDeviceAsync");
    queueJob([this] { emit sigDeviceReconnected(doReconnect()); });
}

void KeyboardAction::verifyDeviceAsync(const QString &path)
{
    assertOnThread(thread(), "KeyboardAction::verifyDeviceAsync");
    queueJob([this, path] { emit sigDeviceVerified(path, doVerify(path.toUtf8())); });
}

void KeyboardAction::closeDevice()
{
    assertOnThread(thread(), "KeyboardAction::closeDevice");
    // A try, because the lock may be held for a whole exchange and the GUI thread must not wait
    // for that. With no worker running there is nobody to hand the close to, so the lock is then
    // taken in the ordinary way.
    std::unique_lock device(m_transport.deviceLock(), std::try_to_lock);
    if (device.owns_lock() || !isRunning()) {
        if (!device.owns_lock())
            device.lock();
        m_transport.close();
        return;
    }
    // An exchange holds the handle: the worker closes it right after.
    ++m_closesPending;
    // The counter was raised before queuing, so the job cannot lower it first. It is a count and
    // not a flag because a second close may be asked for before the first is done.
    queueJob([this] {
        m_transport.close();
        --m_closesPending;
    });
}

// A pending close already counts as closed, although the worker may still be finishing an exchange
// on the handle.
bool KeyboardAction::isDeviceOpen() const { return m_closesPending == 0 && m_transport.isOpen(); }

QString KeyboardAction::devicePath() const { return QString::fromUtf8(m_transport.getPath()); }

QStringList KeyboardAction::enumerateDevices() const
{
    QStringList paths;
    for (const QByteArray &path : HidUSB::enumeratePaths(KeyboardIds::kVendorId, KeyboardIds::kProductId))
        paths << QString::fromUtf8(path);
    return paths;
}

int KeyboardAction::sendAndReceive(KB2Frame &frame)
{
    // The access object lives until the return and so spans the whole exchange, the wait for the
    // reply included.
    FirmwareTransferGuard::DeviceAccess access;
    if (!access.granted())
        return -1;
    return m_exchange
        .sendAndReceive(frame, KB2Exchange::Wait::within(timings().probeReplyMs), kProbeWriteAttempts)
        .code();
}

int KeyboardAction::queryBoardInfo()
{
    FirmwareTransferGuard::DeviceAccess access;
    if (!access.granted())
        return -1;
    STU_BoardInfo2 info;
    const int e = m_exchange.queryBoardInfo(info, KB2Exchange::Wait::within(timings().probeReplyMs),
                                            kProbeWriteAttempts);
    // After a failed probe the model keeps the board record it had.
    if (e == 0)
        m_model.storeBoardRecord(QVariant::fromValue(info));
    return e;
}

// --- Timings and test seams -------------------------------------------------

void KeyboardAction::setTimings(const KB2Timings &timings) { m_exchange.setTimings(timings); }

KB2Timings KeyboardAction::timings() const { return m_exchange.timings(); }

// Takes the queue lock and the device lock one after the other, never together. Queued requests
// are discarded without settle(), as the model is reset as well; m_jobs is left alone, since this
// may itself be running as a job.
void KeyboardAction::resetWorkerState()
{
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        m_requestQueue.clear();
    }
    {
        std::lock_guard device(m_transport.deviceLock());
        m_transport.close();
        m_transport.setPath(QByteArray());
    }
    m_closesPending = 0;
    m_calibrating = false;
    m_firstWriteDelay = false;
    m_sweeps.reset();
    setTimings(KB2Timings());
    m_model.resetModelForTests();
}

void KeyboardAction::resetForTests()
{
    assertOnThread(thread(), "KeyboardAction::resetForTests");
    if (!isRunning()) {
        resetWorkerState();
        return;
    }
    // Shared, because the wait below can time out and return while the job is still queued; the
    // job's copy then keeps the promise alive. A promise alone could not be captured either, as
    // std::function needs a copyable callable.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    queueJob([this, done] {
        resetWorkerState();
        done->set_value();
    });
    // A stopped worker runs no job; the state is then ours to reset.
    if (finished.wait_for(std::chrono::milliseconds(kStopWaitMs)) != std::future_status::ready) {
        qCWarning(lcKB2) << "resetForTests: the worker did not take the reset";
        return;
    }
}

// --- Run modes --------------------------------------------------------------

bool KeyboardAction::isInitializing() const
{
    if (m_sweeps.mode() == KB2ModeBoardSweep)
        return true;
    std::unique_lock<std::mutex> lock(m_queueMutex);
    return std::any_of(m_requestQueue.begin(), m_requestQueue.end(),
                       [](const QueueEntry &entry) { return entry.mode == KB2ModeBoardSweep; });
}

// An entry without an item divides the queue: processRequests() gathers requests up to it and
// applies it on a later pass. With lighting, sensitivity and a sweep queued, the first pass sends
// two requests and the next one enters the sweep.
void KeyboardAction::queueModeChange(int mode)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    QueueEntry entry;
    entry.mode = mode;
    m_requestQueue.push_back(std::move(entry));
    m_wake.notify_all();
}

// Looks through the whole queue, not just its front, and leaves the entry in place. Going back to
// queue mode lets the requests ahead of the change go out first. After stopCalibration() the
// stream ends here, then the calibration end is sent, then the queued mode is applied.
bool KeyboardAction::streamInterrupted()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    const bool changeQueued = std::any_of(m_requestQueue.begin(), m_requestQueue.end(),
                                          [](const QueueEntry &entry) { return entry.mode >= 0; });
    if (changeQueued)
        m_sweeps.enter(KB2ModeQueue);
    return changeQueued;
}

void KeyboardAction::startLayerSweep()
{
    assertOnThread(thread(), "KeyboardAction::startLayerSweep");
    queueModeChange(KB2ModeLayerSweep);
}

void KeyboardAction::startKeyTest()
{
    assertOnThread(thread(), "KeyboardAction::startKeyTest");
    queueModeChange(KB2ModeKeyTest);
}

void KeyboardAction::stopKeyTest()
{
    assertOnThread(thread(), "KeyboardAction::stopKeyTest");
    queueModeChange(KB2ModeQueue);
}

void KeyboardAction::startCalibration()
{
    assertOnThread(thread(), "KeyboardAction::startCalibration");
    pushRequest(requestOf(KB2ReqCalibrationStart));
    queueModeChange(KB2ModeCalibration);
}

void KeyboardAction::stopCalibration()
{
    assertOnThread(thread(), "KeyboardAction::stopCalibration");
    // The request alone would not end the stream, since requests wait while one runs; the mode
    // change queued behind it does.
    pushRequest(requestOf(KB2ReqCalibrationEnd));
    queueModeChange(KB2ModeQueue);
}

void KeyboardAction::readBoardConfig()
{
    assertOnThread(thread(), "KeyboardAction::readBoardConfig");
    STU_BoardRequest lighting = requestOf(KB2ReqLighting);
    lighting.writeFlag = 0;
    lighting.lighting = STU_BoardFromPRGB();
    pushRequest(lighting);

    STU_BoardRequest sensitivity = requestOf(KB2ReqSensitivity);
    sensitivity.writeFlag = 0;
    sensitivity.sensitivity = STU_BoardFromDB();
    pushRequest(sensitivity);

    queueModeChange(KB2ModeBoardSweep);
}

void KeyboardAction::queueReadOut()
{
    assertOnThread(thread(), "KeyboardAction::queueReadOut");
    queryKeyboardName();
    setRateOfReturn(kPollingRateQuery);
    queryPrecision();
    // With six rows this asks for (0, 1), (2, 3) and (4, 5). The pair starting at row 0 has to
    // come first, because exchangeRequests() begins a new layout when it meets it.
    for (int row = 0; row < kKB2Rows; row += 2)
        queryLayoutRows(row, row + 1);
    readBoardConfig();
}

// --- Request operations -----------------------------------------------------

void KeyboardAction::saveToBoard() { pushRequest(requestOf(KB2ReqStore)); }
void KeyboardAction::resetBoard() { pushRequest(requestOf(KB2ReqFactoryReset)); }
void KeyboardAction::queryWinMode() { pushRequest(requestOf(KB2ReqQueryWin)); }
void KeyboardAction::queryMacMode() { pushRequest(requestOf(KB2ReqQueryMac)); }
void KeyboardAction::queryKeyboardName() { pushRequest(requestOf(KB2ReqQueryName)); }
void KeyboardAction::queryPrecision() { pushRequest(requestOf(KB2ReqQueryPrecision)); }
void KeyboardAction::switchWinMode() { pushRequest(requestOf(KB2ReqSwitchWin)); }
void KeyboardAction::switchMacMode() { pushRequest(requestOf(KB2ReqSwitchMac)); }

void KeyboardAction::queryLayoutRows(int rowA, int rowB)
{
    STU_BoardRequest request = requestOf(KB2ReqLayoutRows);
    request.layoutRowA = uint8_t(rowA);
    request.layoutRowB = uint8_t(rowB);
    pushRequest(request);
}

void KeyboardAction::setRateOfReturn(int index)
{
    STU_BoardRequest request = requestOf(KB2ReqPollingRate);
    request.parameter = uint8_t(index);
    pushRequest(request);
}

void KeyboardAction::pushRequest(const STU_BoardRequest &request)
{
    auto item = std::make_unique<STU_BoardQueueItem>();
    // Encoded on the caller's thread and outside the lock, so the frame carries the values and
    // session id of the moment of the call, however long it then waits in the queue.
    if (!kb2_encode_request(request, getSessionId(), item->frame))
        return;
    item->request = request;
    std::unique_lock<std::mutex> lock(m_queueMutex);
    QueueEntry entry;
    entry.item = std::move(item);
    m_requestQueue.push_back(std::move(entry));
    m_wake.notify_all();
}

// --- The model's sink -------------------------------------------------------

void KeyboardAction::commitBoardData(const QVariant &record, KB2ChangeId change)
{
    STU_BoardRequest r = initBoardRequest();
    r.change = change;
    using R = STU_BoardRequest;
    // The chain stops at the first kind that fits, so one record fills one slot and its order
    // decides between kinds that would both convert.
    const bool known =
        takeRecord(record, KB2ReqSensitivity, &R::sensitivity, r)
        || takeRecord(record, KB2ReqKeyParams, &R::keyParams, r)
        || takeRecord(record, KB2ReqMatrix, &R::matrix, r)
        || takeRecord(record, KB2ReqKeyColours, &R::keyColours, r)
        || takeRecord(record, KB2ReqLighting, &R::lighting, r) || takeRecord(record, KB2ReqDKS, &R::dks, r)
        || takeRecord(record, KB2ReqMT, &R::mt, r) || takeRecord(record, KB2ReqTGL, &R::tgl, r)
        || takeRecord(record, KB2ReqMPT, &R::mpt, r) || takeRecord(record, KB2ReqEND, &R::end, r)
        || takeRecord(record, KB2ReqSOCD, &R::socd, r) || takeRecord(record, KB2ReqRS, &R::rs, r)
        || takeRecord(record, KB2ReqMacro, &R::macro, r);
    // A record of no known kind queues nothing, so no later step would settle it; the model is
    // told NotSent right here.
    if (known)
        pushRequest(r);
    else
        m_model.settleRequest(KB2ReqNone, true, change, KB2ChangeResult::NotSent);
}

void KeyboardAction::readBoardRecord(int requestType, KB2ChangeId change, const QVariant &keys)
{
    STU_BoardRequest request = requestOf(requestType);
    request.writeFlag = 0;
    request.change = change;
    // Reads carry zero records (initBoardRequest marks entry 0 unused).
    request.lighting = STU_BoardFromPRGB();
    request.sensitivity = STU_BoardFromDB();
    // Compares the exact type instead of asking for a conversion, so the default argument, an
    // invalid QVariant, leaves keyParams as initBoardRequest() made it.
    if (keys.userType() == qMetaTypeId<STU_BoardFromKey>())
        request.keyParams = keys.value<STU_BoardFromKey>();
    pushRequest(request);
}

void KeyboardAction::publishLayoutDB(const QVariant &touchMap) { emit sigKB2LayoutDB(touchMap); }

void KeyboardAction::publishLayoutKey(const QVariant &layerMap) { emit sigKB2LayoutKey(layerMap); }

void KeyboardAction::publishLayoutDis(const KB2Plane16 &travel, const KB2Plane16 &press,
                                      const KB2Plane16 &release)
{
    emit sigKB2LayoutDis(rowsOf(travel), rowsOf(press), rowsOf(release));
}

void KeyboardAction::publishAdvancedKey(const QVariant &bindMap) { emit sigKB2AdvancedKey(bindMap); }

// --- Worker thread ----------------------------------------------------------

void KeyboardAction::pause(int ms)
{
    // A fixed point in time, so being woken does not lengthen the wait. Only a stop ends it early:
    // a queued request or job also notifies m_wake, but the condition is still false and the wait
    // goes on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lock(m_queueMutex);
    m_wake.wait_until(lock, deadline, [this] { return !m_running; });
}

void KeyboardAction::reportFailure(int requestType, int command, Failure failure, KB2ChangeId change)
{
    qCWarning(lcKB2, "request %d (command 0x%02X) %s", requestType, command, failureText(failure));
    if (change == 0)
        emit sigKB2RequestFailed(requestType, command, failure);
}

void KeyboardAction::reportSweepFailure(int requestType, int command, Outcome outcome)
{
    reportFailure(requestType, command, failureOf(outcome));
}

// Any outcome without a case of its own becomes NoReply, so this is meant for outcomes already
// known to be failures.
KeyboardAction::Failure KeyboardAction::failureOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Dropped: return RequestDropped;
    case Outcome::NotSent: return WriteFailed;
    case Outcome::Refused: return Refused;
    default: return NoReply;
    }
}

// Takes a single sweep step per turn, so that connection jobs, a stop and a lost keyboard are
// noticed between steps. Jobs come before the firmware check and therefore run during a transfer
// too.
void KeyboardAction::run()
{
    while (m_running) {
        runJobs();
        if (FirmwareTransferGuard::isActive()) {
            pause(kGuardPollMs);
            continue;
        }
        // Read after runJobs(), because a job such as the test reset can change the mode. When
        // streamInterrupted() returns true this turn does nothing more, and the next one finds
        // queue mode.
        const int mode = m_sweeps.mode();
        if (!isJobMode(mode))
            processRequests();
        else if (!isStreamMode(mode) || !streamInterrupted())
            m_sweeps.step();
        checkDeviceLost();
    }
    // Comes after the loop, when the queue is no longer served, and before the final lock that
    // publishes the worker's writes.
    endCalibrationOnExit();
    // Hands everything the worker did over to stopWorker().
    std::lock_guard<std::mutex> finished(m_queueMutex);
}

// One pass over the queue: applies the mode changes at its front, waits if nothing is left,
// otherwise takes the run of requests up to the next mode change and exchanges it.
void KeyboardAction::processRequests()
{
    assertOnThread(this, "KeyboardAction::processRequests");
    Batch batch;
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        while (!m_requestQueue.empty() && !m_requestQueue.front().item) {
            const int mode = m_requestQueue.front().mode;
            m_requestQueue.pop_front();
            m_sweeps.enter(mode);
            // Requests behind this entry stay queued until the sweep or stream is over.
            if (isJobMode(mode))
                return;
        }
        if (m_requestQueue.empty()) {
            // Names all three reasons to wake: a stop, an entry in the request queue and a
            // connection job. New kinds of work need a term here as well as a notification, or the
            // worker sleeps through them.
            const auto woken = [this] { return !m_running || !m_requestQueue.empty() || !m_jobs.empty(); };
            if (!m_transport.isOpen()) {
                // Without a handle there is no keyboard to check on, so this wait has no time
                // limit.
                m_wake.wait(lock, woken);
                return;
            }
            const auto every = std::chrono::milliseconds(timings().idleCheckMs);
            if (!m_wake.wait_for(lock, every, woken)) {
                // checkIdleDevice() reads from the keyboard; with the mutex still held, a GUI call
                // that queues something would block until it was done.
                lock.unlock();
                checkIdleDevice();
            }
            return;
        }
        // Moved out under the lock and exchanged after it is released, so new requests can be
        // queued while these are on the wire.
        while (!m_requestQueue.empty() && m_requestQueue.front().item) {
            batch.push_back(std::move(m_requestQueue.front().item));
            m_requestQueue.pop_front();
        }
    }
    if (!m_transport.isOpen()) {
        dropRequests(batch);
        return;
    }
    // exchange(false) reads and clears in one step, so the pause is spent once for a connection
    // and a flag set by a later connect is not lost.
    if (m_firstWriteDelay.exchange(false))
        pause(timings().firstWriteDelayMs);
    exchangeRequests(batch);
}

void KeyboardAction::dropRequests(Batch &batch)
{
    // Nothing can reach a closed keyboard; the window hears of each request.
    for (const std::unique_ptr<STU_BoardQueueItem> &item : batch) {
        reportFailure(item->request.type, item->frame.command(), RequestDropped, item->request.change);
        settle(item->request, KB2ChangeResult::NotSent);
    }
    batch.clear();
}

void KeyboardAction::settle(const STU_BoardRequest &request, KB2ChangeResult::Outcome outcome)
{
    // A per-key or binding write names its keys: the model confirms, puts
    // back or reads again just those.
    const bool write = request.writeFlag == 1;
    // Reads pass an invalid QVariant, as do writes whose kind keyRecordOf() does not know.
    m_model.settleRequest(request.type, write, request.change, outcome, write ? keyRecordOf(request) : QVariant());
}

// Takes from the back and pushes to the front, which keeps the order: a batch of A, B and a queue
// holding C become A, B, C. The returned requests thus stay ahead of anything queued since.
void KeyboardAction::requeueFront(Batch &batch)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    while (!batch.empty()) {
        QueueEntry entry;
        entry.item = std::move(batch.back());
        batch.pop_back();
        m_requestQueue.push_front(std::move(entry));
    }
}

void KeyboardAction::exchangeRequests(Batch &batch)
{
    while (!batch.empty() && m_running) {
        // A close or reconnect asked for meanwhile comes first.
        runJobs();
        // Asked again for each request, because a job just run or a failed exchange in the
        // previous round may have closed the handle.
        if (!m_transport.isOpen()) {
            dropRequests(batch);
            return;
        }
        // Requested anew in every round, so a firmware transfer can come in between two requests;
        // what is left then goes back to the queue instead of being dropped.
        FirmwareTransferGuard::DeviceAccess access;
        if (!access.granted()) {
            requeueFront(batch);
            return;
        }
        const std::unique_ptr<STU_BoardQueueItem> item = std::move(batch.front());
        batch.pop_front();
        const KB2Frame &frame = item->frame;
        // The first pair of layout rows starts a new layout.
        if (item->request.type == KB2ReqLayoutRows && item->request.layoutRowA == 0)
            m_sweeps.expectLayout();
        const KB2Exchange::Result result = m_exchange.exchange(
            frame, KB2Exchange::Wait::within(m_exchange.replyDeadlineFor(frame.command())));
        // Stays NotSent when the frame was not written, since commitKeyboardReslove() is then
        // skipped.
        KB2ChangeResult::Outcome outcome = KB2ChangeResult::NotSent;
        // Set just while the replies are decoded, for answersOpenWrite(). It is a plain pointer to
        // an item that dies at the end of this round, so it must be cleared again.
        m_itemInExchange = item.get();
        const int read = result.written >= 1 ? commitKeyboardReslove(*item, result, outcome) : 0;
        m_itemInExchange = nullptr;
        qCDebug(lcKB2Frames, "Hidusb Data Writes:%d<--->Reads:%d", result.written, read);
        if (result.written < 1)
            reportFailure(item->request.type, frame.command(), WriteFailed, item->request.change);
        else
            noteWritten(item->request.type);
        settle(item->request, outcome);
        // The rest of the batch is dropped above, the window told.
        checkDeviceLost();
    }
}

bool KeyboardAction::checkDeviceLost()
{
    if (!m_transport.takeIoFailure())
        return false;
    QByteArray path;
    {
        // The lock covers the test, the close and reading the path, and is released before the
        // signal, so a directly connected receiver does not run with it held.
        std::lock_guard device(m_transport.deviceLock());
        // Closed meanwhile: the removal was seen already.
        if (!m_transport.isOpen())
            return false;
        m_transport.close();
        path = m_transport.getPath();
    }
    qCWarning(lcKB2) << "the keyboard is gone; closed" << path;
    emit sigDeviceLost(QString::fromUtf8(path));
    return true;
}

void KeyboardAction::checkIdleDevice()
{
    FirmwareTransferGuard::DeviceAccess access;
    if (!access.granted())
        return;
    // Reading serves twice: late replies still reach the model, and a read that fails on a dead
    // handle leaves the failure that checkDeviceLost() picks up next.
    for (const KB2Frame &reply : m_exchange.takeWaiting())
        dispatchReply(reply);
    checkDeviceLost();
}

// Follows what was written, not what was answered: a calibration start whose reply went missing
// may still have taken effect, so its end is owed all the same.
void KeyboardAction::noteWritten(int requestType)
{
    if (requestType == KB2ReqCalibrationStart)
        m_calibrating = true;
    else if (requestType == KB2ReqCalibrationEnd)
        m_calibrating = false;
}

void KeyboardAction::endCalibrationOnExit()
{
    if (!m_calibrating)
        return;
    // If access is denied or the handle is closed nothing can be sent, and m_calibrating stays
    // true.
    FirmwareTransferGuard::DeviceAccess access;
    if (!access.granted() || !m_transport.isOpen())
        return;
    KB2Frame frame;
    if (!kb2_encode_request(requestOf(KB2ReqCalibrationEnd), getSessionId(), frame))
        return;
    // Goes straight to the exchange, since a request pushed to the queue would not be sent any
    // more. The flag falls only once the frame has been written, even if no reply follows.
    const KB2Exchange::Result result =
        m_exchange.exchange(frame, KB2Exchange::Wait::within(m_exchange.replyDeadlineFor(frame.command())));
    if (result.written < 1) {
        qCWarning(lcKB2) << "calibration end not taken by the keyboard as the worker stopped";
        return;
    }
    qCInfo(lcKB2) << "calibration ended as the worker stopped";
    m_calibrating = false;
}

bool KeyboardAction::answersOpenWrite(const KB2Frame &reply, int requestType) const
{
    // The pointer is null outside the decoding of a queued request's replies, so a late reply
    // taken during a sweep or an idle check gives false. The command is compared as well, because
    // one exchange can bring replies to earlier requests.
    return m_itemInExchange && m_itemInExchange->request.type == requestType
           && m_itemInExchange->request.writeFlag == 1
           && kb2_is_reply_to(reply.command(), m_itemInExchange->frame.command());
}
