// The main window's side of the keyboard: the device watcher that stands in
// for the system's device notifications, and what the device session asks
// the window to show or ask (status, title, the reading popup, the Boot-mode
// question, the firmware window, failure toasts). The session decides; the
// window shows and hands the answers back. The Win/Mac report sets the
// window's own buttons.

#include "MainWindow.h"
#include "DeviceWatcher.h"
#include "FileListWgt.h"
#include "GetKeyboardDataProgress.h"
#include "IAPFirmwareWindow.h"
#include "KeyboardAction.h"
#include "ShellLog.h"
#include "ToastTip.h"
#include "WindowPlacement.h"

#include <QScreen>
#include <QToolButton>

namespace {

constexpr int kDeviceToastMs = 2000;

} // namespace

void MainWindow::startDevice()
{
    m_deviceWatcher = new DeviceWatcher(this, m_worker);
    connect(m_deviceWatcher, &DeviceWatcher::arrived, m_session, &DeviceSession::onDeviceArrived);
    connect(m_deviceWatcher, &DeviceWatcher::removed, m_session, &DeviceSession::onDeviceRemoved);
    m_session->setPresentPaths([watcher = m_deviceWatcher] { return watcher->knownPaths(); });
    m_deviceWatcher->start();
    qCDebug(lcShell) << "HID设备注册成功";
    // Without a keyboard the window stays "not connected" until one arrives.
    // The session reports from the event loop only, so nothing it says is
    // lost before connectDevice.
    m_session->start();
}

void MainWindow::connectDevice()
{
    connect(m_session, &DeviceSession::statusChanged, this, &MainWindow::showStatus);
    connect(m_session, &DeviceSession::retryOffered, this, &MainWindow::offerRetry);
    connect(m_retryBtn, &QToolButton::clicked, this, [this] {
        m_retryBtn->hide();
        m_session->retry();
    });
    // Same-node replugs between two lists are found by looking again.
    connect(m_session, &DeviceSession::keyboardLost, m_deviceWatcher, &DeviceWatcher::rescan);
    connect(m_session, &DeviceSession::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_session, &DeviceSession::readingShown, this, &MainWindow::showReading);
    connect(m_session, &DeviceSession::bootModeQuestion, this, &MainWindow::askBootMode);
    connect(m_session, &DeviceSession::firmwareOffered, this, &MainWindow::offerFirmware);
    connect(m_session, &DeviceSession::failureToast, this, &MainWindow::showFailureToast);
    connect(m_session, &DeviceSession::boardIdentified, this, &MainWindow::updateKeyboardLayout);
    connect(m_session, &DeviceSession::keyboardFound, this, [this] { m_fileListWgt->setCurrentRow(-1); });
    connect(m_session, &DeviceSession::keyboardRemoved, this, [this] {
        showNotConnected();
        // The keyboard may have hidden one of them.
        m_winBtn->show();
        m_macBtn->show();
    });
    connect(m_worker, &KeyboardAction::sigKB2SYSModeInfo, this, &MainWindow::onSysModeInfo);
}

// --- what the session says ------------------------------------------------------

void MainWindow::showReading(bool shown)
{
    GetKeyboardDataProgress *popup = GetKeyboardDataProgress::instance();
    if (!shown) {
        popup->stopProgress();
        return;
    }
    popup->startProgress();
    if (!popup->isVisible())
        placeOverWindow(popup);
    popup->show();
}

void MainWindow::askBootMode(const QString &title, const QString &text)
{
    // Only No declines; closing the box counts as yes.
    const bool declined =
        ask(title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::No;
    m_session->answerBootMode(declined);
}

void MainWindow::offerFirmware(DeviceSession::FirmwareOffer offer)
{
    presentSettingWindow(offer == DeviceSession::FirmwareOffer::Bootloader ? IAPFirmwareWindow::FromBootloader
                                                                          : IAPFirmwareWindow::FromNewFirmware);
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

// --- firmware window ------------------------------------------------------------

void MainWindow::presentSettingWindow(int bootFlag)
{
    if (!m_settingWindow) {
        m_settingWindow = std::make_unique<IAPFirmwareWindow>(nullptr, m_session->firmwareVersion(), bootFlag,
                                                              m_worker, m_hub, m_online);
        connect(m_settingWindow.get(), &IAPFirmwareWindow::sigStartUpdate, m_session,
                &DeviceSession::onFirmwareUpdateStarted);
        connect(m_settingWindow.get(), &IAPFirmwareWindow::sigEndUpdate, m_session,
                [this] { m_session->onFirmwareUpdateEnded(m_settingWindow->lastUpdateSucceeded()); });
        connect(m_session, &DeviceSession::boardIdentified, m_settingWindow.get(),
                [this] { m_settingWindow->setFirmwareVersion(m_session->firmwareVersion()); });
    }
    if (!m_settingWindow->isVisible()) {
        m_settingWindow->fitToScreen(availableArea());
        placeOverWindow(m_settingWindow.get());
    }
    m_settingWindow->present(m_session->firmwareVersion(), bootFlag);
}

QRect MainWindow::availableArea() const
{
    const QScreen *shownOn = screen();
    return shownOn ? shownOn->availableGeometry() : frameGeometry();
}

void MainWindow::placeOverWindow(QWidget *popup) const
{
    popup->move(WindowPlacement::centredOver(popup->frameGeometry().size(), frameGeometry(), availableArea()));
}

// --- toasts and questions -------------------------------------------------------

void MainWindow::showFailureToast(const QString &text, bool replace)
{
    if (m_failureToast) {
        if (!replace || m_failureToastText == text)
            return;
        m_failureToast->deleteLater();
    }
    m_failureToast = new ToastTip(ToastType::Error, ToastPosition::Center, text, kDeviceToastMs, m_keyboardWgt);
    m_failureToastText = text;
    m_failureToast->show();
}

void MainWindow::showToastTip(ToastType type, ToastPosition position, const QString &text, int msecs)
{
    (new ToastTip(type, position, text, msecs, m_keyboardWgt))->show();
}

void MainWindow::setMessageBox(MessageBox box) { m_messageBox = std::move(box); }

QMessageBox::StandardButton MainWindow::ask(const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
{
    if (m_messageBox)
        return m_messageBox(this, title, text, buttons, defaultButton);
    return QMessageBox::information(this, title, text, buttons, defaultButton);
}
