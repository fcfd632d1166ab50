/*
 * Swaps a program file by backing it up and renaming the new one over it. m_hasBackup links the
 * calls: replaceWith() sets it, and restore() or commit() uses up the backup and clears it, after
 * which both do nothing.
 */
#include "ProgramReplacement.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
fs::path nativePath(const QString &path) { return fs::path(QFile::encodeName(path).toStdString()); }

QString describe(const std::error_code &ec) { return QString::fromStdString(ec.message()); }
} // namespace

ProgramReplacement::ProgramReplacement(const QString &installedPath)
    : m_installed(installedPath)
{
}

bool ProgramReplacement::replaceWith(const QString &newFile, QString &error)
{
    const fs::path installed = nativePath(m_installed);
    const fs::path backup = nativePath(backupPath());
    std::error_code ec;
    // Has to go first, as a hard link cannot be made over an existing name.
    fs::remove(backup, ec); // a leftover of an earlier run
    m_hasBackup = false;
    if (fs::exists(installed, ec)) {
        fs::create_hard_link(installed, backup, ec);
        if (ec) {
            ec.clear();
            fs::copy_file(installed, backup, fs::copy_options::overwrite_existing, ec);
        }
        if (ec) {
            error = QStringLiteral("cannot back up %1: %2").arg(m_installed, describe(ec));
            // Reuses ec, so the message has to be built before this.
            fs::remove(backup, ec);
            return false;
        }
        m_hasBackup = true;
    }
    // rename() replaces the target in one step: there is always a program.
    fs::rename(nativePath(newFile), installed, ec);
    // A rename cannot cross file systems, so the new file has to be on the installed one's.
    if (ec) {
        error = QStringLiteral("cannot rename %1 to %2: %3").arg(newFile, m_installed, describe(ec));
        commit(); // the installed file was not touched
        return false;
    }
    return true;
}

bool ProgramReplacement::restore(QString &error)
{
    if (!m_hasBackup)
        return true; // there was nothing before: keep what is there
    std::error_code ec;
    // Moves the backup itself; on failure the flag stays set and restore() can be tried again.
    fs::rename(nativePath(backupPath()), nativePath(m_installed), ec);
    if (ec) {
        error = QStringLiteral("cannot put back %1: %2").arg(backupPath(), describe(ec));
        return false;
    }
    m_hasBackup = false;
    return true;
}

void ProgramReplacement::commit()
{
    if (!m_hasBackup)
        return;
    std::error_code ec;
    fs::remove(nativePath(backupPath()), ec);
    m_hasBackup = false;
}
