/*
 * Checks the steps of swapping a program file on small text files: replaceWith() moves the new
 * file into place and keeps the old one at backupPath(), then commit() drops that backup or
 * restore() puts it back. Qt Test calls init() before every case, so each begins with an old and a
 * new file in a fresh folder. The cases compare contents, because a path alone does not tell which
 * program lies there.
 */
#include "ProgramReplacement.h"
#include "ResetEachCase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A failed check in here leaves this helper, not the calling test, which goes on with the failure
// recorded. The file is flushed and closed on return, before the caller uses it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// A missing file reads as empty, which differs from all the contents compared here.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class tst_ProgramReplacement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void replaceAndCommit();
    void replaceAndRestore();
    void failedRenameKeepsTheOldFile();
    void nothingInstalledBefore();
    void staleBackupIsReplaced();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_installed;
    QString m_new;
};

void tst_ProgramReplacement::init()
{
    // Assigning a new folder deletes the one of the case before, with its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_installed = m_dir->filePath(QStringLiteral("Tandry"));
    // Both files lie in one folder, so a rename between them stays on one file system.
    m_new = m_dir->filePath(QStringLiteral("cache-Tandry"));
    writeFile(m_installed, "old program");
    writeFile(m_new, "new program");
}

void tst_ProgramReplacement::replaceAndCommit()
{
    ProgramReplacement replacement(m_installed);
    QString error;
    QVERIFY2(replacement.replaceWith(m_new, error), qPrintable(error));
    QCOMPARE(readFile(m_installed), QByteArray("new program"));
    QCOMPARE(readFile(replacement.backupPath()), QByteArray("old program"));
    // The new file was moved, not copied.
    QVERIFY(!QFile::exists(m_new));
    replacement.commit();
    QVERIFY(!QFile::exists(replacement.backupPath()));
    QCOMPARE(readFile(m_installed), QByteArray("new program"));
}

void tst_ProgramReplacement::replaceAndRestore()
{
    ProgramReplacement replacement(m_installed);
    QString error;
    QVERIFY(replacement.replaceWith(m_new, error));
    QVERIFY2(replacement.restore(error), qPrintable(error));
    QCOMPARE(readFile(m_installed), QByteArray("old program"));
    QVERIFY(!QFile::exists(replacement.backupPath()));
}

void tst_ProgramReplacement::failedRenameKeepsTheOldFile()
{
    ProgramReplacement replacement(m_installed);
    QString error;
    // The source does not exist, so the step fails after a backup may have been made. The old file
    // must be back under its name and no backup left.
    QVERIFY(!replacement.replaceWith(m_dir->filePath(QStringLiteral("missing")), error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFile(m_installed), QByteArray("old program"));
    QVERIFY(!QFile::exists(replacement.backupPath()));
    QVERIFY(replacement.restore(error)); // nothing to put back
    QCOMPARE(readFile(m_installed), QByteArray("old program"));
}

void tst_ProgramReplacement::nothingInstalledBefore()
{
    QVERIFY(QFile::remove(m_installed));
    ProgramReplacement replacement(m_installed);
    QString error;
    QVERIFY(replacement.replaceWith(m_new, error));
    QVERIFY(!QFile::exists(replacement.backupPath()));
    // With nothing to go back to, the new file stays: a folder is never left without a program.
    QVERIFY(replacement.restore(error));
    QCOMPARE(readFile(m_installed), QByteArray("new program"));
}

void tst_ProgramReplacement::staleBackupIsReplaced()
{
    ProgramReplacement replacement(m_installed);
    // A backup may remain from a run that was cut off. It must neither block the replacement nor
    // be what restore() brings back.
    writeFile(replacement.backupPath(), "backup of an earlier run");
    QString error;
    QVERIFY(replacement.replaceWith(m_new, error));
    QVERIFY(replacement.restore(error));
    QCOMPARE(readFile(m_installed), QByteArray("old program"));
}

TANDRY_TEST_GUILESS_MAIN(tst_ProgramReplacement)
#include "tst_programreplacement.moc"
