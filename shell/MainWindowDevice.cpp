// The main window's side of the device link: the watcher that stands in for
// the system's device notifications, the connect and the read-out of an
// arrived keyboard, what the keyboard reports about itself, the newer-
// firmware notice, and the toasts for requests the keyboard did not get or
// did not answer. Nothing here waits on the keyboard: the worker does the
// connecting and answers by signal.

#include "MainWindow.h"
#include "DeviceWatcher.h"
#include "FileListWgt.h"
#include "FirmwareTransferGuard.h"
#include "GetKeyboardDataProgress.h"
#include "IAPFirmwareWindow.h"
#include "KB2ReadOut.h"
#include "KB2Request.h"
#include "KeyboardAction.h"
#include "OnlineUpdate.h"
#include "ProfileManager.h"
#include "ShellLog.h"
#include "SignalObject.h"
#include "ToastTip.h"
#include "VersionCompare.h"

#include <QButtonGroup>
#include <QToolButton>

namespace {

constexpr int kToastMs = 2000;
constexpr int kSweepFailure = -KB2ModeBoardSweep;

const char *const kReadingNote = QT_TRANSLATE_NOOP("MainWindow", "正在读取数据...");

bool isBootloaderVersion(const STU_BoardInfo2 &info)
{
    return QString::fromUtf8(info.version, int(qstrnlen(info.version, sizeof info.version)))
        .contains(QLatin1String("Boot"));
}

} // namespace

void MainWindow::registerHidDevice()
{
    m_deviceWatcher = new DeviceWatcher(this, m_worker);
    connect(m_deviceWatcher, &DeviceWatcher::arrived, this, &MainWindow::onDeviceArrived);
    connect(m_deviceWatcher, &DeviceWatcher::removed, this, &MainWindow::onDeviceRemoved);
    m_deviceWatcher->start();
    qCDebug(lcShell) << "HID设备注册成功";

    // Queued explicitly: even a reply emitted while the constructor runs is
    // handled from the event loop.
    connect(m_worker, &KeyboardAction::sigKB2DeviceInfo, this, &MainWindow::onDeviceInfo,
            Qt::QueuedConnection);
    connect(m_worker, &KeyboardAction::sigKB2KeyboardName, this, &MainWindow::onKeyboardName);
    connect(m_worker, &KeyboardAction::sigKB2InitDevice, this, &MainWindow::onInitDevice);
    connect(m_worker, &KeyboardAction::sigKB2SYSModeInfo, this, &MainWindow::onSysModeInfo);
    connect(m_worker, &KeyboardAction::sigDeviceConnected, this, [this](int result) {
        qCDebug(lcShell) << "first connect:"
                              << (result == 0    ? "connected"
                                  : result == -1 ? "no keyboard answered"
                                                 : "open failed");
        if (result == -2)
            showFailureToast(tr("无法打开键盘。"));
    });
    connect(m_worker, &KeyboardAction::sigDeviceVerified, this, &MainWindow::onDeviceVerified);
    connect(m_worker, &KeyboardAction::sigDeviceReconnected, this, &MainWindow::onDeviceReconnected);
    connect(m_worker, &KeyboardAction::sigKB2RequestFailed, this, &MainWindow::onRequestFailed);
    connect(m_online, &OnlineUpdate::haveNewVersionData, this, &MainWindow::onFirmwareDocument);
    connect(m_online, &OnlineUpdate::checkFailed, this, [this] { m_firmwareCheck = FirmwareCheck::None; });

    // Without a keyboard the window stays "not connected" until one arrives.
    m_worker->connectDeviceAsync();
}

// --- basic information and the read-out ---------------------------------------

QString MainWindow::firmwareVersionOf(const STU_BoardInfo2 &info)
{
    const QString version = QString::fromUtf8(info.version, int(qstrnlen(info.version, sizeof info.version)));
    const int v = version.indexOf(QLatin1Char('V'));
    return (v < 0 ? version : version.mid(v + 1)).trimmed();
}

void MainWindow::onDeviceInfo(const QVariant &varData)
{
    if (!varData.canConvert<STU_BoardInfo2>()) {
        qCWarning(lcShell) << "basic information in an unexpected form ignored:" << varData.typeName();
        return;
    }
    const STU_BoardInfo2 info = varData.value<STU_BoardInfo2>();
    m_firmwareVersion = firmwareVersionOf(info);
    m_online->setBoardId(QString::number(qint32(info.boardId)));

    m_bootloader = isBootloaderVersion(info);
    m_readingOut = false;
    if (m_bootloader) {
        // A transfer restarts the keyboard into its bootloader on purpose.
        if (!m_firmwareUpdating) {
            showStatus(tr("请升级固件"));
            // Only No declines; closing the box counts as yes.
            if (ask(tr("Boot模式"), tr("键盘App程序不存在，请升级固件？"), QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Yes)
                == QMessageBox::No)
                return;
            presentSettingWindow(IAPFirmwareWindow::FromBootloader);
        }
    } else {
        m_readingOut = true;
        GetKeyboardDataProgress *popup = GetKeyboardDataProgress::instance();
        popup->startProgress();
        popup->show();
    }

    m_boardInfo = info;
    m_titleState = TitleState::Device;
    updateTitle();
    qCDebug(lcShell).noquote() << windowTitle();
    updateKeyboardLayout(int(info.boardId));
    queueReadOut();
    requestFirmwareCheck(FirmwareCheck::ReadOut);
}

