/*
 * Supplies the steps that run around the creation of the application and its window: scaling,
 * style, font, language and position. The functions keep no state between calls, but their order
 * matters: scaling has to be set before the application object exists, while translator and
 * placement need it.
 */
#include "UpdateStart.h"

#include "SystemConfig.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLoggingCategory>
#include <QScreen>
#include <QTranslator>
#include <QWidget>

namespace {
Q_LOGGING_CATEGORY(lcUpdateStart, "tandry.updater.start", QtInfoMsg)

const QString kLanguageKey = QStringLiteral("Kestrov/language");
const QString kChinese = QStringLiteral("Chinese");
const QString kEnglishFile = QStringLiteral("update_en_US.qm");
const QString kFamily = QStringLiteral("Noto Sans CJK SC");
constexpr int kPointSize = 10;
} // namespace

namespace UpdateStart {

void enableHighDpiScaling()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // PassThrough keeps fractional factors, so a screen at 1.25 is drawn at 1.25 rather than
    // rounded to 1.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

QString styleSheet()
{
    QFile sheet(QStringLiteral(":/Update/res/style.qss"));
    // A missing sheet costs only the styling: the empty result leaves the program usable.
    if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcUpdateStart) << "no style sheet";
        return QString();
    }
    return QString::fromUtf8(sheet.readAll());
}

QFont font() { return QFont(kFamily, kPointSize); }

bool storedLanguageIsChinese() { return SystemConfig().value(kLanguageKey).toString() == kChinese; }

QString languageFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/lang"); }

QTranslator *installEnglish(const QString &folder)
{
    // Created without a parent, so on success the caller has to keep it alive for as long as the
    // translation is wanted.
    auto *translator = new QTranslator;
    if (!translator->load(kEnglishFile, folder)) {
        qCWarning(lcUpdateStart) << "no English translation" << kEnglishFile << "in" << folder;
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

void placeWindow(QWidget *window)
{
    const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    // No screen may lie under the pointer, and with no primary screen either the window stays
    // where it is.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    window->move(WindowPlacement::centredOver(window->frameGeometry().size(), available, available));
}

} // namespace UpdateStart
