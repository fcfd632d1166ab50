#pragma once

#include <QListWidget>

#include <functional>

class FileItemWgt;
class ProfileManager;
class SignalObject;

// The stored profiles, one row each, in the main window's left panel. A
// row's id is the profile manager's id of its profile. The row menu renames,
// exports and deletes through the profile manager; the signals report what
// was done, carrying that id.
class FileListWgt : public QListWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxRows = 99;

    // Asks for the file an export is written to: (parent, caption, start
    // path, filter) -> chosen path, empty when cancelled.
    using SaveFileDialog =
        std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;

    // Null arguments mean the instances.
    explicit FileListWgt(QWidget *parent = nullptr, ProfileManager *profiles = nullptr,
                         SignalObject *hub = nullptr);

    // Appends a row for the held profile stored in "<name>.kb". Nothing is
    // added when the list is full (the user is told), when no held profile
    // uses that file, or when its row exists already (it is selected
    // instead when `select` is set). True when the profile has a row.
    bool addFileItem(const QString &name, bool select);
    // addFileItem for each name, the last one listed selected; those that
    // find the list full are told of in one message.
    void addFileItems(const QStringList &names);

    FileItemWgt *rowWidget(int row) const;
    // Row of the profile with this id, or -1.
    int rowOfId(int id) const;

    void setSaveFileDialog(SaveFileDialog dialog);

signals:
    void sigItemClicked(int id, const QString &name);
    // The profile was renamed to `name`.
    void sigMenuItemRename(int id, const QString &name);
    // Not emitted: the menu has no copy entry.
    void sigMenuItemCopy(int id);
    // The profile was exported.
    void sigMenuItemShare(int id);
    // The row was removed and the profile deleted.
    void sigMenuItemDelete(int id);

public slots:
    void showItemMenu();

private:
    // The row of addFileItem, the list not full.
    bool listFile(const QString &name, bool select);
    void renameProfile(FileItemWgt *row, const QString &name);
    void exportProfile(FileItemWgt *row);
    void deleteProfile(FileItemWgt *row);
    void tellUser(const QString &text);

    ProfileManager *m_profiles;
    SignalObject *m_hub;
    SaveFileDialog m_saveFileDialog;
};
