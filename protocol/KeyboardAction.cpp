#include "KeyboardAction.h"

#include "FirmwareTransferGuard.h"
#include "KB2Commands.h"
#include "KB2Log.h"
#include "KeyboardIds.h"
#include "SessionState.h"
#include "SoftwareConfig.h"
#include "ThreadCheck.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QScopeGuard>
#include <algorithm>

#include <chrono>
#include <future>

namespace {

// How often a worker kept silent by a firmware transfer looks again.
constexpr int kGuardPollMs = 20;

constexpr int kAllLayoutRows = (1 << kKB2Rows) - 1;

// Deadline of the reply to a queued request, by its command.
int replyDeadlineFor(uint8_t command, const KB2Timings &t)
{
    switch (command) {
    case KB2CmdBoardInfo: return t.boardInfoReplyMs;
    case KB2CmdKeyColours: return t.keyColourReplyMs;
    case KB2CmdKeyParams: return t.keyParamReplyMs;
    case KB2CmdSystem: return t.systemReplyMs;
    case KB2CmdLighting: return t.lightingReplyMs;
    default: return t.queueReplyMs;
    }
}

const char *failureText(KeyboardAction::Failure failure)
{
    switch (failure) {
    case KeyboardAction::RequestDropped: return "dropped, no keyboard open";
    case KeyboardAction::WriteFailed: return "not taken by the keyboard";
    case KeyboardAction::NoReply: return "not answered";
    case KeyboardAction::Refused: return "refused by the keyboard";
    }
    return "failed";
}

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
    if (!variant.canConvert<Record>())
        return false;
    request.type = type;
    request.*slot = variant.value<Record>();
    return true;
}

} // namespace

namespace {
std::atomic<KeyboardAction *> s_worker{nullptr};
} // namespace

