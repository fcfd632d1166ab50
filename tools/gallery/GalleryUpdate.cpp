// Scenes of the Update window in each of its states and in both languages,
// as update-<state>_zh.png and update-<state>_en.png.

#include "Gallery.h"

#include "UpdateStart.h"
#include "UpdateStates.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>

#include <memory>

namespace {

void renderStates(const QString &language)
{
    UpdateOptions options;
    options.quit = [] {};
    UpdateStates window(options);
    window.show();
    for (const auto &state : window.states()) {
        state.second();
        gallery::save(&window, QStringLiteral("update-%1_%2").arg(state.first, language));
    }
    window.hide();
}

} // namespace

void galleryUpdate()
{
    // Update runs with its own sheet, font and translation, from a folder
    // whose settings name no server, with the pictures of the programs'
    // folder under "res".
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
    qApp->setStyleSheet(UpdateStart::styleSheet());
    QApplication::setFont(UpdateStart::font());

    renderStates(QStringLiteral("zh"));
    std::unique_ptr<QTranslator> english(UpdateStart::installEnglish(QStringLiteral(TANDRY_LANG_DIR)));
    renderStates(QStringLiteral("en"));
    english.reset();

    qApp->setStyleSheet(sheet);
    QApplication::setFont(font);
    QDir::setCurrent(programDir);
}

static const gallery::Scene s_scene("update", galleryUpdate);
