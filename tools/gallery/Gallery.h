#pragma once

// The gallery's scenes: every window, page, popup and set window of Tandry,
// built as the program builds them, with its font and style sheet. A scene
// file Gallery<Area>.cpp registers its scenes with one static gallery::Scene,
// so adding a file touches nothing else; CMake picks up every Gallery*.cpp.
//
// A scene runs once per language (or once, for pictures without text), each
// time in a fresh working folder holding the program's logo and a settings
// file naming that language. What a scene saves goes to a sink: the gallery
// program writes PNGs, the tests look at the widgets.

#include "TestWaits.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace gallery {

// --- for the scenes ---

// Shows the widget, lets it settle and hands it to the sink under `name`
// (with "-zh" or "-en" appended in a scene with texts).
void save(QWidget *widget, const QString &name);
// Runs the event loop for a while, so that timers and layouts settle.
void settle(int ms = 50);
// Runs the event loop until `condition` holds or `timeoutMs` have passed;
// whether it held.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = kWaitMs);
// A plain panel of the given background, to place widgets on.
QWidget *panel(const QString &background = QStringLiteral("rgb(245, 247, 250)"));
// The language of the pass: "zh" or "en".
QString language();
bool english();
// A text that a user typed (a profile name, say): any language may show it.
void userTyped(const QString &text);

enum class Pass {
    EachLanguage, // the scene has texts: once in Chinese, once in English
    Once          // pictures without texts of the program's own
};

// Registers a function that renders one area's scenes.
struct Scene {
    Scene(const char *name, void (*render)(), Pass pass = Pass::EachLanguage);
};

// --- for the gallery program and the tests ---

// Receives every saved widget, shown and settled, with its name.
using Sink = std::function<void(QWidget *widget, const QString &name)>;

struct SceneInfo {
    std::string name;
    Pass pass;
};
// The registered scenes, in name order.
std::vector<SceneInfo> scenes();
// The program's look for the whole process: font and application style
// sheet, as Tandry sets them. Call once after the application object.
void installProgramLook();
// Runs one scene in "zh" or "en" (ignored by a Pass::Once scene); false for
// an unknown name.
bool runScene(const std::string &name, const QString &language, const Sink &sink);
// The texts the scenes typed as a user.
QStringList userTexts();
// Waits of settle() are multiplied by this (1 by default); tests that only
// look at the widgets' texts wait less.
void setSettleScale(double scale);

} // namespace gallery
