#pragma once

#include <QString>

class QApplication;

// The steps of Tandry's start that come before and around the main window.
namespace ProgramStart {

// Before the application object exists: scaling to the screen, with
// high-resolution pictures.
void enableHighDpiScaling();
// Tandry draws nothing with OpenGL: the X11 platform is told to load no GL
// integration, which would map the system's GL driver (some 50 MB resident)
// and slow the start. A value the user set stays.
void skipOpenGlIntegration();

// "Orvandel/profiles" under the user's data folder, created when missing.
QString userFolder();
bool createUserFolder();

// The application font: the program's family at 12 points, by name.
void installFont();

// The application style sheet from the resources (empty when missing).
QString styleSheet();

} // namespace ProgramStart
