// Tandry: configures keyboards with depth-sensing switches. Reads no
// arguments; runs from its own folder (settings, profiles and pictures are
// found in the working directory).

#include "KeyboardAction.h"
#include "LanguageManager.h"
#include "MainWindow.h"
#include "ProgramStart.h"
#include "SingleInstance.h"
#include "StartupProbe.h"
#include "TerminationSignal.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    ProgramStart::enableHighDpiScaling();
    ProgramStart::skipOpenGlIntegration();
    QApplication app(argc, argv);
    // From the start: a stop that comes early is handled once a loop runs,
    // the notice of a second start included.
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::received, &app, &QCoreApplication::quit);

    SingleInstance instance;
    if (!instance.acquire()) {
        // The notice in the user's language; nothing else is touched.
        LanguageManager::instance()->loadLanguage();
        SingleInstance::tellAlreadyRunning();
        return 0;
    }

    ProgramStart::createUserFolder();
    ProgramStart::installFont();
    app.setStyleSheet(ProgramStart::styleSheet());

    MainWindow window;
    window.fitToScreen();
    StartupProbe::installFromEnvironment(&window);
    if (StartupProbe *probe = StartupProbe::of(&window)) {
        // Connected after the window's own handlers, so these run first.
        QObject::connect(KeyboardAction::instance(), &KeyboardAction::sigKB2InitDevice, probe,
                         &StartupProbe::readOutEnded);
    }

    // A stop asked for from outside closes like the window system's close:
    // the profile being edited is saved.
    QObject::connect(&termination, &TerminationSignal::received, &window, &QWidget::close);

    window.show();
    return app.exec();
}
