#pragma once

#include <QString>

// Puts a new program file in place of an installed one so that the folder
// never lacks a program: the installed file gets a backup (a hard link, or a
// copy where links are not possible) beside it, then the new file is renamed
// over it in one step. Until commit() the backup can be put back.
class ProgramReplacement
{
public:
    explicit ProgramReplacement(const QString &installedPath);

    QString installedPath() const { return m_installed; }
    QString backupPath() const { return m_installed + QStringLiteral(".bak"); }

    // On failure the installed file is as it was; `error` says why.
    bool replaceWith(const QString &newFile, QString &error);
    // Back to the file as it was before replaceWith.
    bool restore(QString &error);
    // Keeps the new file and drops the backup.
    void commit();

private:
    QString m_installed;
    bool m_hasBackup = false;
};
