#pragma once

// What the scenes of the whole program share: the files the main window
// reads from its working folder.

#include <QString>

namespace gallery {

// The logo beside the program, in the current folder.
void copyLogo();
// The logo, and the language setting for "en" or anything else (Chinese).
void prepareProgramFolder(const QString &language);

} // namespace gallery
