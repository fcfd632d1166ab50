/*
 * Keeps the interface language in the settings and the matching Qt translator installed.
 * setLanguage stores the choice, loads the file and then signals; loadLanguage reads the choice
 * back from the settings, so these are the one source of truth. At most one translator is current,
 * and the old one is dropped before the next is loaded.
 */
#include "LanguageManager.h"

#include "AppLog.h"
#include "SystemConfig.h"
#include "ThreadCheck.h"

#include <QCoreApplication>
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
    // Checked before the first call creates the object, because a QObject belongs to the thread
    // that creates it.
    assertGuiThread(Q_FUNC_INFO);
    static LanguageManager *const manager = new LanguageManager;
    return manager;
}

QString LanguageManager::currentLanguage() const { return SystemConfig().value(kLanguageKey).toString(); }

void LanguageManager::loadLanguage()
{
    assertGuiThread(Q_FUNC_INFO);
    const QString language = currentLanguage();

    QString folder =
        m_folder.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + langDir : m_folder;
    qCDebug(lcApp) << "加载语言路径：" << folder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    dropTranslator();

    QString file;
    if (language == kChinese)
        file = QStringLiteral("zh_CN.qm");
    else if (language == kEnglish)
        file = QStringLiteral("en_US.qm");

    translator = new QTranslator(this);
    qCDebug(lcApp) << "加载语言路径2：" << folder + file;
    // With an unknown or missing language, `file` is empty and nothing is installed, so the
    // interface shows its source texts.
    if (!file.isEmpty() && translator->load(folder + file))
        QCoreApplication::installTranslator(translator);
    else
        qCWarning(lcApp) << "language" << language << "not loaded from" << folder + file;
}

void LanguageManager::setLanguage(const QString &language)
{
    assertGuiThread(Q_FUNC_INFO);
    {
        // The inner block closes this config before loadLanguage() opens its own to read the
        // value.
        SystemConfig config;
        config.setValue(kLanguageKey, language);
        config.sync();
        if (config.status() != QSettings::NoError)
            qCWarning(lcApp) << "could not write the language to" << config.fileName();
    }
    loadLanguage();
    // Sent after loading, so receivers that call tr() get the new texts.
    emit languageChanged(language);
}

void LanguageManager::applyStoredLanguage()
{
    setLanguage(currentLanguage() == kChinese ? kChinese : kEnglish);
}

void LanguageManager::setTranslationFolder(const QString &folder) { m_folder = folder; }

void LanguageManager::resetForTests()
{
    assertGuiThread(Q_FUNC_INFO);
    if (translator)
        QCoreApplication::removeTranslator(translator);
    translator = nullptr;
    // The installed one and those still waiting for their deferred delete.
    qDeleteAll(findChildren<QTranslator *>());
}

void LanguageManager::dropTranslator()
{
    if (!translator)
        return;
    QCoreApplication::removeTranslator(translator);
    translator->deleteLater();
    translator = nullptr;
}
