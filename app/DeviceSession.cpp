#include "DeviceSession.h"
#include "AppLog.h"
#include "FirmwareTransferGuard.h"
#include "KB2Request.h"
#include "KeyboardAction.h"
#include "OnlineUpdate.h"
#include "ProfileManager.h"
#include "ProgramInfo.h"
#include "SessionState.h"
#include "SignalObject.h"
#include "VersionCompare.h"

#include <QRandomGenerator>
#include <QTimer>

#include <utility>

namespace {

constexpr int kSweepFailure = -KB2ModeBoardSweep;
// A flashed keyboard is back in its application well within this.
constexpr int kRestartAfterFlashMs = 10000;

const char *const kReadingNote = QT_TRANSLATE_NOOP("DeviceSession", "正在读取数据...");

QString fieldText(const char *field, size_t size)
{
    return QString::fromUtf8(field, int(qstrnlen(field, uint(size))));
}

bool isBootloaderVersion(const STU_BoardInfo2 &info)
{
    return fieldText(info.version, sizeof info.version).contains(QLatin1String("Boot"));
}

} // namespace

DeviceSession::DeviceSession(QObject *parent, KeyboardAction *worker, ProfileManager *profiles,
                             SignalObject *hub, OnlineUpdate *online)
    : QObject(parent)
    , m_worker(worker ? worker : KeyboardAction::instance())
    , m_profiles(profiles ? profiles : ProfileManager::instance())
    , m_hub(hub ? hub : SignalObject::instance())
    , m_online(online ? online : OnlineUpdate::instance())
    , m_presentPaths([this] { return m_worker->enumerateDevices(); })
{
}

void DeviceSession::setPresentPaths(PresentPaths paths) { m_presentPaths = std::move(paths); }

void DeviceSession::start()
{
    if (m_started)
        return;
    m_started = true;

    // The connect request carries these four bytes.
    quint8 session[SessionIdSize];
    for (quint8 &byte : session)
        byte = quint8(QRandomGenerator::global()->bounded(256));
    setSessionId(session);

    // Queued explicitly: even a reply emitted while the window is still
    // being built is handled from the event loop.
    connect(m_worker, &KeyboardAction::sigKB2DeviceInfo, this, &DeviceSession::onDeviceInfo,
            Qt::QueuedConnection);
    connect(m_worker, &KeyboardAction::sigKB2KeyboardName, this, &DeviceSession::onKeyboardName);
    connect(m_worker, &KeyboardAction::sigKB2InitDevice, this, &DeviceSession::onInitDevice);
    connect(m_worker, &KeyboardAction::sigDeviceConnected, this, &DeviceSession::onConnected);
    connect(m_worker, &KeyboardAction::sigDeviceVerified, this, &DeviceSession::onDeviceVerified);
    connect(m_worker, &KeyboardAction::sigDeviceReconnected, this, &DeviceSession::onDeviceReconnected);
    connect(m_worker, &KeyboardAction::sigKB2RequestFailed, this, &DeviceSession::onRequestFailed);
    connect(m_online, &OnlineUpdate::haveNewVersionData, this, &DeviceSession::onFirmwareDocument);
    connect(m_online, &OnlineUpdate::checkFailed, this, [this] { m_firmwareCheck = FirmwareCheck::None; });
    connect(m_worker, &KeyboardAction::sigDeviceLost, this, &DeviceSession::onDeviceLost);

    m_connectRetryTimer = new QTimer(this);
    m_connectRetryTimer->setSingleShot(true);
    connect(m_connectRetryTimer, &QTimer::timeout, this, [this] {
        // A keyboard that arrived meanwhile is being read or probed.
        if (!keyboardBusy() && m_pendingVerifies == 0)
            connectNow();
    });
    connectNow();
}

void DeviceSession::setConnectRetryPauses(const QList<int> &pausesMs) { m_connectRetryPausesMs = pausesMs; }