KeyboardAction *KeyboardAction::instance()
{
    static KeyboardAction *const worker = [] {
        auto *created = new KeyboardAction;
        if (QCoreApplication *app = QCoreApplication::instance()) {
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

KeyboardAction::KeyboardAction()
{
    kb2RegisterMetaTypes();
    qRegisterMetaType<QMap<int, QList<int>>>("QMap<int,QList<int>>");
    qRegisterMetaType<QMap<int, QColor>>("QMap<int,QColor>");
    qRegisterMetaType<QList<QList<quint16>>>("QList<QList<quint16>>");
    qRegisterMetaType<QList<QList<quint8>>>("QList<QList<quint8>>");
    // The worker thread reads and writes it; it must belong to this thread.
    SoftwareConfig::instance();
}

KeyboardAction::~KeyboardAction() { stopWorker(); }

bool KeyboardAction::stopWorker(unsigned long waitMs)
{
    {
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
        std::lock_guard device(deviceLock());
        if (isOpen())
            close();
        if (!open())
            return -1;
    }
    if (!isRunning())
        start();
    // A new connection reads its layout afresh.
    m_layoutRows = 0;
    m_firstWriteDelay = true;
    STU_BoardRequest request = initBoardRequest();
    request.type = KB2ReqBoardInfo;
    pushRequest(request);
    return 0;
}

int KeyboardAction::doConnect()
{
    if (!searchAndProbe(KeyboardIds::kVendorId, KeyboardIds::kProductId,
                        [this] { return queryBoardInfo() == 0; }))
        return -1;
    return openAndStart() == 0 ? 0 : -2;
}

int KeyboardAction::doReconnect() { return openAndStart(); }

bool KeyboardAction::doVerify(const QByteArray &path)
{
    std::lock_guard device(deviceLock());
    if (isOpen()) {
        close();
        qCDebug(lcKB2) << "关闭设备";
    }
    if (!openPath(path))
        return false;
    const int r = queryBoardInfo();
    qCDebug(lcKB2) << "返回值结果打印输出：" << r;
    const bool verified = r == 0;
    if (verified)
        setPath(path);
    qCDebug(lcKB2) << "键盘验证4";
    if (isOpen())
        close();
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

void KeyboardAction::queueJob(Job job)
{
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        m_jobs.push_back(std::move(job));
        m_wake.notify_all();
    }
    if (!isRunning() && m_running)
        start();
}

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
        job();
    }
}

void KeyboardAction::connectDeviceAsync()
{
    assertOnThread(thread(), "KeyboardAction::connectDeviceAsync");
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
    std::unique_lock device(deviceLock(), std::try_to_lock);
    if (device.owns_lock() || !isRunning()) {
        if (!device.owns_lock())
            device.lock();
        close();
        return;
    }
    // An exchange holds the handle: the worker closes it right after.
    ++m_closesPending;
    queueJob([this] {
        close();
        --m_closesPending;
    });
}

bool KeyboardAction::isDeviceOpen() const { return m_closesPending == 0 && isOpen(); }

QString KeyboardAction::devicePath() const { return QString::fromUtf8(getPath()); }

QStringList KeyboardAction::enumerateDevices() const
{
    QStringList paths;
    for (const QByteArray &path : enumeratePaths(KeyboardIds::kVendorId, KeyboardIds::kProductId))
        paths << QString::fromUtf8(path);
    return paths;
}

// --- Timings and test seams -------------------------------------------------

void KeyboardAction::setTimings(const KB2Timings &timings)
{
    std::lock_guard<std::mutex> lock(m_timingsMutex);
    m_timings = timings;
}

KB2Timings KeyboardAction::timings() const
{
    std::lock_guard<std::mutex> lock(m_timingsMutex);
    return m_timings;
}

void KeyboardAction::resetWorkerState()
{
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        m_requestQueue.clear();
    }
    {
        std::lock_guard device(deviceLock());
        close();
        setPath(QByteArray());
    }
    m_closesPending = 0;
    m_firstWriteDelay = false;
    m_runMode = KB2ModeQueue;
    m_keyColorMap.clear();
    m_layoutRows = 0;
    m_streamFailureReported = false;
    m_boardSweepPlane = 0;
    m_boardSweepCell = -1;
    m_layerSweepPlane = 0;
    m_layerSweepCell = -1;
    m_rgbSweepCell = -1;
    setTimings(KB2Timings());
    resetModelForTests();
}

void KeyboardAction::resetForTests()
{
    assertOnThread(thread(), "KeyboardAction::resetForTests");
    if (!isRunning()) {
        resetWorkerState();
        return;
    }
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
    if (m_runMode == KB2ModeBoardSweep)
        return true;
    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (const QueueEntry &entry : m_requestQueue) {
        if (entry.mode == KB2ModeBoardSweep)
            return true;
    }
    return false;
}

void KeyboardAction::queueModeChange(int mode)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    QueueEntry entry;
    entry.mode = mode;
    m_requestQueue.push_back(std::move(entry));
    m_wake.notify_all();
}

void KeyboardAction::enterMode(int mode)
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
    case KB2ModeCalibration:
    case KB2ModeKeyTest: m_streamFailureReported = false; break;
    default: break;
    }
    m_runMode = mode;
}

bool KeyboardAction::streamInterrupted()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (const QueueEntry &entry : m_requestQueue) {
        if (entry.mode >= 0) {
            enterMode(KB2ModeQueue);
            return true;
        }
    }
    return false;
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
    STU_BoardRequest request = initBoardRequest();
    request.type = KB2ReqCalibrationStart;
    pushRequest(request);
    queueModeChange(KB2ModeCalibration);
}

void KeyboardAction::stopCalibration()
{
    assertOnThread(thread(), "KeyboardAction::stopCalibration");
    STU_BoardRequest request = initBoardRequest();
    request.type = KB2ReqCalibrationEnd;
    pushRequest(request);
    queueModeChange(KB2ModeQueue);
}

