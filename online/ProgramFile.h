#pragma once

#include <QByteArray>
#include <QString>

// What a program file looks like on this platform: its name carries the
// executable suffix ("Tandry.exe" on Windows, "Tandry" on Linux) and its
// first bytes are the executable format's magic.
class ProgramFile
{
public:
    static QString fileName(const QString &programName);
    static QByteArray magic();
};
