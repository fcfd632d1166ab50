/*
 * Drives a file list widget together with a profile manager and .kb files in a temporary folder,
 * and checks that row ids, names and files on disk stay in step. init() moves the process into a
 * fresh folder and builds the hub, the manager and the list; cleanup() takes them down in reverse.
 * The cases fill the list through saveAndList(), which goes from file to manager to row, because a
 * row needs a profile the manager holds. They then act by mouse, keys or row menu and look at the
 * signals, the toasts on the hub and the folder's content.
 */
#include "FileItemWgt.h"
#include "FileListWgt.h"
#include "ProfileFile.h"
#include "ProfileManager.h"
#include "ResetEachCase.h"
#include "RowMenu.h"
#include "SignalObject.h"
#include "TestWaits.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// One nested value is enough to tell profiles apart: a mode of 7 or 3 read back later shows which
// profile arrived there.
QJsonObject profileWithMode(int mode) { return {{"KeyboardRGB", QJsonObject{{"rgb-mode", mode}}}}; }

// An unreadable file gives the same empty array as an empty one, so a comparison by bytes needs
// the folder listing beside it to show that the file exists.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_FileListWgt : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowIdsComeFromTheManager();
    void clicksCarryTheRowsId();
    void refusedRenameRestoresTheName_data();
    void refusedRenameRestoresTheName();
    void renameFromMenuEndsOnFocusLoss();
    void fullListTellsTheUser();
    void exportGoesThroughTheDialog();
    void unknownOrListedFilesAddNoRow();

private:
    // Stores the profile as "<name>.kb", has the manager hold it and lists it.
    int saveAndList(const QString &name, int mode = 1);
    // Ids in row order, so that one comparison covers both the content and the order of the list.
    QList<int> rowIds() const;
    QStringList rowNames() const;
    QStringList folderFiles() const { return QDir(ProfileManager::profileFolder()).entryList(QDir::Files); }

    // The list gets plain pointers to the manager and the hub, so it is declared after both;
    // members are destroyed in reverse order even if cleanup() did not run.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCurrent;
    std::unique_ptr<SignalObject> m_hub;
    std::unique_ptr<ProfileManager> m_profiles;
    std::unique_ptr<FileListWgt> m_list;
};

void tst_FileListWgt::init()
{
    m_oldCurrent = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The folder made next is given as a relative path, so the change of directory has to come
    // first.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QVERIFY(QDir().mkdir("LocalProfile"));
    m_hub = std::make_unique<SignalObject>();
    m_profiles = std::make_unique<ProfileManager>();
    m_list = std::make_unique<FileListWgt>(nullptr, m_profiles.get(), m_hub.get());
    m_list->resize(155, 400);
    m_list->show();
}

void tst_FileListWgt::cleanup()
{
    // The list goes before the manager and the hub whose pointers it was given.
    m_list.reset();
    m_profiles.reset();
    m_hub.reset();
    // The process leaves the temporary folder before that folder is removed; otherwise its current
    // directory would no longer exist.
    QDir::setCurrent(m_oldCurrent);
    m_dir.reset();
}

// Returns the id the manager gave, or 0 when the write, the import or the listing fails. The
// manager's ids start at 1 here, so 0 cannot be taken for a profile.
int tst_FileListWgt::saveAndList(const QString &name, int mode)
{
    QString error;
    if (!ProfileFile::write(ProfileManager::profileFolder() + name + ".kb", profileWithMode(mode), error))
        return 0;
    int id = 0;
    // The import comes first: addFileItem() refuses a name the manager does not hold, and the
    // short-circuit leaves the list alone when the import fails.
    if (!m_profiles->ImportProfile(name + ".kb", &id) || !m_list->addFileItem(name, true))
        return 0;
    return id;
}

QList<int> tst_FileListWgt::rowIds() const
{
    QList<int> ids;
    for (int row = 0; row < m_list->count(); ++row)
        ids << m_list->rowWidget(row)->id();
    return ids;
}

QStringList tst_FileListWgt::rowNames() const
{
    QStringList names;
    for (int row = 0; row < m_list->count(); ++row)
        names << m_list->rowWidget(row)->text();
    return names;
}

