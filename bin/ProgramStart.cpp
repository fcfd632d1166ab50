#include "ProgramStart.h"
#include "StartLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLayout>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

namespace {

const QString kFontFile = QStringLiteral("/res/HarmonyOS_SansSC_Light.ttf");
const QString kAppFont = QStringLiteral("HarmonyOS Sans SC Light");
const QString kKeyFont = QStringLiteral("Microsoft Yahei");
constexpr int kAppFontPt = 12;

} // namespace

namespace ProgramStart {

void enableHighDpiScaling()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

void skipOpenGlIntegration()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

QString userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Orvandel/profiles");
}

bool createUserFolder()
{
    const QString folder = userFolder();
    if (QDir().mkpath(folder))
        return true;
    qCWarning(lcStart) << "cannot create" << folder;
    return false;
}

void installFont()
{
    const int id = QFontDatabase::addApplicationFont(QDir::currentPath() + kFontFile);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    qCDebug(lcStart) << "fontfamilies:" << families;
    if (!families.isEmpty())
        qCDebug(lcStart) << "fontName:" << families.first();

    // Without the named families, Latin and Chinese text both come from one
    // installed CJK family instead of two unrelated fallbacks.
    const QStringList fallbacks{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                                QStringLiteral("WenQuanYi Micro Hei")};
    QFont::insertSubstitutions(kAppFont, fallbacks);
    QFont::insertSubstitutions(kKeyFont, fallbacks);
    QApplication::setFont(QFont(kAppFont, kAppFontPt));
}

QString styleSheet()
{
    QFile file(QStringLiteral(":/Resource/style.qss"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcStart) << "no application style sheet";
        return QString();
    }
    QByteArray bytes = file.readAll();
    // The rules are plain ASCII; the text ends at a zero byte, if any.
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    qCDebug(lcStart) << "style sheet:" << bytes.size() << "bytes";
    return QString::fromLatin1(bytes);
}

QPoint centredOrigin(const QSize &window, const QRect &available)
{
    return available.topLeft()
           + QPoint((available.width() - window.width()) / 2, (available.height() - window.height()) / 2);
}

void placeWindow(QWidget *window, const QSize &size)
{
    // The layouts set the least size the window can have; centre what it
    // really gets.
    if (window->layout())
        window->layout()->activate();
    window->resize(size);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen)
        window->move(centredOrigin(window->size(), screen->availableGeometry()));
}

} // namespace ProgramStart