void DeviceSession::connectNow()
{
    m_connectPending = true;
    m_worker->connectDeviceAsync();
}

bool DeviceSession::keyboardReady() const
{
    return m_worker->isDeviceOpen() && !m_bootloader && !m_firmwareUpdating;
}

// --- connecting ---------------------------------------------------------------

void DeviceSession::onConnected(int result)
{
    qCDebug(lcApp) << "first connect:"
                   << (result == 0    ? "connected"
                       : result == -1 ? "no keyboard answered"
                                      : "open failed");
    m_connectPending = false;
    const QStringList arrived = std::exchange(m_arrivalsDuringConnect, {});
    // A keyboard that left meanwhile did not fail to open.
    if (result == -2 && !m_presentPaths().isEmpty())
        emit failureToast(tr("无法打开键盘。"), false);
    // The connect read the keyboard that came meanwhile; else what came is
    // probed now.
    if (result == 0) {
        m_connectRepeats = 0;
        m_keyboardTaken = true;
        return;
    }
    for (const QString &path : arrived)
        onDeviceArrived(path);
    // A keyboard that is there but did not answer (still starting, or
    // busy) is asked again a few times, then the user may.
    if (result != -1 || m_presentPaths().isEmpty() || keyboardBusy() || m_pendingVerifies > 0)
        return;
    if (m_connectRepeats < m_connectRetryPausesMs.size()) {
        m_connectRetryTimer->start(m_connectRetryPausesMs.at(m_connectRepeats++));
        return;
    }
    qCWarning(lcApp) << "the keyboard did not answer" << m_connectRepeats + 1 << "connects";
    offerRetry(RetryWhat::Connect, tr("键盘没有应答"));
}

void DeviceSession::offerRetry(RetryWhat what, const QString &note)
{
    m_retry = what;
    emit retryOffered(note);
}

void DeviceSession::retry()
{
    const RetryWhat what = std::exchange(m_retry, RetryWhat::Nothing);
    switch (what) {
    case RetryWhat::Connect:
        if (m_connectPending || keyboardBusy())
            return;
        m_connectRepeats = 0;
        connectNow();
        break;
    case RetryWhat::ReadOut:
        if (!keyboardReady())
            return;
        m_readingOut = true;
        emit readingShown(true);
        setTitle(TitleState::Device);
        m_worker->queueReadOut();
        break;
    case RetryWhat::Nothing: break;
    }
}

bool DeviceSession::keyboardBusy() const
{
    // While probes of other interfaces run, the handle is theirs for a
    // moment: an open handle then says nothing about a keyboard in use.
    return m_reconnectPending || (m_pendingVerifies == 0 && m_worker->isDeviceOpen());
}

void DeviceSession::onDeviceArrived(const QString &path)
{
    if (m_firmwareUpdating || FirmwareTransferGuard::isActive()) {
        // The transfer restarts the keyboard; reading it now would talk
        // through the transfer.
        qCDebug(lcApp) << "interface arrived during a firmware update, not read:" << path;
        m_arrivalDuringUpdate = true;
        return;
    }
    if (m_connectPending) {
        qCDebug(lcApp) << "interface arrived during the first connect, held:" << path;
        if (!m_arrivalsDuringConnect.contains(path))
            m_arrivalsDuringConnect << path;
        return;
    }
    if (keyboardBusy()) {
        qCDebug(lcApp) << "interface arrived while a keyboard is in use:" << path;
        return;
    }
    const QString kept = m_worker->devicePath();
    qCDebug(lcApp).noquote() << "获取设备路径sHidOld：" + kept;
    if (kept.isEmpty()) {
        qCDebug(lcApp).noquote() << "键盘验证**************" + kept;
    } else {
        qCDebug(lcApp).noquote() << "strHidPath:" + path;
        qCDebug(lcApp).noquote() << "sHidOld:" + kept;
        qCDebug(lcApp) << "结果为0";
    }
    ++m_pendingVerifies;
    m_worker->verifyDeviceAsync(path);
}