// Walks one list through add, copy, delete, add and rename. The ids run 1, 2, 3 for the rows, 4
// for the copy, 5 for "d" and 6 for "e", so id and row position drift apart and a mix-up of the
// two shows.
void tst_FileListWgt::rowIdsComeFromTheManager()
{
    QSignalSpy deleted(m_list.get(), &FileListWgt::sigMenuItemDelete);
    QSignalSpy renamed(m_list.get(), &FileListWgt::sigMenuItemRename);
    QCOMPARE(saveAndList("a"), 1);
    QCOMPARE(saveAndList("b"), 2);
    QCOMPARE(saveAndList("c"), 3);
    QCOMPARE(m_list->currentRow(), 2);

    // A copy takes the next id without a row; counting rows would now hand
    // that id to the next profile listed.
    QCOMPARE(m_profiles->CopyProfile(2), 4);
    QCOMPARE(saveAndList("d"), 5);
    QCOMPARE(rowIds(), (QList<int>{1, 2, 3, 5}));

    // A QPointer becomes null when its widget is destroyed, so the check further down can ask
    // about the row without touching freed memory.
    QPointer<FileItemWgt> rowB = m_list->rowWidget(1);
    QVERIFY(chooseFromMenu(rowB, "删除"));
    QCOMPARE(rowIds(), (QList<int>{1, 3, 5}));
    QCOMPARE(rowNames(), (QStringList{"a", "c", "d"}));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.at(0).at(0).toInt(), 2);
    QVERIFY(m_profiles->profile(2).isEmpty());
    // Profile 4, the copy, is held by the manager but has no file, so only three names are left.
    QCOMPARE(folderFiles(), (QStringList{"a.kb", "c.kb", "d.kb"}));
    // The row is deleted later, not at once. Such deletions wait for the event loop, so they are
    // delivered here by hand before the pointer is looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(rowB.isNull());

    // A delete followed by an add: a new id, never a listed or held one.
    QCOMPARE(saveAndList("e"), 6);
    QCOMPARE(rowIds(), (QList<int>{1, 3, 5, 6}));

    FileItemWgt *rowC = m_list->rowWidget(1);
    // A double click opens the name for editing and Return commits it; the read-only flag is what
    // tells the two states apart.
    QTest::mouseDClick(rowC, Qt::LeftButton);
    QVERIFY(!rowC->isReadOnly());
    rowC->setText("c2");
    QTest::keyClick(rowC, Qt::Key_Return);
    QVERIFY(rowC->isReadOnly());
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.at(0), (QVariantList{3, "c2"}));
    // A rename keeps both the id and the place in the list.
    QCOMPARE(rowIds(), (QList<int>{1, 3, 5, 6}));
    QCOMPARE(rowNames(), (QStringList{"a", "c2", "d", "e"}));
    QCOMPARE(m_profiles->ProfileIdForFile("c2.kb"), 3);
    QCOMPARE(folderFiles(), (QStringList{"a.kb", "c2.kb", "d.kb", "e.kb"}));
    // Every remaining row still names the profile the manager holds under its id.
    for (int row = 0; row < m_list->count(); ++row) {
        FileItemWgt *item = m_list->rowWidget(row);
        QCOMPARE(m_profiles->ProfileIdForFile(item->text() + ".kb"), item->id());
    }
}

void tst_FileListWgt::clicksCarryTheRowsId()
{
    saveAndList("a");
    saveAndList("b");
    // Deleting in the manager alone leaves the row of "a" in the list, so "c" stands at index 2
    // and carries id 3.
    m_profiles->DeleteProfile(1);
    saveAndList("c");
    QSignalSpy clicked(m_list.get(), &FileListWgt::sigItemClicked);
    FileItemWgt *rowC = m_list->rowWidget(2);
    // A right click opens the row's text menu; only the left one applies.
    QTest::mouseClick(rowC, Qt::RightButton);
    QTest::mouseClick(rowC, Qt::LeftButton);
    // wait() succeeds only on a signal that arrives while it waits, so the click has to be
    // reported from the event loop and not from within mouseClick().
    QVERIFY(clicked.wait(kWaitMs));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0), (QVariantList{3, "c"}));
}

void tst_FileListWgt::refusedRenameRestoresTheName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("taken by another profile") << "b";
    // Joined to the profile folder, this name would point to a file one level up, which is why the
    // case also lists the parent folder.
    QTest::newRow("a path") << "../a";
    QTest::newRow("empty") << "";
    QTest::newRow("leading dot") << ".hidden";
    QTest::newRow("reserved character") << "a:b";
}

void tst_FileListWgt::refusedRenameRestoresTheName()
{
    QFETCH(QString, typed);
    saveAndList("a", 1);
    saveAndList("b", 2);
    const QString folder = ProfileManager::profileFolder();
    // The two profiles hold different modes, 1 and 2, so one overwriting the other would change
    // these bytes.
    const QByteArray a = bytesOf(folder + "a.kb");
    const QByteArray b = bytesOf(folder + "b.kb");
    QSignalSpy toasts(m_hub.get(), &SignalObject::sigShowToastTip);
    QSignalSpy renamed(m_list.get(), &FileListWgt::sigMenuItemRename);

    FileItemWgt *row = m_list->rowWidget(0);
    QTest::mouseDClick(row, Qt::LeftButton);
    row->setText(typed);
    QTest::keyClick(row, Qt::Key_Return);

    QCOMPARE(row->text(), QStringLiteral("a"));
    QVERIFY(row->isReadOnly());
    QCOMPARE(renamed.count(), 0);
    QCOMPARE(toasts.count(), 1);
    // The toast's first argument is its type and the third its text.
    QCOMPARE(toasts.at(0).at(0).value<ToastType>(), ToastType::Warning);
    QVERIFY(!toasts.at(0).at(2).toString().isEmpty());
    QCOMPARE(folderFiles(), (QStringList{"a.kb", "b.kb"}));
    QCOMPARE(bytesOf(folder + "a.kb"), a);
    QCOMPARE(bytesOf(folder + "b.kb"), b);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    QCOMPARE(m_profiles->ProfileIdForFile("a.kb"), 1);
}

