/*
 * Reads the server's base address from the configuration anew on each call and builds server
 * addresses and local cache paths.
 */
#include "UpdateServer.h"

#include "SystemConfig.h"

#include <QDir>

namespace {
const QString kServerKey = QStringLiteral("Kestrov/updateServer");
} // namespace

QString UpdateServer::baseAddress() { return SystemConfig().value(kServerKey).toString().trimmed(); }

QUrl UpdateServer::fileUrl(const QString &base, const QStringList &segments)
{
    QString text = base;
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    QStringList encoded;
    // Encoded one by one, before joining: a "/" inside a segment becomes %2F and cannot split it
    // in two.
    for (const QString &segment : segments)
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return QUrl(text + encoded.join(QLatin1Char('/')));
}

QString UpdateServer::cacheFolder() { return QDir::currentPath() + QStringLiteral("/cache"); }

QString UpdateServer::cachePath(const QString &fileName)
{
    return cacheFolder() + QLatin1Char('/') + fileName;
}
