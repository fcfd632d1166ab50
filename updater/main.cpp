// Update: brings Tandry's program file up to the newest release on the update
// server and starts it again. Started by Tandry from its folder, no arguments.

#include "Update.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include <csignal>

int main(int argc, char *argv[])
{
    // A peer that hangs up must end a write with an error, not the program.
    std::signal(SIGPIPE, SIG_IGN);

    QApplication app(argc, argv);
    QFile sheet(QStringLiteral(":/Update/res/style.qss"));
    if (sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    QFontDatabase::addApplicationFont(QDir::currentPath()
                                      + QStringLiteral("/res/HarmonyOS_SansSC_Light.ttf"));
    QApplication::setFont(QFont(QStringLiteral("HarmonyOS Sans SC Light"), 10));

    Update window;
    window.show();
    return app.exec();
}
