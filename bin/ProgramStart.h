#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QApplication;
class QWidget;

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

// Top-left corner that centres a window on a screen's available area. The
// window is never shrunk to fit: a small screen gives negative offsets.
QPoint centredOrigin(const QSize &window, const QRect &available);
// Sizes the window and centres it on the primary screen.
void placeWindow(QWidget *window, const QSize &size);

} // namespace ProgramStart