void KeyboardAction::readBoardConfig()
{
    assertOnThread(thread(), "KeyboardAction::readBoardConfig");
    STU_BoardRequest lighting = initBoardRequest();
    lighting.type = KB2ReqLighting;
    lighting.writeFlag = 0;
    lighting.lighting = STU_BoardFromPRGB();
    pushRequest(lighting);

    STU_BoardRequest sensitivity = initBoardRequest();
    sensitivity.type = KB2ReqSensitivity;
    sensitivity.writeFlag = 0;
    sensitivity.sensitivity = STU_BoardFromDB();
    pushRequest(sensitivity);

    queueModeChange(KB2ModeBoardSweep);
}

// --- Request operations -----------------------------------------------------

namespace {

STU_BoardRequest requestOf(int type)
{
    STU_BoardRequest request = initBoardRequest();
    request.type = type;
    return request;
}

} // namespace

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
    if (!kb2_encode_request(request, getSessionId(), item->frame))
        return;
    item->request = request;
    std::unique_lock<std::mutex> lock(m_queueMutex);
    QueueEntry entry;
    entry.item = std::move(item);
    m_requestQueue.push_back(std::move(entry));
    m_wake.notify_all();
}

// --- Model operations -------------------------------------------------------

void KeyboardAction::commitBoardData(const QVariant &record)
{
    STU_BoardRequest r = initBoardRequest();
    using R = STU_BoardRequest;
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
    if (known)
        pushRequest(r);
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lock(m_queueMutex);
    m_wake.wait_until(lock, deadline, [this] { return !m_running; });
}

void KeyboardAction::reportFailure(int requestType, int command, Failure failure)
{
    qCWarning(lcKB2, "request %d (command 0x%02X) %s", requestType, command, failureText(failure));
    emit sigKB2RequestFailed(requestType, command, failure);
}

KeyboardAction::Failure KeyboardAction::failureOf(Exchange result)
{
    switch (result) {
    case Exchange::WriteFailed: return WriteFailed;
    case Exchange::Failed: return Refused;
    default: return NoReply;
    }
}

void KeyboardAction::run()
{
    while (m_running) {
        runJobs();
        if (FirmwareTransferGuard::isActive()) {
            pause(kGuardPollMs);
            continue;
        }
        switch (m_runMode) {
        case KB2ModeBoardSweep: readBoardSweep(); break;
        case KB2ModeLayerSweep: readKeyLayerSweep(); break;
        case KB2ModeRgbSweep: readKeyRgbSweep(); break;
        case KB2ModeCalibration:
            if (!streamInterrupted())
                readAdjustingStream();
            break;
        case KB2ModeKeyTest:
            if (!streamInterrupted())
                readKeyTestStream();
            break;
        default: processRequests(); break;
        }
    }
    // Hands everything the worker did over to stopWorker().
    std::lock_guard<std::mutex> finished(m_queueMutex);
}

void KeyboardAction::processRequests()
{
    assertOnThread(this, "KeyboardAction::processRequests");
    std::deque<std::unique_ptr<STU_BoardQueueItem>> batch;
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        while (!m_requestQueue.empty() && !m_requestQueue.front().item) {
            const int mode = m_requestQueue.front().mode;
            m_requestQueue.pop_front();
            enterMode(mode);
            if (isJobMode(mode))
                return;
        }
        if (m_requestQueue.empty()) {
            m_wake.wait(lock, [this] { return !m_running || !m_requestQueue.empty() || !m_jobs.empty(); });
            return;
        }
        while (!m_requestQueue.empty() && m_requestQueue.front().item) {
            batch.push_back(std::move(m_requestQueue.front().item));
            m_requestQueue.pop_front();
        }
    }
    if (!isOpen()) {
        dropRequests(batch);
        return;
    }
    if (m_firstWriteDelay.exchange(false))
        pause(timings().firstWriteDelayMs);
    exchangeRequests(batch);
}