void MainWindow::queueReadOut() { ::queueReadOut(*m_worker); }

void MainWindow::onKeyboardName(const QString &name) { showStatus(name); }

void MainWindow::onInitDevice(bool failed)
{
    qCDebug(lcShell) << "read-out ended; failed:" << failed;
    const bool wasReading = m_readingOut;
    m_readingOut = false;
    updateTitle();
    // A keyboard removed meanwhile would only have them dropped.
    if (m_worker->isDeviceOpen()) {
        m_worker->queryWinMode();
        m_worker->queryMacMode();
    }
    requestFirmwareCheck(FirmwareCheck::EndOfSweep);
    GetKeyboardDataProgress::instance()->stopProgress();
    if (failed && wasReading)
        showFailureToast(tr("读取键盘数据失败，请重新插拔键盘。"), true);
}

void MainWindow::onSysModeInfo(int mode)
{
    m_modeFromDevice = true;
    switch (mode) {
    case 0:
        qCDebug(lcShell) << "当前键盘是win模式";
        m_winBtn->setChecked(true);
        break;
    case 1:
        qCDebug(lcShell) << "当前键盘是mac模式";
        m_macBtn->setChecked(true);
        break;
    case 2:
        qCDebug(lcShell) << "键盘没有win模式";
        m_winBtn->hide();
        break;
    case 3:
        qCDebug(lcShell) << "键盘没有mac模式";
        m_macBtn->hide();
        break;
    default: break;
    }
    m_modeFromDevice = false;
}

// --- arrival and removal ------------------------------------------------------

void MainWindow::onDeviceArrived(const QString &path)
{
    if (m_firmwareUpdating || FirmwareTransferGuard::isActive()) {
        // The transfer restarts the keyboard; reading it now would talk
        // through the transfer.
        qCDebug(lcShell) << "interface arrived during a firmware update, not read:" << path;
        m_arrivalDuringUpdate = true;
        return;
    }
    // While probes of other interfaces run, the handle is theirs for a
    // moment: an open handle then says nothing about a keyboard in use.
    if (m_reconnectPending || (m_pendingVerifies == 0 && m_worker->isDeviceOpen())) {
        qCDebug(lcShell) << "interface arrived while a keyboard is in use:" << path;
        return;
    }
    const QString kept = m_worker->devicePath();
    qCDebug(lcShell).noquote() << "获取设备路径sHidOld：" + kept;
    if (kept.isEmpty()) {
        qCDebug(lcShell).noquote() << "键盘验证**************" + kept;
    } else {
        qCDebug(lcShell).noquote() << "strHidPath:" + path;
        qCDebug(lcShell).noquote() << "sHidOld:" + kept;
        qCDebug(lcShell) << "结果为0";
    }
    ++m_pendingVerifies;
    m_worker->verifyDeviceAsync(path);
}

void MainWindow::onDeviceVerified(const QString &path, bool answered)
{
    // Several interfaces of one keyboard are verified in turn: the first
    // that answers is read, the others are left alone.
    m_pendingVerifies = qMax(0, m_pendingVerifies - 1);
    if (!answered || m_reconnectPending || (m_pendingVerifies == 0 && m_worker->isDeviceOpen()))
        return;
    qCDebug(lcShell) << (m_worker->devicePath().isEmpty() ? "验证通过1" : "验证通过2") << path;
    m_fileListWgt->setCurrentRow(-1);
    m_profiles->SelectCurrentProfile(0);
    m_reconnectPending = true;
    m_worker->reconnectDeviceAsync();
}

void MainWindow::onDeviceReconnected(int result)
{
    m_reconnectPending = false;
    if (result != 0) {
        qCWarning(lcShell) << "the keyboard that answered could not be opened:"
                                << m_worker->devicePath();
        showFailureToast(tr("无法打开键盘。"));
    }
}

void MainWindow::onDeviceRemoved(const QString &path)
{
    if (path.compare(m_worker->devicePath(), Qt::CaseInsensitive) != 0)
        return;
    showNotConnected();
    m_titleState = TitleState::Removed;
    m_readingOut = false;
    m_bootloader = false;
    updateTitle();
    qCDebug(lcShell) << "设备已经成功移出";
    m_worker->closeDevice();
    emit m_hub->sigStopKeyTest();
    emit m_hub->sigStopAdjusting();
    m_winBtn->show();
    m_macBtn->show();
    // Nothing more will be read.
    GetKeyboardDataProgress::instance()->stopProgress();
}