void DeviceSession::onDeviceVerified(const QString &path, bool answered)
{
    // Several interfaces of one keyboard are verified in turn: the first
    // that answers is read, the others are left alone.
    m_pendingVerifies = qMax(0, m_pendingVerifies - 1);
    if (!answered || keyboardBusy())
        return;
    qCDebug(lcApp) << (m_worker->devicePath().isEmpty() ? "验证通过1" : "验证通过2") << path;
    // The keyboard that came may hold anything: no profile stands for it.
    emit keyboardFound();
    m_profiles->SelectCurrentProfile(0);
    m_reconnectPending = true;
    m_worker->reconnectDeviceAsync();
}

void DeviceSession::onDeviceReconnected(int result)
{
    m_reconnectPending = false;
    m_keyboardTaken = result == 0;
    if (result == 0)
        return;
    const QString path = m_worker->devicePath();
    // Unplugged between its answer and the open: it left, nothing failed.
    if (!m_presentPaths().contains(path, Qt::CaseInsensitive)) {
        qCDebug(lcApp) << "the keyboard that answered was removed before it was opened:" << path;
        return;
    }
    qCWarning(lcApp) << "the keyboard that answered could not be opened:" << path;
    if (m_restartAfterFlash.hasExpired())
        emit failureToast(tr("无法打开键盘。"), false);
}

void DeviceSession::onDeviceRemoved(const QString &path)
{
    m_arrivalsDuringConnect.removeAll(path);
    if (path.compare(m_worker->devicePath(), Qt::CaseInsensitive) != 0)
        return;
    keyboardGone();
}

void DeviceSession::onDeviceLost(const QString &path)
{
    // Its removal may have been seen first.
    if (!m_keyboardTaken || path.compare(m_worker->devicePath(), Qt::CaseInsensitive) != 0)
        return;
    qCWarning(lcApp) << "the open keyboard stopped answering: taken as removed";
    keyboardGone();
    emit keyboardLost();
}

void DeviceSession::keyboardGone()
{
    m_keyboardTaken = false;
    m_retry = RetryWhat::Nothing;
    m_readingOut = false;
    m_bootloader = false;
    m_bootQuestionOpen = false;
    setTitle(TitleState::Removed);
    qCDebug(lcApp) << "设备已经成功移出";
    if (m_worker->isCalibrating()) {
        m_calibrationLeftOn = true;
        m_calibratingBoard = m_boardInfo;
    }
    m_worker->closeDevice();
    emit m_hub->sigStopKeyTest();
    emit m_hub->sigStopAdjusting();
    emit keyboardRemoved();
    // Nothing more will be read.
    emit readingShown(false);
}

// --- basic information and the read-out -----------------------------------------

QString DeviceSession::firmwareVersionOf(const STU_BoardInfo2 &info)
{
    const QString version = fieldText(info.version, sizeof info.version);
    const int v = version.indexOf(QLatin1Char('V'));
    return (v < 0 ? version : version.mid(v + 1)).trimmed();
}

void DeviceSession::onDeviceInfo(const QVariant &varData)
{
    if (!m_keyboardTaken) {
        qCDebug(lcApp) << "basic information of a keyboard removed since ignored";
        return;
    }
    if (!varData.canConvert<STU_BoardInfo2>()) {
        qCWarning(lcApp) << "basic information in an unexpected form ignored:" << varData.typeName();
        return;
    }
    const STU_BoardInfo2 info = varData.value<STU_BoardInfo2>();
    m_firmwareVersion = firmwareVersionOf(info);
    m_online->setBoardId(QString::number(qint32(info.boardId)));

    m_bootloader = isBootloaderVersion(info);
    m_readingOut = false;
    m_bootQuestionOpen = false;
    if (m_bootloader && !m_firmwareUpdating && !m_restartAfterFlash.hasExpired()) {
        qCDebug(lcApp) << "the bootloader answered while the flashed keyboard restarts; not asked";
        return;
    }
    if (!m_bootloader)
        m_restartAfterFlash.setRemainingTime(0);
    // A transfer restarts the keyboard into its bootloader on purpose.
    if (m_bootloader && !m_firmwareUpdating) {
        emit statusChanged(tr("请升级固件"));
        m_bootBoard = info;
        m_bootQuestionOpen = true;
        emit bootModeQuestion(tr("Boot模式"), tr("键盘App程序不存在，请升级固件？"));
        return;
    }
    takeBoard(info);
}

