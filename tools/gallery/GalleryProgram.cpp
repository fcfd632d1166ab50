/*
 * Prepares a scene's surroundings: copies the logo below the current folder and stores the
 * interface language as a setting.
 */
#include "GalleryProgram.h"

#include "SystemConfig.h"

#include <QDir>
#include <QFile>

namespace gallery {

void copyLogo()
{
    QDir().mkpath(QStringLiteral("images"));
    // QFile::copy never overwrites, so a second call in one folder keeps the first logo.
    QFile::copy(QStringLiteral(TANDRY_PROGRAM_DIR "/images/logo.png"), QStringLiteral("images/logo.png"));
}

void prepareProgramFolder(const QString &language)
{
    copyLogo();
    SystemConfig config;
    config.setValue(QStringLiteral("Kestrov/language"),
                    language == QLatin1String("en") ? QStringLiteral("English") : QStringLiteral("Chinese"));
}

} // namespace gallery
