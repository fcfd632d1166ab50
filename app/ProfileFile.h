#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The ".kb" format: the profile's compact JSON text with every byte XORed
// with one fixed key. No header or checksum, so damage shows up only as text
// that does not parse to a non-empty object.
class ProfileFile
{
public:
    // Fixed for all builds: files written by one release must read in the next.
    static constexpr char XorKey = 0x5A;
    // The ending of a profile's file name.
    static QString extension() { return QStringLiteral(".kb"); }

    static void scramble(QByteArray &bytes);
    static QByteArray encode(const QJsonObject &profile);
    static bool decode(const QByteArray &stored, QJsonObject &profile, QString &error);

    static bool read(const QString &path, QJsonObject &profile, QString &error);
    static bool readBytes(const QString &path, QByteArray &stored, QString &error);
    static bool write(const QString &path, const QJsonObject &profile, QString &error);
    // Replaces the file in one step: on failure the old file stays whole.
    static bool writeBytes(const QString &path, const QByteArray &stored, QString &error);
};