void DeviceSession::answerBootMode(bool declined)
{
    // A keyboard removed or replaced meanwhile took its question along.
    if (!m_bootQuestionOpen)
        return;
    m_bootQuestionOpen = false;
    // Declined: the keyboard stays open and unread, the title as it was.
    if (declined)
        return;
    emit firmwareOffered(FirmwareOffer::Bootloader);
    takeBoard(m_bootBoard);
}

void DeviceSession::takeBoard(const STU_BoardInfo2 &info)
{
    if (!m_bootloader) {
        m_readingOut = true;
        emit readingShown(true);
    }
    m_boardInfo = info;
    setTitle(TitleState::Device);
    qCDebug(lcApp).noquote() << title();
    emit boardIdentified(int(info.boardId));
    endCalibrationLeftOn(info);
    m_worker->queueReadOut();
    requestFirmwareCheck(FirmwareCheck::ReadOut);
}

void DeviceSession::endCalibrationLeftOn(const STU_BoardInfo2 &info)
{
    const auto serial = [](const STU_BoardInfo2 &board) { return fieldText(board.serial, sizeof board.serial); };
    if (!m_calibrationLeftOn || info.boardId != m_calibratingBoard.boardId
        || serial(info) != serial(m_calibratingBoard))
        return;
    qCInfo(lcApp) << "the keyboard left calibrating is back: calibration ended";
    m_calibrationLeftOn = false;
    m_worker->stopCalibration();
}

void DeviceSession::readOutAgain()
{
    if (!m_worker->isDeviceOpen())
        return;
    m_readingOut = true;
    m_worker->queueReadOut();
}

void DeviceSession::onKeyboardName(const QString &name)
{
    // Sent before a removal that was handled first: "not connected" stays.
    if (m_keyboardTaken)
        emit statusChanged(name);
}

void DeviceSession::onInitDevice(bool failed)
{
    qCDebug(lcApp) << "read-out ended; failed:" << failed;
    const bool wasReading = m_readingOut;
    m_readingOut = false;
    emit titleChanged(title());
    // A keyboard removed meanwhile would only have them dropped.
    if (m_worker->isDeviceOpen()) {
        m_worker->queryWinMode();
        m_worker->queryMacMode();
    }
    requestFirmwareCheck(FirmwareCheck::EndOfSweep);
    emit readingShown(false);
    if (failed && wasReading) {
        emit failureToast(tr("读取键盘数据失败，请重新插拔键盘。"), true);
        // Stays visible after the toast: what the pages show is not all
        // the keyboard's.
        offerRetry(RetryWhat::ReadOut, tr("读取不完整"));
    }
}

// --- title --------------------------------------------------------------------

QStringList DeviceSession::boardInfoTexts(const STU_BoardInfo2 &info)
{
    return {tr("板子ID:%1").arg(info.boardId), tr("序列号:%1").arg(fieldText(info.serial, sizeof info.serial)),
            tr("版本号:%1").arg(fieldText(info.version, sizeof info.version))};
}

QString DeviceSession::deviceTitle(const QStringList &infoTexts)
{
    return QStringLiteral("%1---%2").arg(QLatin1String(kProgramName), infoTexts.join(QLatin1Char('|')));
}

