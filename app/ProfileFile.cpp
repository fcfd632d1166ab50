/*
 * Turns a profile into the bytes of its file and back, and moves those bytes to and from disk.
 * read() is readBytes() followed by decode(), and write() is encode() followed by writeBytes(), so
 * a caller can also handle the raw bytes alone. Failures come back as false with a text in
 * `error`.
 */
#include "ProfileFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

// XOR undoes itself, so this one method serves both directions: '{' is 0x7B and becomes 0x21, and
// 0x21 becomes 0x7B again.
void ProfileFile::scramble(QByteArray &bytes)
{
    for (char &b : bytes)
        b ^= XorKey;
}

QByteArray ProfileFile::encode(const QJsonObject &profile)
{
    QByteArray bytes = QJsonDocument(profile).toJson(QJsonDocument::Compact);
    scramble(bytes);
    return bytes;
}

bool ProfileFile::decode(const QByteArray &stored, QJsonObject &profile, QString &error)
{
    QByteArray text = stored;
    scramble(text);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("not a profile (%1 at byte %2)")
                    .arg(parseError.errorString())
                    .arg(parseError.offset);
        return false;
    }
    if (!doc.isObject()) {
        error = QStringLiteral("not a profile (no JSON object)");
        return false;
    }
    // Refused because ProfileManager takes an empty object to mean that there is no profile.
    if (doc.object().isEmpty()) {
        error = QStringLiteral("empty profile");
        return false;
    }
    profile = doc.object();
    return true;
}

bool ProfileFile::readBytes(const QString &path, QByteArray &stored, QString &error)
{
    QFile file(path);
    if (!file.exists()) {
        error = QStringLiteral("no such file");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    stored = file.readAll();
    // readAll() returns what it got even when reading breaks off, so the error has to be asked for
    // separately.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool ProfileFile::read(const QString &path, QJsonObject &profile, QString &error)
{
    QByteArray stored;
    return readBytes(path, stored, error) && decode(stored, profile, error);
}

bool ProfileFile::write(const QString &path, const QJsonObject &profile, QString &error)
{
    return writeBytes(path, encode(profile), error);
}

bool ProfileFile::writeBytes(const QString &path, const QByteArray &stored, QString &error)
{
    QSaveFile file(path);
    // Unbuffered: a buffered short write (disk full) is dropped silently on
    // flush and commit() would then put a cut-off file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = file.errorString();
        return false;
    }
    // A short write counts as a failure too.
    if (file.write(stored) != stored.size()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
