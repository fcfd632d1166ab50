/*
 * Shows the held profiles as rows of a list and carries out what a row's menu asks for.
 * addFileItem() and addFileItems() guard the row limit, then listFile() looks up the manager's id
 * and builds the row. A menu click reaches showItemMenu(), which hands the row to the rename,
 * export or delete path. Each path goes through the profile manager and finds its profile by that
 * id, not by row number. Failures reach the user as toasts sent through the hub.
 */
#include "FileListWgt.h"

#include "FileItemWgt.h"
#include "ProfileFile.h"
#include "ProfileManager.h"
#include "ShellLog.h"
#include "SignalObject.h"

#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

namespace {

constexpr int kToastMs = 3000;

} // namespace

FileListWgt::FileListWgt(QWidget *parent, ProfileManager *profiles, SignalObject *hub)
    : QListWidget(parent)
    , m_profiles(profiles ? profiles : ProfileManager::instance())
    , m_hub(hub ? hub : SignalObject::instance())
    , m_saveFileDialog(
          [](QWidget *owner, const QString &caption, const QString &start, const QString &filter) {
              return QFileDialog::getSaveFileName(owner, caption, start, filter);
          })
{
    setObjectName(QStringLiteral("ListWidget"));
    setFixedWidth(155);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFocusPolicy(Qt::NoFocus);
    setContentsMargins(6, 6, 6, 6);
}

void FileListWgt::setSaveFileDialog(SaveFileDialog dialog) { m_saveFileDialog = std::move(dialog); }

FileItemWgt *FileListWgt::rowWidget(int row) const
{
    // rowOfId() dereferences this result for each row, so no item may stay in the list without its
    // row widget; listFile() sets one right after addItem().
    return qobject_cast<FileItemWgt *>(itemWidget(item(row)));
}

int FileListWgt::rowOfId(int id) const
{
    for (int row = 0; row < count(); ++row) {
        if (rowWidget(row)->id() == id)
            return row;
    }
    return -1;
}

bool FileListWgt::addFileItem(const QString &name, bool select)
{
    // With 98 rows one more still fits; with 99 the profile stays off the list and the user is
    // told.
    if (count() >= kMaxRows) {
        qCWarning(lcShell) << "profile list full; not listed:" << name;
        tellUser(tr("配置列表已满（最多99个），该配置已保存，但未显示在列表中"));
        return false;
    }
    return listFile(name, select);
}

void FileListWgt::addFileItems(const QStringList &names)
{
    // With 97 rows and five new held names, two are listed, three are counted here, and one
    // message covers them instead of three toasts.
    int unlisted = 0;
    for (const QString &name : names) {
        if (count() >= kMaxRows)
            ++unlisted;
        else
            listFile(name, true);
    }
    if (unlisted == 0)
        return;
    qCWarning(lcShell) << "profile list full;" << unlisted << "profiles not listed";
    tellUser(tr("配置列表已满（最多99个），其余配置未显示在列表中"));
}

bool FileListWgt::listFile(const QString &name, bool select)
{
    // The manager's id, never a list position: ids are not reused after a
    // deletion, so positions and ids part ways.
    const int id = m_profiles->ProfileIdForFile(name + ProfileFile::extension());
    // Id 0 is the manager's answer for a file that no held profile uses.
    if (id == 0) {
        qCWarning(lcShell) << "no held profile for" << name + ProfileFile::extension() << "; not listed";
        return false;
    }
    if (const int existing = rowOfId(id); existing >= 0) {
        // One row per profile: a second row would delete the file the
        // first one still shows.
        if (select)
            setCurrentRow(existing);
        return true;
    }

    auto *row = new FileItemWgt;
    row->setObjectName(QStringLiteral("FileItemWgt"));
    row->setText(name);
    row->setId(id);
    connect(row, &FileItemWgt::sigMenuClicked, this, &FileListWgt::showItemMenu);
    connect(row, &FileItemWgt::sigItemClicked, this, &FileListWgt::sigItemClicked);
    // The id in the signal is ignored because renameProfile() reads it from the row. The row is
    // also the sender, so the captured pointer cannot outlast the connection.
    connect(row, &FileItemWgt::sigItemRename, this,
            [this, row](int, const QString &text) { renameProfile(row, text); });

    auto *listItem = new QListWidgetItem;
    addItem(listItem);
    // The item must already belong to the list here; from this call on the list owns the row
    // widget.
    setItemWidget(listItem, row);
    if (select)
        setCurrentItem(listItem);
    return true;
}

