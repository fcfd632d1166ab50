#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTranslator;

// Loads the interface translation named by "Kestrov/language" from the
// "lang" folder beside the program and installs it. GUI thread only: the
// members that touch the translator assert so.
class LanguageManager : public QObject
{
    Q_OBJECT

public:
    static LanguageManager *instance();

    // "Chinese" or "English"; empty when the setting is missing.
    QString currentLanguage() const;
    void loadLanguage();
    void setLanguage(const QString &language);
    // Start-up: a stored "Chinese" stays, anything else becomes "English".
    void applyStoredLanguage();

    // Where the .qm files are read from: the "lang" folder beside the
    // program unless set (tools and tests that do not run from there).
    void setTranslationFolder(const QString &folder);

    // Removes and frees every translator of the manager, so that the next
    // test starts in the source texts.
    void resetForTests();

signals:
    void languageChanged(const QString &lang);

private:
    explicit LanguageManager(QObject *parent = nullptr);
    void dropTranslator();

    QString langDir = QStringLiteral("lang");
    QString m_folder;
    QStringList languageList;
    QTranslator *translator = nullptr;
};
