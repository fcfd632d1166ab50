/*
 * Picks the program file's suffix and magic at compile time by platform.
 */
#include "ProgramFile.h"

#include <QtGlobal>

QString ProgramFile::fileName(const QString &programName)
{
#ifdef Q_OS_WIN
    return programName + QStringLiteral(".exe");
#else
    return programName;
#endif
}

QByteArray ProgramFile::magic()
{
#ifdef Q_OS_WIN
    return QByteArrayLiteral("MZ");
#else
    // Split in two: the E after \x7f would otherwise join the hex escape.
    return QByteArrayLiteral("\x7f"
                             "ELF");
#endif
}