QString DeviceSession::title() const
{
    switch (m_titleState) {
    case TitleState::Program: break;
    case TitleState::Removed: return tr("键盘设备已被移除!");
    case TitleState::Device: {
        QStringList texts = boardInfoTexts(m_boardInfo);
        if (m_readingOut)
            texts << tr(kReadingNote);
        return deviceTitle(texts);
    }
    }
    return QLatin1String(kProgramName);
}

void DeviceSession::setTitle(TitleState state)
{
    m_titleState = state;
    emit titleChanged(title());
}

// --- firmware -----------------------------------------------------------------

void DeviceSession::requestFirmwareCheck(FirmwareCheck check)
{
    // One check runs at a time; a request meanwhile is dropped and the
    // running check answers for it. The read-out's notice wins: it is the
    // one that may offer the update.
    if (m_online->isChecking()) {
        if (check == FirmwareCheck::ReadOut)
            m_firmwareCheck = check;
        return;
    }
    m_firmwareCheck = check;
    m_online->RequestLastBinVersion();
    if (!m_online->isChecking())
        m_firmwareCheck = FirmwareCheck::None;
}

void DeviceSession::onFirmwareDocument()
{
    const FirmwareCheck check = m_firmwareCheck;
    m_firmwareCheck = FirmwareCheck::None;
    switch (check) {
    case FirmwareCheck::ReadOut: onNewFirmware(); break;
    case FirmwareCheck::EndOfSweep:
        if (compareVersion(m_online->getVersion(), m_firmwareVersion))
            qCDebug(lcApp) << "键盘软件有最新版本！";
        break;
    case FirmwareCheck::None: break;
    }
}

void DeviceSession::onNewFirmware()
{
    if (!compareVersion(m_online->getVersion(), m_firmwareVersion))
        return;
    qCDebug(lcApp) << "键盘软件有最新版本！";
    emit firmwareOffered(FirmwareOffer::Newer);
}

void DeviceSession::onFirmwareUpdateStarted() { m_firmwareUpdating = true; }

void DeviceSession::onFirmwareUpdateEnded(bool flashed)
{
    m_firmwareUpdating = false;
    // The flashed keyboard restarts: its bootloader may still answer, or
    // vanish under a probe; neither is told or asked about meanwhile.
    if (flashed)
        m_restartAfterFlash.setRemainingTime(kRestartAfterFlashMs);
    if (!m_arrivalDuringUpdate)
        return;
    m_arrivalDuringUpdate = false;
    // The keyboard came back while the transfer ran: what is there now
    // arrives again, so it is read unless it is already gone.
    if (m_worker->isDeviceOpen())
        return;
    for (const QString &path : m_presentPaths())
        onDeviceArrived(path);
}

// --- failures -----------------------------------------------------------------

void DeviceSession::onRequestFailed(int requestType, int command, int failure)
{
    qCDebug(lcApp, "request %d (command 0x%02X) failed: %d", requestType, command, failure);
    // The end of the read-out says so itself, also for the key layout, without
    // which it fails; a keyboard in its bootloader answers none of the
    // application's requests, and the user was told.
    const bool failsTheReadOut = requestType == kSweepFailure || (m_readingOut && requestType == KB2ReqLayoutRows);
    if (failsTheReadOut || m_bootloader || !m_restartAfterFlash.hasExpired())
        return;
    if (requestType == KB2ReqBoardInfo && failure == KeyboardAction::NoReply) {
        emit failureToast(tr("键盘没有应答，请重新插拔键盘。"), false);
        return;
    }
    switch (failure) {
    case KeyboardAction::RequestDropped: emit failureToast(tr("键盘未连接，设置未发送。"), false); break;
    case KeyboardAction::WriteFailed: emit failureToast(tr("无法发送到键盘。"), false); break;
    case KeyboardAction::NoReply: emit failureToast(tr("键盘没有应答。"), false); break;
    case KeyboardAction::Refused: emit failureToast(tr("键盘拒绝了该操作。"), false); break;
    default: break;
    }
}
