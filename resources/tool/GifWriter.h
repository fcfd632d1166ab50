#pragma once

#include <QImage>
#include <QString>
#include <QVector>

// Writes an animated GIF (one global palette, looping) from frames of equal size.
// Qt reads GIF but cannot write it; this is only used at build time.
class GifWriter
{
public:
    // delayCs: time per frame in hundredths of a second.
    static bool write(const QString &path, const QVector<QImage> &frames, int delayCs, QString *error);

private:
    static QByteArray lzwEncode(const uchar *indices, int count);
};
