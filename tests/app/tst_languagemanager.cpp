/*
 * Checks how the language manager picks, installs and stores the interface language. A probe text
 * is translated through QCoreApplication, so its result shows which translator is active, and the
 * unchanged source text shows that none is. The manager is a singleton that outlives the cases;
 * init therefore resets it and moves to a new working directory, where sysConfig.ini is then
 * written.
 */
#include "LanguageManager.h"
#include "ResetEachCase.h"
#include "SystemConfig.h"

#include <QtTest>

#include <QTemporaryDir>
#include <QTranslator>

// Fixture translations lie in "lang" beside this test program; each maps
// the probe text to a text of its own.
namespace {
// Translations are looked up by context and source text together, so this pair has to match the
// entries in the fixture files exactly.
const char kContext[] = "tst_LanguageManager";
const char kProbe[] = "语言";

QString probe() { return QCoreApplication::translate(kContext, kProbe); }
} // namespace

class tst_LanguageManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void storedLanguageAtStart_data();
    void storedLanguageAtStart();
    void switchingLeavesOneTranslator();
    void unknownLanguageKeepsSourceTexts();

private:
    int removeInstalledTranslators();

    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_LanguageManager::init()
{
    // A fresh working directory, so every case starts without sysConfig.ini,
    // and no translator left by an earlier case.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    LanguageManager::instance()->resetForTests();
    QCOMPARE(probe(), QString::fromUtf8(kProbe));
    QVERIFY(LanguageManager::instance()->findChildren<QTranslator *>().isEmpty());
}

// Counts through the return value of removeTranslator, which is true only for a translator that
// was installed. Translators are found as children of the manager; replaced ones awaiting deletion
// are among them but add nothing to the count. Calling this changes state: afterwards no
// translator of the manager is active.
int tst_LanguageManager::removeInstalledTranslators()
{
    int installed = 0;
    for (QTranslator *translator : LanguageManager::instance()->findChildren<QTranslator *>()) {
        if (QCoreApplication::removeTranslator(translator))
            ++installed;
    }
    return installed;
}

void tst_LanguageManager::storedLanguageAtStart_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("text");

    QTest::newRow("missing") << QVariant() << "English"
                             << "Language";
    // The stored name is matched with regard to case, so "chinese" falls back to English like an
    // unknown name.
    QTest::newRow("lower-case chinese") << QVariant("chinese") << "English"
                                        << "Language";
    QTest::newRow("unknown") << QVariant("French") << "English"
                             << "Language";
    QTest::newRow("English") << QVariant("English") << "English"
                             << "Language";
    QTest::newRow("Chinese") << QVariant("Chinese") << "Chinese" << QStringLiteral("语言（中文）");
}

void tst_LanguageManager::storedLanguageAtStart()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    QFETCH(QString, text);

    if (stored.isValid())
        SystemConfig().setValue(QStringLiteral("Kestrov/language"), stored);

    LanguageManager *manager = LanguageManager::instance();
    // Before it is applied, the stored name is reported as it stands: "French" here, and "English"
    // only after applyStoredLanguage. A missing entry reads as an empty string.
    QCOMPARE(manager->currentLanguage(), stored.toString());
    QSignalSpy changed(manager, &LanguageManager::languageChanged);
    manager->applyStoredLanguage();

    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), expected);
    QCOMPARE(manager->currentLanguage(), expected);
    QCOMPARE(probe(), text);

    // Written to the file itself, not only held in memory.
    QFile file(m_dir->filePath(QStringLiteral("sysConfig.ini")));
    // The file is read as raw bytes, bypassing SystemConfig, so the fallback must have been
    // written back too: a stored "French" has to appear as "language=English".
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    QVERIFY(contents.contains("[Kestrov]"));
    QVERIFY2(contents.contains("language=" + expected.toUtf8()), contents.constData());
}

void tst_LanguageManager::switchingLeavesOneTranslator()
{
    LanguageManager *manager = LanguageManager::instance();
    manager->setLanguage(QStringLiteral("Chinese"));
    QCOMPARE(probe(), QStringLiteral("语言（中文）"));
    manager->setLanguage(QStringLiteral("English"));
    QCOMPARE(probe(), QStringLiteral("Language"));
    // Setting the language that is already active must not stack a second translator on the first.
    manager->setLanguage(QStringLiteral("English"));

    // Count before the replaced translators are deleted: a deleted
    // translator uninstalls itself and would hide a leak.
    QCOMPARE(removeInstalledTranslators(), 1);
    QCOMPARE(probe(), QString::fromUtf8(kProbe));

    // No event loop runs here, so pending deleteLater calls are carried out by hand. One child
    // remains: the last translator, which the helper above uninstalled but did not delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(manager->findChildren<QTranslator *>().size(), 1);
}

void tst_LanguageManager::unknownLanguageKeepsSourceTexts()
{
    LanguageManager *manager = LanguageManager::instance();
    manager->setLanguage(QStringLiteral("English"));
    QCOMPARE(probe(), QStringLiteral("Language"));
    manager->setLanguage(QStringLiteral("Klingon"));
    // Unlike applyStoredLanguage, setLanguage does not fall back to English: it drops the English
    // translator and keeps the unknown name as the current language.
    QCOMPARE(probe(), QString::fromUtf8(kProbe));
    QCOMPARE(manager->currentLanguage(), QStringLiteral("Klingon"));
    QCOMPARE(removeInstalledTranslators(), 0);
}

TANDRY_TEST_GUILESS_MAIN(tst_LanguageManager)
#include "tst_languagemanager.moc"
