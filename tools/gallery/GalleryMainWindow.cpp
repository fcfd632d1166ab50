// The main window as Tandry shows it before a keyboard answers: the stored
// model's picture, a few listed profiles; in Chinese and in English, with the
// program's font fallback. Also the Fn-layer bar (shown on the custom-key
// page) and the window on a smaller model.

#include "Gallery.h"
#include "GalleryProgram.h"

#include "MainWindow.h"
#include "ProfileFile.h"
#include "ProfileManager.h"
#include "SystemConfig.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

void storeSettings(const QString &language, int model)
{
    SystemConfig config;
    config.setValue(QStringLiteral("Kestrov/language"), language);
    config.setValue(QStringLiteral("Kestrov/keyboardModel"), model);
}

void storeProfiles()
{
    QDir().mkpath(ProfileManager::profileFolder());
    for (const QString &name :
         {QStringLiteral("默认配置"), QStringLiteral("FPS 游戏"), QStringLiteral("Office")}) {
        QString error;
        ProfileFile::write(ProfileManager::profileFolder() + name + QStringLiteral(".kb"),
                           ProfileManager::CreateDefaultProfile(), error);
    }
}

void shoot(const QString &language, int model, const QString &name)
{
    storeSettings(language == QLatin1String("en") ? QStringLiteral("English") : QStringLiteral("Chinese"),
                  model);
    ProfileManager profiles;
    MainWindow window(nullptr, nullptr, &profiles);
    gallery::setLanguage(language);
    gallery::save(&window, name + QLatin1Char('_') + language);
    if (model == 0) {
        window.findChild<QWidget *>(QStringLiteral("fnWidget"))->show();
        gallery::save(&window, QStringLiteral("mainwindow_fnbar_") + language);
    }
    window.close();
}

void galleryMainWindow()
{
    QTemporaryDir work;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(work.path());
    // The logo is read from the working directory, beside the program.
    gallery::copyLogo();
    storeProfiles();

    {
        const gallery::ProgramLook look;
        for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en")}) {
            shoot(language, 0, QStringLiteral("mainwindow"));
            shoot(language, 9, QStringLiteral("mainwindow_model9"));
        }
    }
    QDir::setCurrent(oldCurrent);
}

} // namespace

static const gallery::Scene s_scene("mainwindow", galleryMainWindow);
