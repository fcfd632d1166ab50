#pragma once

#include "MacroFile.h"

#include <QList>
#include <QString>

// The folder "Macro" of the working directory: one macro per "<name>.csv".
class MacroFolder
{
public:
    struct Entry {
        QString name;
        QList<MACRO_Key> steps;
    };
    // A file that was skipped; InvalidName when its name is not a plain
    // base name.
    struct Problem {
        QString fileName;
        MacroFile::Status status;
    };
    struct ScanResult {
        QList<Entry> entries;
        QList<Problem> problems;
    };

    // Creates "Macro" (one level) under the directory when it is missing.
    static bool ensure(const QString &workingDir);
    // Every macro file in name order; a file that cannot be read is skipped
    // and the scan goes on.
    static ScanResult scan(const QString &folder);
};
