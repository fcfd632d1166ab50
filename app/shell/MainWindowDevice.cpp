// The main window's side of the device link: the watcher that stands in for
// the system's device notifications, the worker's reports and the first
// connect.

#include "MainWindow.h"
#include "MainWindowLog.h"

#include "DeviceWatcher.h"
#include "KB2Records.h"
#include "KeyboardAction.h"

void MainWindow::registerHidDevice()
{
    m_deviceWatcher = new DeviceWatcher(this, m_worker);
    connect(m_deviceWatcher, &DeviceWatcher::arrived, this, &MainWindow::onDeviceArrived);
    connect(m_deviceWatcher, &DeviceWatcher::removed, this, &MainWindow::onDeviceRemoved);
    m_deviceWatcher->start();
    qCDebug(lcMainWindow) << "HID设备注册成功";

    // Queued explicitly: even a reply emitted while the constructor runs is
    // handled from the event loop.
    connect(m_worker, &KeyboardAction::sigKB2DeviceInfo, this, &MainWindow::onDeviceInfo,
            Qt::QueuedConnection);
    connect(m_worker, &KeyboardAction::sigKB2KeyboardName, this, &MainWindow::onKeyboardName);
    connect(m_worker, &KeyboardAction::sigKB2InitDevice, this, &MainWindow::onInitDevice);
    connect(m_worker, &KeyboardAction::sigKB2SYSModeInfo, this, &MainWindow::onSysModeInfo);
    connect(m_worker, &KeyboardAction::sigDeviceConnected, this, [](int result) {
        qCDebug(lcMainWindow) << "first connect:"
                              << (result == 0    ? "connected"
                                  : result == -1 ? "no keyboard answered"
                                                 : "open failed");
    });

    // Without a keyboard the window stays "not connected" until one arrives.
    m_worker->connectDeviceAsync();
}

void MainWindow::onDeviceInfo(const QVariant &varData)
{
    qCInfo(lcMainWindow) << "keyboard answered:" << boardInfoTexts(varData.value<STU_BoardInfo2>());
}

void MainWindow::onKeyboardName(const QString &name) { showStatus(name); }

void MainWindow::onInitDevice(bool failed) { qCDebug(lcMainWindow) << "read-out ended; failed:" << failed; }

void MainWindow::onSysModeInfo(int mode) { qCDebug(lcMainWindow) << "system mode report:" << mode; }

void MainWindow::onDeviceArrived(const QString &path)
{
    qCDebug(lcMainWindow) << "interface arrived:" << path;
}

void MainWindow::onDeviceRemoved(const QString &path)
{
    qCDebug(lcMainWindow) << "interface removed:" << path;
}
