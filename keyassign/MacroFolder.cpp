/*
 * Creates the macro folder and loads the macros in it. scan puts each listed file either into
 * entries or, with the reason, into problems, so one unreadable file does not stop the rest.
 */
#include "MacroFolder.h"

#include "KeyAssignLog.h"

#include <QDir>
#include <QFileInfo>

bool MacroFolder::ensure(const QString &workingDir)
{
    QDir dir(workingDir);
    const QString folder = QStringLiteral("Macro");
    // A plain file called Macro does not pass; mkdir then fails on it and the result is false.
    if (QFileInfo(dir, folder).isDir()) {
        qCDebug(lcKeyAssign) << "Macro folder already exists.";
        return true;
    }
    if (dir.mkdir(folder)) {
        qCDebug(lcKeyAssign) << "Macro folder created successfully.";
        return true;
    }
    qCWarning(lcKeyAssign) << "Failed to create Macro folder.";
    return false;
}

MacroFolder::ScanResult MacroFolder::scan(const QString &folder)
{
    ScanResult result;
    const QDir dir(folder);
    // Name order keeps the time-stamp names in the order they were made.
    const QStringList files =
        dir.entryList({QStringLiteral("*.csv")}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    qCDebug(lcKeyAssign) << "macro files:" << files;
    for (const QString &fileName : files) {
        const QString name = MacroFile::nameOfFile(fileName);
        // Tested before reading, so that each entry has a name readByName will accept.
        if (!MacroFile::isValidName(name)) {
            qCWarning(lcKeyAssign) << "macro file skipped, its name is not a plain file name:" << fileName;
            result.problems.append({fileName, MacroFile::Status::InvalidName});
            continue;
        }
        MacroFile::ReadResult read = MacroFile::read(dir.filePath(fileName));
        if (read.status != MacroFile::Status::Ok) {
            qCWarning(lcKeyAssign) << "macro file skipped:" << fileName;
            result.problems.append({fileName, read.status});
            continue;
        }
        // A file that lost some lines, or has no steps at all, still becomes an entry; the counts
        // of dropped lines are not carried over.
        result.entries.append({name, read.steps});
    }
    return result;
}