void KeyboardAction::dropRequests(std::deque<std::unique_ptr<STU_BoardQueueItem>> &batch)
{
    // Nothing can reach a closed keyboard; the window hears of each request.
    for (const std::unique_ptr<STU_BoardQueueItem> &item : batch)
        reportFailure(item->request.type, item->frame.command(), RequestDropped);
    batch.clear();
}

void KeyboardAction::requeueFront(std::deque<std::unique_ptr<STU_BoardQueueItem>> &batch)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    while (!batch.empty()) {
        QueueEntry entry;
        entry.item = std::move(batch.back());
        batch.pop_back();
        m_requestQueue.push_front(std::move(entry));
    }
}

void KeyboardAction::exchangeRequests(std::deque<std::unique_ptr<STU_BoardQueueItem>> &batch)
{
    m_batchInFlight = &batch;
    const auto done = qScopeGuard([this] { m_batchInFlight = nullptr; });
    while (!batch.empty() && m_running) {
        // A close or reconnect asked for meanwhile comes first.
        runJobs();
        if (!isOpen()) {
            dropRequests(batch);
            return;
        }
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
            m_layoutRows = 0;
        int written = 0;
        int read = 0;
        {
            std::lock_guard device(deviceLock());
            written = write(frame, frame.length());
            if (written >= 1)
                read = commitKeyboardReslove(*item);
        }
        qCDebug(lcKB2Frames, "Hidusb Data Writes:%d<--->Reads:%d", written, read);
        if (written < 1)
            reportFailure(item->request.type, frame.command(), WriteFailed);
    }
}

bool KeyboardAction::newerWriteWaiting(int requestType) const
{
    const auto isWrite = [requestType](const STU_BoardQueueItem *item) {
        return item && item->request.type == requestType && item->request.writeFlag == 1;
    };
    if (m_batchInFlight) {
        for (const auto &item : *m_batchInFlight) {
            if (isWrite(item.get()))
                return true;
        }
    }
    std::lock_guard lock(m_queueMutex);
    return std::any_of(m_requestQueue.begin(), m_requestQueue.end(),
                       [&](const QueueEntry &entry) { return isWrite(entry.item.get()); });
}

void KeyboardAction::readReply(KB2ReportBuffer &buffer, int deadlineMs, uint8_t requestCommand)
{
    std::lock_guard device(deviceLock());
    buffer.readReply(
        [this](uint8_t *report, int length, int timeoutMs) { return readReport(report, length, timeoutMs); },
        deadlineMs, requestCommand);
}

int KeyboardAction::commitKeyboardReslove(const STU_BoardQueueItem &item)
{
    assertOnThread(this, "KeyboardAction::commitKeyboardReslove");
    const uint8_t command = item.frame.command();
    KB2ReportBuffer buffer;
    readReply(buffer, replyDeadlineFor(command, timings()), command);
    const KB2ReportBuffer::Frames frames = buffer.frames();
    if (frames.valid.empty()) {
        qCDebug(lcKB2Frames, "kb2_len<====>%d", frames.error);
        // A bulk colour write's echo is not waited for: a late one is read
        // by the next exchange.
        if (command != KB2CmdKeyColours)
            reportFailure(item.request.type, command, NoReply);
        return -8;
    }
    if (frames.error != 0)
        qCDebug(lcKB2Frames, "kb2_len<====>%d (reports beside the reply skipped)", frames.error);
    int result = 0;
    bool answered = false;
    for (const KB2Frame &reply : frames.valid) {
        const bool answers = kb2_is_reply_to(reply.command(), command);
        answered = answered || answers;
        if (reply.status() != 0) {
            // A late refusal of an earlier request is reported by its command.
            const uint8_t refused = answers ? command : uint8_t(reply.command() & ~kKB2ReplyFlag);
            reportFailure(answers ? item.request.type : KB2ReqNone, refused, Refused);
            result = -1;
            continue;
        }
        dispatchReply(reply);
        result = 0;
    }
    if (!answered && command != KB2CmdKeyColours)
        reportFailure(item.request.type, command, NoReply);
    return result;
}
