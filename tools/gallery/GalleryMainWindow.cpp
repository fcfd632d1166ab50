// The main window as Tandry shows it before a keyboard answers: the stored
// model's picture, a few listed profiles (one with a long name), each of the
// four pages; also the Fn-layer bar (shown on the custom-key page) and the
// window on a smaller model. In Chinese and in English.

#include "Gallery.h"

#include "MainWindow.h"
#include "ProfileFile.h"
#include "ProfileManager.h"
#include "SystemConfig.h"

#include <QDir>
#include <QToolButton>

namespace {

void storeSettings(int model)
{
    SystemConfig config;
    config.setValue(QStringLiteral("Kestrov/keyboardModel"), model);
}

void storeMainWindowProfiles()
{
    QDir().mkpath(ProfileManager::profileFolder());
    for (const QString &name : {QStringLiteral("默认配置"), QStringLiteral("FPS 游戏"),
                                QStringLiteral("Office"), QStringLiteral("Tournament settings 2024")}) {
        QString error;
        ProfileFile::write(ProfileManager::profileFolder() + name + QStringLiteral(".kb"),
                           ProfileManager::CreateDefaultProfile(), error);
        gallery::userTyped(name);
    }
}

void shootModel(int model, const QString &name)
{
    storeSettings(model);
    ProfileManager profiles;
    MainWindow window(nullptr, nullptr, &profiles);
    gallery::save(&window, name);
    if (model == 0) {
        const QList<QToolButton *> pages = window.findChildren<QToolButton *>(QStringLiteral("menuBtn"));
        for (int page = 1; page < pages.size(); ++page) {
            pages.at(page)->click();
            gallery::save(&window, name + QStringLiteral("_page%1").arg(page));
        }
        window.findChild<QWidget *>(QStringLiteral("fnWidget"))->show();
        gallery::save(&window, QStringLiteral("mainwindow_fnbar"));
    }
    window.close();
}

void galleryMainWindow()
{
    storeMainWindowProfiles();
    shootModel(0, QStringLiteral("mainwindow"));
    shootModel(9, QStringLiteral("mainwindow_model9"));
}

} // namespace

static const gallery::Scene s_mainWindowScene("mainwindow", galleryMainWindow);