void tst_FileListWgt::renameFromMenuEndsOnFocusLoss()
{
    saveAndList("a");
    QSignalSpy renamed(m_list.get(), &FileListWgt::sigMenuItemRename);
    FileItemWgt *row = m_list->rowWidget(0);
    QVERIFY(chooseFromMenu(row, "重命名"));
    QVERIFY(!row->isReadOnly());
    row->setText("home");
    // The event is sent straight to the row, so the case does not depend on which window has the
    // focus. It is sent twice: the second one finds the edit finished and must not rename again.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(row, &out);
    QApplication::sendEvent(row, &out);
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.at(0), (QVariantList{1, "home"}));
    QCOMPARE(folderFiles(), QStringList{"home.kb"});
}

void tst_FileListWgt::fullListTellsTheUser()
{
    QSignalSpy toasts(m_hub.get(), &SignalObject::sigShowToastTip);
    // The manager is new in this case, so its ids match the loop counter from 1 up.
    for (int i = 1; i <= FileListWgt::kMaxRows; ++i)
        QCOMPARE(saveAndList(QString::number(i)), i);
    QCOMPARE(m_list->count(), FileListWgt::kMaxRows);
    QCOMPARE(toasts.count(), 0);

    QString error;
    QVERIFY(ProfileFile::write(ProfileManager::profileFolder() + "extra.kb", profileWithMode(3), error));
    int id = 0;
    // The import succeeds with a full list: the limit belongs to the list, not to the manager.
    QVERIFY(m_profiles->ImportProfile("extra.kb", &id));
    QVERIFY(!m_list->addFileItem("extra", true));
    QCOMPARE(m_list->count(), FileListWgt::kMaxRows);
    QCOMPARE(m_list->currentRow(), FileListWgt::kMaxRows - 1);
    QCOMPARE(toasts.count(), 1);
    QVERIFY(toasts.at(0).at(2).toString().contains("99"));
    // Held, though not listed.
    QCOMPARE(m_profiles->profile(id).value("KeyboardRGB").toObject().value("rgb-mode").toInt(), 3);
}

void tst_FileListWgt::exportGoesThroughTheDialog()
{
    saveAndList("a", 7);
    QSignalSpy shared(m_list.get(), &FileListWgt::sigMenuItemShare);
    QSignalSpy toasts(m_hub.get(), &SignalObject::sigShowToastTip);
    QStringList asked;
    QString answer;
    // Stands in for the file dialog and keeps what it was asked. It refers to the local variables,
    // so changing `answer` changes the next reply, and an empty one counts as a cancelled dialog.
    m_list->setSaveFileDialog(
        [&](QWidget *, const QString &caption, const QString &start, const QString &filter) {
            asked = QStringList{caption, start, filter};
            return answer;
        });
    FileItemWgt *row = m_list->rowWidget(0);

    // Cancelled: nothing written.
    QVERIFY(chooseFromMenu(row, "导出"));
    QCOMPARE(asked, (QStringList{"选择要保存的文件", m_profiles->ExportProposal(1), "config files(*.kb)"}));
    QVERIFY(asked.at(1).endsWith("/a.kb"));
    QCOMPARE(shared.count(), 0);

    // The folders in this path do not exist, so the write fails: one toast and no share signal.
    answer = m_dir->filePath("out/missing/a.kb");
    QVERIFY(chooseFromMenu(row, "导出"));
    QCOMPARE(shared.count(), 0);
    QCOMPARE(toasts.count(), 1);

    answer = m_dir->filePath("shared.kb");
    QVERIFY(chooseFromMenu(row, "导出"));
    // One signal after three tries, so only the export that wrote a file announced itself.
    QCOMPARE(shared.count(), 1);
    QCOMPARE(shared.at(0).at(0).toInt(), 1);
    QJsonObject written;
    QString error;
    QVERIFY2(ProfileFile::read(answer, written, error), qPrintable(error));
    QCOMPARE(written.value("KeyboardRGB").toObject().value("rgb-mode").toInt(), 7);
}

void tst_FileListWgt::unknownOrListedFilesAddNoRow()
{
    QVERIFY(!m_list->addFileItem("nothing", true));
    QCOMPARE(m_list->count(), 0);
    saveAndList("a");
    saveAndList("b");
    // The same profile again (an import over its file): its row is selected.
    QVERIFY(m_list->addFileItem("a", true));
    QCOMPARE(m_list->count(), 2);
    // Row 1 was current after adding "b"; index 0 shows that the selection moved to the existing
    // row of "a".
    QCOMPARE(m_list->currentRow(), 0);
}

TANDRY_TEST_MAIN(tst_FileListWgt)
#include "tst_filelistwgt.moc"
