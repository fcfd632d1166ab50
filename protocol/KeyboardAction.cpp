#include "KeyboardAction.h"

#include "FirmwareTransferGuard.h"
#include "KB2Commands.h"
#include "KeyboardIds.h"
#include "SessionState.h"
#include "SoftwareConfig.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaType>

#include <chrono>

namespace {

constexpr int kFirstWriteDelayMs = 1000;
// How often a worker kept silent by a firmware transfer looks again.
constexpr int kGuardPollMs = 20;
constexpr int kDefaultResponseTimeoutMs = 100;

// Reply time-out of a queued request by its command; -1 keeps the current one.
int responseTimeoutFor(uint8_t command)
{
    switch (command) {
    case KB2CmdKeyColours: return 1;
    case KB2CmdKeyParams: return 3;
    case KB2CmdSystem: return 100;
    case KB2CmdLighting: return 200;
    default: return -1;
    }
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

KeyboardAction *KeyboardAction::instance()
{
    static KeyboardAction *const worker = [] {
        auto *created = new KeyboardAction;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QObject::connect(
                app, &QCoreApplication::aboutToQuit, created, [created] { created->stopWorker(); },
                Qt::DirectConnection);
        }
        return created;
    }();
    return worker;
}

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
    if (!isRunning())
        return true;
    const bool ended = wait(waitMs);
    if (!ended)
        qWarning() << "device worker did not stop within" << waitMs << "ms";
    return ended;
}

// --- Connection -------------------------------------------------------------

bool KeyboardAction::searchDevice()
{
    QList<QByteArray> paths;
    scanDevice(paths, KeyboardIds::kVendorId, KeyboardIds::kProductId);
    std::lock_guard device(deviceLock());
    bool kept = false;
    for (const QByteArray &path : paths) {
        if (isOpen())
            close();
        if (openPath(path) && queryBoardInfo() == 0) {
            setPath(path);
            kept = true;
            break;
        }
    }
    if (isOpen())
        close();
    return kept;
}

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
    m_firstWriteDelay = true;
    STU_BoardRequest request = initBoardRequest();
    request.type = KB2ReqBoardInfo;
    pushRequest(request);
    return 0;
}

int KeyboardAction::connectDevice()
{
    if (!searchDevice())
        return -1;
    return openAndStart() == 0 ? 0 : -2;
}

int KeyboardAction::reconnectDevice() { return openAndStart(); }

bool KeyboardAction::verifyDevice(const QString &path)
{
    std::lock_guard device(deviceLock());
    if (isOpen()) {
        close();
        qDebug() << "关闭设备";
    }
    if (!openPath(path.toUtf8()))
        return false;
    const int r = queryBoardInfo();
    qDebug() << "返回值结果打印输出：" << r;
    const bool verified = r == 0;
    if (verified)
        setPath(path.toUtf8());
    qDebug() << "键盘验证4";
    if (isOpen())
        close();
    qDebug() << "键盘验证5" << verified;
    return verified;
}

void KeyboardAction::closeDevice() { close(); }

bool KeyboardAction::isDeviceOpen() const { return isOpen(); }

QString KeyboardAction::devicePath() const { return QString::fromUtf8(getPath()); }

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

void KeyboardAction::startLayerSweep() { queueModeChange(KB2ModeLayerSweep); }
void KeyboardAction::startKeyTest() { queueModeChange(KB2ModeKeyTest); }
void KeyboardAction::stopKeyTest() { queueModeChange(KB2ModeQueue); }

void KeyboardAction::startCalibration()
{
    STU_BoardRequest request = initBoardRequest();
    request.type = KB2ReqCalibrationStart;
    pushRequest(request);
    queueModeChange(KB2ModeCalibration);
}

void KeyboardAction::stopCalibration()
{
    STU_BoardRequest request = initBoardRequest();
    request.type = KB2ReqCalibrationEnd;
    pushRequest(request);
    queueModeChange(KB2ModeQueue);
}

void KeyboardAction::readBoardConfig()
{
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

void KeyboardAction::run()
{
    while (m_running) {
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
}

void KeyboardAction::processRequests()
{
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
            m_wake.wait(lock, [this] { return !m_running || !m_requestQueue.empty(); });
            return;
        }
        while (!m_requestQueue.empty() && m_requestQueue.front().item) {
            batch.push_back(std::move(m_requestQueue.front().item));
            m_requestQueue.pop_front();
        }
    }
    // Nothing can reach a closed keyboard: the requests are dropped.
    if (!isOpen())
        return;
    if (m_firstWriteDelay.exchange(false))
        pause(kFirstWriteDelayMs);
    exchangeRequests(batch);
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
    while (!batch.empty() && m_running) {
        FirmwareTransferGuard::DeviceAccess access;
        if (!access.granted()) {
            requeueFront(batch);
            return;
        }
        const std::unique_ptr<STU_BoardQueueItem> item = std::move(batch.front());
        batch.pop_front();
        const KB2Frame &frame = item->frame;
        int written = 0;
        int read = 0;
        {
            std::lock_guard device(deviceLock());
            written = write(frame, frame.length());
            const int timeout = responseTimeoutFor(frame.command());
            if (timeout >= 0)
                m_responseTimeout = timeout;
            if (written >= 1)
                read = commitKeyboardReslove();
        }
        qDebug("Hidusb Data Writes:%d<--->Reads:%d", written, read);
    }
}

void KeyboardAction::readReports(KB2ReportBuffer &buffer, int timeoutMs)
{
    std::lock_guard device(deviceLock());
    // Bounded, so a keyboard that floods reports cannot hold the worker.
    for (int reads = 0; reads < KB2ReportBuffer::kCapacity; ++reads) {
        uint8_t report[KB2ReportBuffer::kReportSize] = {};
        const int received = readReport(report, KB2ReportBuffer::kReportSize, timeoutMs);
        if (received < 1)
            return;
        buffer.push(report, received);
    }
}

int KeyboardAction::commitKeyboardReslove()
{
    KB2ReportBuffer buffer;
    readReports(buffer, m_responseTimeout);
    m_responseTimeout = kDefaultResponseTimeoutMs;
    const KB2ReportBuffer::Frames frames = buffer.frames();
    if (frames.valid.empty()) {
        qDebug("kb2_len<====>%d", frames.error);
        return -8;
    }
    if (frames.error != 0)
        qDebug("kb2_len<====>%d (reports beside the reply skipped)", frames.error);
    int result = 0;
    for (const KB2Frame &reply : frames.valid) {
        if (reply.status() != 0) {
            result = -1;
            continue;
        }
        dispatchReply(reply);
        result = 0;
    }
    return result;
}
