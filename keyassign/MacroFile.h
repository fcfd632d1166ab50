#pragma once

#include "BindInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One macro kept as a CSV text file: a header line "Key,Key UP/DOWN,Delay(ms)"
// and one line per step (label, DOWN or UP, pause in ms), CR LF line ends.
// Written as UTF-8 with a byte-order mark so that labels such as the arrows
// survive any locale; files without the mark are read in the local code
// page. A field holding "," or '"' is quoted; unquoted lines still read.
// No widgets: the keyboard view reads bound macros through this as well.
class MacroFile
{
public:
    enum class Status {
        Ok,
        CannotOpen,  // missing or unreadable
        BadHeader,   // first line is not the three header fields
        InvalidName, // the name is not a plain base name (readByName only)
    };

    struct ReadResult {
        Status status = Status::CannotOpen;
        QList<MACRO_Key> steps;
        QStringList unknownLabels; // steps dropped: labels the key table lacks
        int skippedLines = 0;      // lines without exactly three fields
    };

    static constexpr int kMaxReadSteps = 250;   // later lines are dropped
    static constexpr int kMaxSteps = 64;        // longest macro saved, imported or bound
    static constexpr int kMaxDelayMs = 4095;    // the keyboard's 12-bit delay field
    static constexpr int kLastStepDelayMs = 10; // pause written after a final step without one

    static ReadResult read(const QString &path);
    // The file of a named macro in the working directory's "Macro" folder.
    static ReadResult readByName(const QString &name);

    // Atomic: the old file stays whole when writing fails.
    static bool write(const QString &path, const QList<MACRO_Key> &steps, QString *error = nullptr);
    static QByteArray encode(const QList<MACRO_Key> &steps);

    static QString folderPath(); // working directory + "/Macro"
    static QString pathFor(const QString &folder, const QString &name);
    static bool isValidName(const QString &name);
    // The macro name of a file in the folder: its name without ".csv".
    static QString nameOfFile(const QString &fileName);
    // True when the label names an entry of the key-name table.
    static bool isKnownLabel(const QString &label);
    static int clampDelay(int ms);
};
