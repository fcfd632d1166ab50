#pragma once

// What the scenes of the whole program share: the files the main window
// reads from its working folder and the program's own fonts.

#include <QFont>
#include <QString>

namespace gallery {

// The logo beside the program, in the current folder.
void copyLogo();
// The logo, and the language setting for "en" or anything else (Chinese).
void prepareProgramFolder(const QString &language);

// The program's fonts while it lives; then the gallery's own font and the
// Chinese source texts again.
class ProgramLook
{
public:
    ProgramLook();
    ~ProgramLook();
    ProgramLook(const ProgramLook &) = delete;
    ProgramLook &operator=(const ProgramLook &) = delete;

private:
    QFont m_oldFont;
};

} // namespace gallery
