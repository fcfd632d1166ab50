// Scenes of the Update window in each of its states, as update-<state>.png.

#include "Gallery.h"

#include "Update.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Shows the states that the check and the update lead to, without a server.
class UpdateScenes : public Update
{
public:
    using Update::Retry;
    using Update::showAvailable;
    using Update::showChecking;
    using Update::showDownloading;
    using Update::showFailure;
    using Update::showNotice;
    using Update::showRestarting;
    using Update::Update;

    void setProgress(int percent)
    {
        findChild<QProgressBar *>(QStringLiteral("updateProgressBar"))->setValue(percent);
    }
};

QString readResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

void galleryUpdate()
{
    // Update runs with its own sheet and font, from a folder whose settings
    // name no server, with the pictures of the programs' folder under "res".
    const QString programDir = QDir::currentPath();
    QTemporaryDir folder;
    if (!folder.isValid()
        || !QFile::link(programDir + QStringLiteral("/res"), folder.filePath(QStringLiteral("res"))))
        return;
    {
        QSettings settings(folder.filePath(QStringLiteral("sysConfig.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Kestrov/softwareName"), QStringLiteral("Tandry"));
        settings.setValue(QStringLiteral("Kestrov/softwareVersion"), QStringLiteral("1.1.1.21"));
    }
    const QString sheet = qApp->styleSheet();
    const QFont font = QApplication::font();
    QDir::setCurrent(folder.path());
    qApp->setStyleSheet(readResource(QStringLiteral(":/Update/res/style.qss")));
    QApplication::setFont(QFont(QStringLiteral("HarmonyOS Sans SC Light"), 10));

    UpdateOptions options;
    options.quit = [] {};
    UpdateScenes window(options);
    window.show();
    gallery::save(&window, QStringLiteral("update-no-server"));
    window.showChecking();
    for (int tick = 0; tick < 4; ++tick)
        window.advanceDots();
    gallery::save(&window, QStringLiteral("update-checking"));
    window.showNotice(QStringLiteral("已是最新版本！"));
    gallery::save(&window, QStringLiteral("update-up-to-date"));
    window.showAvailable(QStringLiteral("1.1.1.21"), QStringLiteral("1.1.1.22"));
    gallery::save(&window, QStringLiteral("update-available"));
    window.showDownloading();
    window.setProgress(45);
    gallery::save(&window, QStringLiteral("update-downloading"));
    window.showRestarting();
    gallery::save(&window, QStringLiteral("update-restarting"));
    window.showFailure(QStringLiteral("文件校验失败，请重试。"), UpdateScenes::Retry::Update);
    gallery::save(&window, QStringLiteral("update-failed"));
    window.showFailure(QStringLiteral("程序名称无效，无法更新。"), UpdateScenes::Retry::None);
    gallery::save(&window, QStringLiteral("update-bad-name"));
    window.hide();

    qApp->setStyleSheet(sheet);
    QApplication::setFont(font);
    QDir::setCurrent(programDir);
}

// Update has a look and texts of its own.
static const gallery::Scene s_scene("update", galleryUpdate, gallery::Pass::Once);
