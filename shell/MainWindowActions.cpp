// The main window's own controls and the hub signals it serves: the profile
// column (apply, save, import and what the profile menu did), the Win and Mac
// buttons, the Fn layers and their bar, the settings button and the factory
// reset confirmed there.

#include "MainWindow.h"
#include "FileListWgt.h"
#include "GlobalState.h"
#include "IAPFirmwareWindow.h"
#include "KeyConfigWgt.h"
#include "KeyboardAction.h"
#include "PlainFileName.h"
#include "ProfileFile.h"
#include "ProfileManager.h"
#include "SendDataProgress.h"
#include "ShellLog.h"
#include "SignalObject.h"
#include "WindowPlacement.h"
#include "inputWindow.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QStackedWidget>
#include <QToolButton>

namespace {

constexpr int kActionToastMs = 3000;

QIcon modeIcon(const char *name) { return QIcon(QStringLiteral(":/Resource/Icon/%1.png").arg(name)); }

} // namespace

void MainWindow::initActions()
{
    connect(m_fileListWgt, &FileListWgt::sigItemClicked, this, &MainWindow::applyProfile);
    // The list renamed, exported or deleted through the profile manager
    // already; these only tell the log.
    connect(m_fileListWgt, &FileListWgt::sigMenuItemRename, this, [](int id, const QString &name) {
        qCDebug(lcShell) << "profile" << id << "renamed to" << name;
    });
    connect(m_fileListWgt, &FileListWgt::sigMenuItemCopy, this,
            [this](int id) { m_profiles->CopyProfile(id); });
    connect(m_fileListWgt, &FileListWgt::sigMenuItemShare, this,
            [](int id) { qCDebug(lcShell) << "profile" << id << "exported"; });
    connect(m_fileListWgt, &FileListWgt::sigMenuItemDelete, this,
            [](int id) { qCDebug(lcShell) << "profile" << id << "deleted"; });
    connect(m_saveBtn, &QToolButton::clicked, this, &MainWindow::saveProfile);
    connect(m_importBtn, &QToolButton::clicked, this, &MainWindow::importProfile);
    connect(m_hub, &SignalObject::sigBoardReset, this, &MainWindow::factoryReset);
    connect(m_settingBtn, &QToolButton::clicked, this, &MainWindow::openSettingWindow);
    connect(m_hub, &SignalObject::sigShowToastTip, this, &MainWindow::showToastTip);
    connect(m_hub, &SignalObject::sigKeyConfigPage, this, &MainWindow::onKeyConfigPage);
    connect(m_winBtn, &QToolButton::toggled, this, &MainWindow::switchToWin);
    connect(m_macBtn, &QToolButton::toggled, this, &MainWindow::switchToMac);
    connect(m_fnBtnGroup, &QButtonGroup::idClicked, this, &MainWindow::selectFnLayer);
    m_profiles->setProgress(SendDataProgress::instance());
    m_profiles->setDeviceModel(m_worker->model());
}

void MainWindow::setOpenFileDialog(OpenFileDialog dialog) { m_openFileDialog = std::move(dialog); }

void MainWindow::setNameDialog(NameDialog dialog) { m_nameDialog = std::move(dialog); }

// --- applying a profile -------------------------------------------------------------

bool MainWindow::refuseWhileInitializing()
{
    if (!m_worker->isInitializing())
        return false;
    ask(tr("提示"), tr("正在初始化设备配置中，请稍后在操作..."), QMessageBox::Ok, QMessageBox::Ok);
    return true;
}

void MainWindow::applyProfile(int id, const QString &)
{
    if (refuseWhileInitializing()) {
        m_fileListWgt->setCurrentRow(-1);
        return;
    }
    // Nothing would reach the keyboard: the profile is not made current, so
    // the screen keeps showing what the keyboard holds.
    if (!m_session->keyboardReady()) {
        ask(tr("提示"), tr("键盘未连接，无法应用配置。"), QMessageBox::Ok, QMessageBox::Ok);
        m_fileListWgt->setCurrentRow(-1);
        return;
    }
    if (ask(tr("应用配置"), tr("是否应用该配置到键盘？"), QMessageBox::Yes | QMessageBox::No,
            QMessageBox::Yes)
        == QMessageBox::No)
        return;
    qCDebug(lcShell) << "点击配置列表的第" << id << "个配置";
    showSendProgress();
    emit changeProfile(id);
}

void MainWindow::showSendProgress()
{
    SendDataProgress *popup = SendDataProgress::instance();
    popup->setParent(this);
    popup->move(WindowPlacement::centredOver(popup->size(), rect(), rect()));
    popup->show();
    popup->raise();
    popup->setText(tr("开始下发配置，请稍等..."));
    popup->setValue(0);
}

void MainWindow::changeProfileSlot(int id) { m_profiles->SelectCurrentProfile(id); }

// --- saving and importing -----------------------------------------------------------

QString MainWindow::askProfileName()
{
    if (m_nameDialog)
        return m_nameDialog(this);
    QString name;
    inputWindow dialog(&name, this);
    dialog.exec();
    return name;
}

