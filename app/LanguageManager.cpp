#include "LanguageManager.h"

#include "SystemConfig.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

namespace {
const QString kLanguageKey = QStringLiteral("Kestrov/language");
const QString kChinese = QStringLiteral("Chinese");
const QString kEnglish = QStringLiteral("English");
} // namespace

LanguageManager::LanguageManager(QObject *parent)
    : QObject(parent)
{
}

LanguageManager *LanguageManager::instance()
{
    static LanguageManager *const manager = new LanguageManager;
    return manager;
}

QString LanguageManager::currentLanguage() const { return SystemConfig().value(kLanguageKey).toString(); }

void LanguageManager::loadLanguage()
{
    const QString language = currentLanguage();

    QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/') + langDir;
    qDebug() << "加载语言路径：" << folder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    if (translator) {
        QCoreApplication::removeTranslator(translator);
        translator->deleteLater();
        translator = nullptr;
    }

    QString file;
    if (language == kChinese)
        file = QStringLiteral("zh_CN.qm");
    else if (language == kEnglish)
        file = QStringLiteral("en_US.qm");

    translator = new QTranslator(this);
    qDebug() << "加载语言路径2：" << folder + file;
    if (!file.isEmpty() && translator->load(folder + file))
        QCoreApplication::installTranslator(translator);
    else
        qWarning() << "language" << language << "not loaded from" << folder + file;
}

void LanguageManager::setLanguage(const QString &language)
{
    {
        SystemConfig config;
        config.setValue(kLanguageKey, language);
        config.sync();
        if (config.status() != QSettings::NoError)
            qWarning() << "could not write the language to" << config.fileName();
    }
    loadLanguage();
    emit languageChanged(language);
}

void LanguageManager::applyStoredLanguage()
{
    setLanguage(currentLanguage() == kChinese ? kChinese : kEnglish);
}
