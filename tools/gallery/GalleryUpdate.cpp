// Scenes of the Update window in each of its states, in the pass's language.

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

void renderStates()
{
    UpdateOptions options;
    options.quit = [] {};
    UpdateStates window(options);
    window.show();
    for (const auto &state : window.states()) {
        state.second();
        gallery::save(&window, QStringLiteral("update-") + state.first);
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
        || !QFile::link(QStringLiteral(TANDRY_PROGRAM_DIR "/res"), folder.filePath(QStringLiteral("res"))))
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

    std::unique_ptr<QTranslator> english;
    if (gallery::english())
        english.reset(UpdateStart::installEnglish(QStringLiteral(TANDRY_LANG_DIR)));
    renderStates();
    english.reset();

    qApp->setStyleSheet(sheet);
    QApplication::setFont(font);
    QDir::setCurrent(programDir);
}

static const gallery::Scene s_updateScene("update", galleryUpdate);
