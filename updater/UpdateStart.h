#pragma once

#include <QFont>
#include <QString>

class QTranslator;
class QWidget;

// How the Update program starts: the screen scaling, its look, its language
// and where its window opens. main() and the gallery share them.
namespace UpdateStart {

// Before the application object: scaled by the screen's factor, with the
// sharp @2x pictures.
void enableHighDpiScaling();
// Update's own style sheet, from its resources.
QString styleSheet();
// The family and size Update's texts are drawn and measured with.
QFont font();
// "Kestrov/language" of sysConfig.ini: "Chinese" keeps the source texts,
// anything else (as in Tandry) means English.
bool storedLanguageIsChinese();
// Loads and installs Update's English translation from `folder`; null (and
// a warning) when it cannot be loaded. The caller owns it.
QTranslator *installEnglish(const QString &folder);
// The "lang" folder beside the program.
QString languageFolder();
// Centres the window on the screen under the pointer (where the user just
// started Update from), or on the primary screen.
void placeWindow(QWidget *window);

} // namespace UpdateStart