void FileListWgt::showItemMenu()
{
    // sender() is set only while a signal is being delivered, so a direct call returns at once.
    // exec() below runs a nested event loop in which the row can be destroyed; the QPointer then
    // turns null.
    QPointer<FileItemWgt> row = qobject_cast<FileItemWgt *>(sender());
    if (!row)
        return;
    auto *menu = new QMenu(this);
    menu->setFixedWidth(100);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QAction *rename = menu->addAction(tr("重命名"));
    const QAction *share = menu->addAction(tr("导出"));
    const QAction *remove = menu->addAction(tr("删除"));
    // Stays null when the menu is dismissed. It is only compared with the three actions, never
    // dereferenced, as the menu that owns them deletes itself on closing.
    const QAction *chosen = nullptr;
    connect(menu, &QMenu::triggered, this, [&chosen](QAction *action) { chosen = action; });
    menu->exec(QCursor::pos());
    // Acted on once the menu has closed, so that its focus changes do not
    // end a rename that has just begun.
    if (!row || !chosen)
        return;
    if (chosen == rename) {
        row->beginRename();
        row->setFocus();
    } else if (chosen == share) {
        exportProfile(row);
    } else if (chosen == remove) {
        deleteProfile(row);
    }
}

void FileListWgt::renameProfile(FileItemWgt *row, const QString &name)
{
    const int id = row->id();
    const ProfileManager::RenameResult result = m_profiles->RenameProfile(id, name);
    if (result == ProfileManager::RenameResult::Renamed) {
        emit sigMenuItemRename(id, name);
        return;
    }
    // The row shows the name of the file that holds the profile now: the
    // old one, unless the file was moved before a later write failed.
    const QString held = QFileInfo(m_profiles->profilePath(id)).completeBaseName();
    // completeBaseName() drops only the last suffix, so "my.game.kb" gives "my.game". An empty
    // result means the manager has no path for the id, and the text from before the edit comes
    // back.
    row->setText(held.isEmpty() ? row->nameBeforeRename() : held);
    switch (result) {
    case ProfileManager::RenameResult::InvalidName:
        tellUser(tr("配置名称无效：名称不能为空，不能以点开头，也不能含有 / \\ : * ? \" < > | 等字符"));
        break;
    case ProfileManager::RenameResult::NameTaken: tellUser(tr("已有同名的配置，请换一个名称")); break;
    case ProfileManager::RenameResult::NoProfile: tellUser(tr("该配置已不存在")); break;
    case ProfileManager::RenameResult::WriteFailed: tellUser(tr("配置文件写入失败")); break;
    case ProfileManager::RenameResult::Renamed: break;
    }
}

void FileListWgt::exportProfile(FileItemWgt *row)
{
    const int id = row->id();
    const QString path = m_saveFileDialog(this, tr("选择要保存的文件"), m_profiles->ExportProposal(id),
                                          QStringLiteral("config files(*.kb)"));
    // An empty path is a cancelled dialog, which is no failure and stays silent.
    if (path.isEmpty())
        return;
    if (!m_profiles->ShareProfile(id, path)) {
        tellUser(tr("配置导出失败"));
        return;
    }
    emit sigMenuItemShare(id);
}

void FileListWgt::deleteProfile(FileItemWgt *row)
{
    // Copied first, because the row widget is given up below while the id is still needed for the
    // manager and the signal.
    const int id = row->id();
    const int index = rowOfId(id);
    if (index < 0)
        return;
    // Detaching the row widget deletes it later, once its menu has closed.
    removeItemWidget(item(index));
    // takeItem() hands ownership of the item to the caller, hence the delete.
    delete takeItem(index);
    if (!m_profiles->DeleteProfile(id))
        tellUser(tr("配置文件无法删除"));
    emit sigMenuItemDelete(id);
}

void FileListWgt::tellUser(const QString &text)
{
    emit m_hub->sigShowToastTip(ToastType::Warning, ToastPosition::Center, text, kToastMs);
}
