#include "GalleryProgram.h"

#include "Gallery.h"
#include "ProgramStart.h"
#include "SystemConfig.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace gallery {

void copyLogo()
{
    QDir().mkpath(QStringLiteral("images"));
    QFile::copy(QStringLiteral(TANDRY_PROGRAM_DIR "/images/logo.png"), QStringLiteral("images/logo.png"));
}

void prepareProgramFolder(const QString &language)
{
    copyLogo();
    SystemConfig config;
    config.setValue(QStringLiteral("Kestrov/language"),
                    language == QLatin1String("en") ? QStringLiteral("English") : QStringLiteral("Chinese"));
}

ProgramLook::ProgramLook()
    : m_oldFont(QApplication::font())
{
    ProgramStart::installFont();
}

ProgramLook::~ProgramLook()
{
    setLanguage(QString());
    QFont::removeSubstitutions(QStringLiteral("HarmonyOS Sans SC Light"));
    QFont::removeSubstitutions(QStringLiteral("Microsoft Yahei"));
    QApplication::setFont(m_oldFont);
}

} // namespace gallery
