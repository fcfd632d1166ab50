#pragma once

#include <QFile>
#include <QString>

#include <optional>

// The value of a top-level "key=value" line as the file holds it now.
// Not through QSettings: its per-process cache keeps a value that another
// writer replaced within the same file-time tick at the same length.
inline std::optional<QString> iniFileLine(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray prefix = key.toUtf8() + '=';
    for (const QByteArray &text : file.readAll().split('\n')) {
        if (text.startsWith(prefix))
            return QString::fromUtf8(text.mid(prefix.size()).trimmed());
    }
    return std::nullopt;
}
