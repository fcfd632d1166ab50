#pragma once

// What every scene file of the gallery shares: the output folder and the
// grab of a shown widget. A scene file Gallery<Area>.cpp registers its scenes
// with one static gallery::Scene, so adding a file touches nothing else; CMake
// picks up every Gallery*.cpp.

#include <QString>

class QWidget;

namespace gallery {

// Shows the widget, lets it settle and writes <name>.png to the output folder.
void save(QWidget *widget, const QString &name);
// Runs the event loop for a while, so that timers and layouts settle.
void settle(int ms = 50);
// A plain panel of the given background, to place widgets on.
QWidget *panel(const QString &background = QStringLiteral("rgb(245, 247, 250)"));
// "en" installs the program's English translation, anything else removes it
// (the Chinese source texts); existing widgets retranslate before it returns.
void setLanguage(const QString &language);

// Registers a function that renders one area's scenes; main() runs them in
// name order.
struct Scene {
    Scene(const char *name, void (*render)());
};

} // namespace gallery
