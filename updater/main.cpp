// Update: brings Tandry's program file up to the newest release on the update
// server and starts it again. Started by Tandry from its folder, no arguments.

#include "Update.h"
#include "UpdateStart.h"

#include <QApplication>
#include <QTranslator>

#include <csignal>
#include <memory>

int main(int argc, char *argv[])
{
    // A peer that hangs up must end a write with an error, not the program.
    std::signal(SIGPIPE, SIG_IGN);

    UpdateStart::enableHighDpiScaling();
    QApplication app(argc, argv);
    // Closing the window does not end Update by itself: the window quits
    // once what it started is finished.
    app.setQuitOnLastWindowClosed(false);
    app.setStyleSheet(UpdateStart::styleSheet());
    QApplication::setFont(UpdateStart::font());
    std::unique_ptr<QTranslator> english;
    if (!UpdateStart::storedLanguageIsChinese())
        english.reset(UpdateStart::installEnglish(UpdateStart::languageFolder()));

    Update window;
    UpdateStart::placeWindow(&window);
    window.show();
    return app.exec();
}
