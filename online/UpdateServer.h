#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The update server and the folder its files are downloaded into. The
// server's base address is "Kestrov/updateServer" in sysConfig.ini; empty
// means that there is no server and nothing is asked for.
class UpdateServer
{
public:
    // Trimmed; empty when no server is set.
    static QString baseAddress();
    // The base, then each segment percent-encoded, joined by "/", so that a
    // name with a space or a '#' still names that folder or file.
    static QUrl fileUrl(const QString &base, const QStringList &segments);
    // "cache" under the working directory.
    static QString cacheFolder();
    static QString cachePath(const QString &fileName);
};
