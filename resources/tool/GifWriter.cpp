/*
 * Builds a whole animated GIF in memory, then saves it. The frames are stacked into one sheet to
 * derive a shared palette; each frame is then mapped to that palette, compressed by lzwEncode and
 * cut into sub-blocks. lzwEncode chooses the codes and their widths, and BitPacker turns them into
 * bytes.
 */
#include "GifWriter.h"

#include <QFile>
#include <QSaveFile>

#include <unordered_map>

namespace {

// Matches the 256-colour palette: codes 0 to 255 are single pixels, 256 clears the table and 257
// ends the data.
constexpr int kMinCodeSize = 8;
constexpr int kClearCode = 1 << kMinCodeSize;
constexpr int kMaxCode = 4095;

void putLe16(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

class BitPacker
{
public:
    // Packs from the low bit up. On an empty accumulator, code 256 at 9 bits emits 0x00 and leaves
    // one bit; code 5 at 9 bits then emits 0x0B and leaves two. At most 7 bits wait between calls,
    // so a 12-bit code fits.
    void put(int code, int bits)
    {
        m_acc |= quint32(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            m_bytes.append(char(m_acc & 0xFF));
            m_acc >>= 8;
            m_count -= 8;
        }
    }
    QByteArray finish()
    {
        if (m_count > 0)
            m_bytes.append(char(m_acc & 0xFF));
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_acc = 0;
    int m_count = 0;
};

} // namespace

// count must be at least 1, as the first index is read before the loop. For 7, 7, 7 the first pair
// is new, so 7 is written and the pair becomes code 258, which then stands for the last two
// pixels.
QByteArray GifWriter::lzwEncode(const uchar *indices, int count)
{
    BitPacker bits;
    std::unordered_map<quint32, int> dict;
    int codeSize = kMinCodeSize + 1;
    int maxCode = kClearCode + 1;

    bits.put(kClearCode, codeSize);
    int current = indices[0];
    for (int i = 1; i < count; ++i) {
        const quint32 key = (quint32(current) << 8) | indices[i];
        const auto found = dict.find(key);
        if (found != dict.end()) {
            current = found->second;
            continue;
        }
        bits.put(current, codeSize);
        dict.emplace(key, ++maxCode);
        // Entry 512 is the first to need 10 bits. The decoder fills its table one entry behind, so
        // both sides widen at the same code.
        if (maxCode >= (1 << codeSize))
            ++codeSize;
        if (maxCode == kMaxCode) {
            // Table full: start over so the decoder stays in step.
            bits.put(kClearCode, codeSize);
            dict.clear();
            codeSize = kMinCodeSize + 1;
            maxCode = kClearCode + 1;
        }
        current = indices[i];
    }
    bits.put(current, codeSize);
    bits.put(kClearCode, codeSize);
    bits.put(kClearCode + 1, kMinCodeSize + 1);
    return bits.finish();
}

bool GifWriter::write(const QString &path, const QVector<QImage> &frames, int delayCs, QString *error)
{
    if (frames.isEmpty()) {
        *error = QStringLiteral("no frames");
        return false;
    }
    const QSize size = frames.first().size();

    // One palette for all frames: taken from every frame stacked, so no frame
    // loses a colour that only it uses.
    QImage sheet(size.width(), size.height() * frames.size(), QImage::Format_RGB32);
    for (int f = 0; f < frames.size(); ++f) {
        if (frames[f].size() != size) {
            *error = QStringLiteral("frames differ in size");
            return false;
        }
        const QImage rgb = frames[f].convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            memcpy(sheet.scanLine(f * size.height() + y), rgb.constScanLine(y), size_t(size.width()) * 4);
    }
    QVector<QRgb> palette = sheet.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither).colorTable();
    // The header declares 256 colours, so a shorter table is padded to fill that space.
    palette.resize(256);

    QByteArray out("GIF89a");
    putLe16(out, size.width());
    putLe16(out, size.height());
    out.append(char(0xF7)); // global table of 256 colours, 8 bits per primary
    out.append(char(0));
    out.append(char(0));
    for (QRgb c : palette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);

    for (const QImage &frame : frames) {
        const QImage indexed = frame.convertToFormat(QImage::Format_RGB32)
                                   .convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
        QByteArray pixels;
        pixels.reserve(size.width() * size.height());
        // Scan lines are padded to four bytes, so only the first width bytes of each are pixels.
        for (int y = 0; y < size.height(); ++y)
            pixels.append(reinterpret_cast<const char *>(indexed.constScanLine(y)), size.width());

        out.append("\x21\xF9\x04\x04", 4); // graphic control: keep the frame
        putLe16(out, delayCs);
        out.append(char(0));
        out.append(char(0));

        out.append(char(0x2C));
        putLe16(out, 0);
        putLe16(out, 0);
        putLe16(out, size.width());
        putLe16(out, size.height());
        out.append(char(0));

        out.append(char(kMinCodeSize));
        const QByteArray data = lzwEncode(reinterpret_cast<const uchar *>(pixels.constData()), pixels.size());
        // A sub-block's length is one byte: 600 bytes go out as 255, 255 and 90, then a zero
        // length ends the data.
        for (int pos = 0; pos < data.size(); pos += 255) {
            const int len = qMin(255, data.size() - pos);
            out.append(char(len));
            out.append(data.mid(pos, len));
        }
        out.append(char(0));
    }
    out.append(char(0x3B));

    // The target is replaced only on commit, so a failed write leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
