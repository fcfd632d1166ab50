// The page container with its page shells and the profile list, in Chinese
// and in English.

#include "Gallery.h"

#include "FileItemWgt.h"
#include "FileListWgt.h"
#include "KeyConfigWgt.h"
#include "KeyType.h"
#include "ProfileFile.h"
#include "ProfileManager.h"
#include "SignalObject.h"

#include <QDir>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Plays the bindings as if the keyboard had reported them. A signal without a receiver is lost, so
// the container must already be listening on the hub when this runs.
void bindSomeKeys(SignalObject *hub)
{
    KeyInfo dks(35); // W
    dks.dksInfo.bindKey = {51, 53, -1, -1};
    KeyInfo mt(51); // A
    // L-Shift while held, A when clicked.
    mt.mtInfo.pressType = 63;
    mt.mtInfo.clickType = 51;
    KeyInfo socd(52); // S
    socd.socdInfo = {52, 53};
    KeyInfo macro(0); // Esc
    macro.macroInfo.macroName = QStringLiteral("20240101120000");
    // Noted as the user's own text, as it reads the same in both languages.
    gallery::userTyped(macro.macroInfo.macroName);
    emit hub->sigDeviceAdvanceBind(dks, BindDKS);
    emit hub->sigDeviceAdvanceBind(mt, BindMT);
    emit hub->sigDeviceAdvanceBind(socd, BindSOCD);
    emit hub->sigDeviceAdvanceBind(macro, BindMACRO);
}

// For each name the file is written first, so that it exists when the manager imports it. The
// manager takes the name with ".kb", the list row without it.
void listProfiles(ProfileManager *profiles, FileListWgt *list)
{
    // The last one longer than a row.
    const QStringList names{QStringLiteral("默认配置"), QStringLiteral("FPS 游戏"), QStringLiteral("Office"),
                            QStringLiteral("夜间模式"), QStringLiteral("Tournament settings 2024")};
    QDir().mkpath(ProfileManager::profileFolder());
    for (const QString &name : names) {
        QString error;
        ProfileFile::write(ProfileManager::profileFolder() + name + QStringLiteral(".kb"),
                           ProfileManager::CreateDefaultProfile(), error);
        profiles->ImportProfile(name + QStringLiteral(".kb"));
        gallery::userTyped(name);
        list->addFileItem(name, false);
    }
}

} // namespace

// The hub and the manager are declared before the widgets that hold pointers to them, so they are
// destroyed after those widgets. Keep that order when adding locals.
void galleryShell()
{
    using gallery::save;
    SignalObject hub;
    ProfileManager profiles;
    KeyConfigWgt container(nullptr, nullptr, &profiles, &hub);
    container.setFixedSize(1150, 450);
    bindSomeKeys(&hub);

    QWidget listPanel;
    listPanel.setObjectName(QStringLiteral("listPanel"));
    listPanel.setStyleSheet(QStringLiteral("QWidget#listPanel{background:rgb(245, 247, 250);}"));
    auto *layout = new QVBoxLayout(&listPanel);
    auto *list = new FileListWgt(nullptr, &profiles, &hub);
    layout->addWidget(list);
    listPanel.setFixedSize(185, 260);
    listProfiles(&profiles, list);

    // The pages are switched by the hub's signal alone, with no main window present.
    for (int page = 0; page < 4; ++page) {
        emit hub.sigChangePage(page);
        save(&container, QStringLiteral("keyconfig_page%1").arg(page));
    }
    list->setCurrentRow(1);
    save(&listPanel, QStringLiteral("profilelist"));

    // A row being renamed, and the row menu.
    FileItemWgt *row = list->rowWidget(2);
    row->beginRename();
    row->setFocus();
    row->selectAll();
    save(&listPanel, QStringLiteral("profilelist_rename"));
    row->setReadOnly(true);
    row->deselect();
    row->clearFocus();
    // A menu put together here, not the one the list opens, so a changed entry there must be
    // repeated here. The texts are looked up in FileListWgt's context to get its translations.
    QMenu menu;
    menu.setFixedWidth(100);
    menu.addAction(FileListWgt::tr("重命名"));
    menu.addAction(FileListWgt::tr("导出"));
    menu.addAction(FileListWgt::tr("删除"));
    // Draws the second entry highlighted, as if the pointer were on it.
    menu.setActiveAction(menu.actions().at(1));
    save(&menu, QStringLiteral("profilelist_menu"));
    // save() leaves the menu open, so it is closed here.
    menu.hide();
}

static const gallery::Scene s_shellScene("shell", galleryShell);
