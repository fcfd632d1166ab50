#include "ProgramStart.h"
#include "GlobalState.h"
#include "StartLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QStandardPaths>

namespace {

constexpr int kAppFontPt = 12;

} // namespace

namespace ProgramStart {

void enableHighDpiScaling()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Icons and pictures come from their @2x files on screens above 100 %.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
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
    // Asked for by name: the system's fonts hold it (fonts-noto-cjk), and
    // the sizes of the interface are chosen for its metrics.
    const QFont font(programFontFamily(), kAppFontPt);
    const QString found = QFontInfo(font).family();
    if (found != programFontFamily())
        qCWarning(lcStart) << "font" << programFontFamily() << "is not installed; texts use" << found;
    QApplication::setFont(font);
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

} // namespace ProgramStart