void MainWindow::saveProfile()
{
    if (refuseWhileInitializing())
        return;
    const QString name = askProfileName();
    if (name.isEmpty())
        return;
    const QString fileName = name + ProfileFile::extension();
    if (!PlainFileName::isValid(fileName)) {
        showToastTip(ToastType::Warning, ToastPosition::Center,
                     tr("配置名称无效：名称不能为空，不能以点开头，也不能含有 / \\ : * ? \" < > | 等字符"),
                     kActionToastMs);
        return;
    }
    // The manager's id of the stored profile, never a list position; a file
    // of that name that is not listed (damaged) is not overwritten unasked.
    const int existing = m_profiles->ProfileIdForFile(fileName);
    const bool exists = existing != 0 || QFileInfo::exists(ProfileManager::profileFolder() + fileName);
    if (exists
        && ask(tr("覆盖已有配置"), tr("配置") + name + tr("已存在，是否覆盖该配置？"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               == QMessageBox::No)
        return;
    if (!m_profiles->SaveCurrentProfileAs(fileName)) {
        showToastTip(ToastType::Error, ToastPosition::Center,
                     m_profiles->currentProfile().isEmpty() ? tr("当前没有可保存的配置。")
                                                            : tr("配置保存失败。"),
                     kActionToastMs);
        return;
    }
    if (existing) {
        m_profiles->LoadProfileInto(existing, fileName);
        return;
    }
    if (!m_profiles->ImportProfile(fileName))
        return;
    m_profileNames.append(name);
    m_fileListWgt->addFileItem(name, true);
}

QString MainWindow::askProfileFile()
{
    const QString caption = tr("选择键盘配置文件");
    const QString filter = QStringLiteral("config files(*.kb)");
    if (m_openFileDialog)
        return m_openFileDialog(nullptr, caption, QString(), filter);
    return QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
}

void MainWindow::importProfile()
{
    const QString path = askProfileFile();
    if (path.isEmpty())
        return;
    const QFileInfo source(path);
    if (!source.fileName().endsWith(ProfileFile::extension())) {
        // It would not be listed at the next start.
        qCWarning(lcShell) << "not a profile file:" << path;
        showToastTip(ToastType::Warning, ToastPosition::Center, tr("请选择扩展名为 .kb 的配置文件。"),
                     kActionToastMs);
        return;
    }
    int id = 0;
    ProfileManager::ImportResult result = m_profiles->ImportProfileFrom(path, false, &id);
    if (result == ProfileManager::ImportResult::NameTaken) {
        const QString name = source.completeBaseName();
        if (ask(tr("覆盖已有配置"), tr("配置") + name + tr("已存在，是否覆盖该配置？"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::No)
            return;
        result = m_profiles->ImportProfileFrom(path, true, &id);
    }
    if (result == ProfileManager::ImportResult::Refused) {
        showToastTip(ToastType::Error, ToastPosition::Center, tr("无法导入该配置文件。"), kActionToastMs);
        return;
    }
    // A new row, or the profile's row selected.
    m_fileListWgt->addFileItem(source.fileName().chopped(ProfileFile::extension().size()), true);
}

// --- Win and Mac --------------------------------------------------------------------

void MainWindow::switchToWin(bool checked) { switchSystemMode(checked, true); }

void MainWindow::switchToMac(bool checked) { switchSystemMode(checked, false); }

void MainWindow::showSystemMode(bool win)
{
    m_winBtn->setIcon(modeIcon(win ? "windows_white" : "windows_black"));
    m_macBtn->setIcon(modeIcon(win ? "apple_black" : "apple_white"));
}

void MainWindow::switchSystemMode(bool checked, bool win)
{
    if (!checked)
        return;
    showSystemMode(win);
    if (!m_modeFromDevice) {
        const QString text = win ? tr("是否从Mac模式切换到Win模式？") : tr("是否从Win模式切换到Mac模式？");
        if (ask(tr("切换模式"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::No) {
            // Back to the mode chosen before, without asking again.
            showSystemMode(!win);
            m_modeFromDevice = true;
            (win ? m_macBtn : m_winBtn)->setChecked(true);
            m_modeFromDevice = false;
            return;
        }
        if (win)
            m_worker->switchWinMode();
        else
            m_worker->switchMacMode();
        // The keyboard's layers differ between the modes.
        m_worker->startLayerSweep();
    }
    m_fnBtns.first()->setChecked(true);
    selectFnLayer(0);
}

// --- Fn layers and pages --------------------------------------------------------------

void MainWindow::selectFnLayer(int layer)
{
    qCDebug(lcShell) << "切换当前层级" << layer;
    m_keyboardStack->setCurrentIndex(layer);
    g_currentLayer = layer;
    if (layer == 1 || layer == 3)
        emit m_hub->sigShowFnKeyColor();
}

void MainWindow::onKeyConfigPage(int page)
{
    if (page == LightingPageId || page == PerformancePageId
        || page == AdvancedKeyPageId) {
        m_fnWidget->hide();
        selectFnLayer(0);
        m_fnBtns.first()->setChecked(true);
        return;
    }
    m_fnWidget->show();
}

// --- settings and factory reset -------------------------------------------------------

void MainWindow::openSettingWindow()
{
    if (refuseWhileInitializing())
        return;
    if (getAdjustingState()) {
        emit m_hub->sigStopKeyTest();
        emit m_hub->sigStopAdjusting();
    }
    presentSettingWindow(IAPFirmwareWindow::FromSettings);
}

void MainWindow::factoryReset()
{
    qCDebug(lcShell) << "factory reset";
    // The keyboard will no longer hold the profile: what follows (the reset
    // layer, the read-out) must not go into its file on closing.
    m_fileListWgt->setCurrentRow(-1);
    m_profiles->SelectCurrentProfile(0);
    m_keyConfigWgt->resetCustomKeyPage();
    m_keyConfigWgt->clearAdvancedKeys();
    m_worker->resetBoard();
    // Queued after the reset, so read once the keyboard has answered it:
    // the screen shows what the keyboard now holds, every layer included.
    m_session->readOutAgain();
}