// --- title --------------------------------------------------------------------

void MainWindow::updateTitle()
{
    switch (m_titleState) {
    case TitleState::Program: setWindowTitle(softwareName()); break;
    case TitleState::Removed: setWindowTitle(tr("键盘设备已被移除!")); break;
    case TitleState::Device: {
        QStringList texts = boardInfoTexts(m_boardInfo);
        if (m_readingOut)
            texts << tr(kReadingNote);
        setWindowTitle(deviceTitle(texts));
        break;
    }
    }
}

// --- firmware -----------------------------------------------------------------

void MainWindow::requestFirmwareCheck(FirmwareCheck check)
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

void MainWindow::onFirmwareDocument()
{
    const FirmwareCheck check = m_firmwareCheck;
    m_firmwareCheck = FirmwareCheck::None;
    switch (check) {
    case FirmwareCheck::ReadOut: onNewFirmware(); break;
    case FirmwareCheck::EndOfSweep:
        if (compareVersion(m_online->getVersion(), m_firmwareVersion))
            qCDebug(lcShell) << "键盘软件有最新版本！";
        break;
    case FirmwareCheck::None: break;
    }
}

void MainWindow::onNewFirmware()
{
    if (!compareVersion(m_online->getVersion(), m_firmwareVersion))
        return;
    qCDebug(lcShell) << "键盘软件有最新版本！";
    presentSettingWindow(IAPFirmwareWindow::FromNewFirmware);
}

void MainWindow::presentSettingWindow(int bootFlag)
{
    if (!m_settingWindow) {
        m_settingWindow = std::make_unique<IAPFirmwareWindow>(nullptr, m_firmwareVersion, bootFlag, m_worker,
                                                              m_hub, m_online);
        connect(m_settingWindow.get(), &IAPFirmwareWindow::sigStartUpdate, this,
                [this] { m_firmwareUpdating = true; });
        connect(m_settingWindow.get(), &IAPFirmwareWindow::sigEndUpdate, this,
                &MainWindow::endFirmwareUpdate);
    }
    m_settingWindow->present(m_firmwareVersion, bootFlag);
}

void MainWindow::endFirmwareUpdate()
{
    m_firmwareUpdating = false;
    if (!m_arrivalDuringUpdate)
        return;
    m_arrivalDuringUpdate = false;
    // The keyboard came back while the transfer ran: what is there now
    // arrives again, so it is read unless it is already gone.
    if (m_worker->isDeviceOpen())
        return;
    for (const QString &path : m_deviceWatcher->knownPaths())
        onDeviceArrived(path);
}

// --- failures -----------------------------------------------------------------

void MainWindow::onRequestFailed(int requestType, int command, int failure)
{
    qCDebug(lcShell, "request %d (command 0x%02X) failed: %d", requestType, command, failure);
    // The end of the read-out says so itself; a keyboard in its bootloader
    // answers none of the application's requests, and the user was told.
    if (requestType == kSweepFailure || m_bootloader)
        return;
    if (requestType == KB2ReqBoardInfo && failure == KeyboardAction::NoReply) {
        showFailureToast(tr("键盘没有应答，请重新插拔键盘。"));
        return;
    }
    switch (failure) {
    case KeyboardAction::RequestDropped: showFailureToast(tr("键盘未连接，设置未发送。")); break;
    case KeyboardAction::WriteFailed: showFailureToast(tr("无法发送到键盘。")); break;
    case KeyboardAction::NoReply: showFailureToast(tr("键盘没有应答。")); break;
    case KeyboardAction::Refused: showFailureToast(tr("键盘拒绝了该操作。")); break;
    default: break;
    }
}

void MainWindow::showFailureToast(const QString &text, bool replace)
{
    if (m_failureToast) {
        if (!replace || m_failureToastText == text)
            return;
        m_failureToast->deleteLater();
    }
    m_failureToast = new ToastTip(ToastType::Error, ToastPosition::Center, text, kToastMs, m_keyboardWgt);
    m_failureToastText = text;
    m_failureToast->show();
}

void MainWindow::showToastTip(ToastType type, ToastPosition position, const QString &text, int msecs)
{
    (new ToastTip(type, position, text, msecs, m_keyboardWgt))->show();
}

// --- questions ----------------------------------------------------------------

void MainWindow::setMessageBox(MessageBox box) { m_messageBox = std::move(box); }

QMessageBox::StandardButton MainWindow::ask(const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
{
    if (m_messageBox)
        return m_messageBox(this, title, text, buttons, defaultButton);
    return QMessageBox::information(this, title, text, buttons, defaultButton);
}
