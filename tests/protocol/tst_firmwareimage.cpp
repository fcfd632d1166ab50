#include "FirmwareImage.h"
#include "ResetEachCase.h"

#include <QtTest>

namespace {

QByteArray pattern(int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 7) & 0xFF);
    return image;
}

uint16_t crcOf(const QByteArray &bytes)
{
    return fw_crc16_update(0, reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

QByteArray hex(const uint8_t *bytes, int n)
{
    return QByteArray(reinterpret_cast<const char *>(bytes), n).toHex();
}

} // namespace

class TestFirmwareImage : public QObject
{
    Q_OBJECT

private slots:
    void crcCheckValue()
    {
        // The published check value of CRC-16/KERMIT.
        QCOMPARE(crcOf("123456789"), uint16_t(0x2189));
        // Chunked input gives the same result.
        const uint8_t *digits = reinterpret_cast<const uint8_t *>("123456789");
        QCOMPARE(fw_crc16_update(fw_crc16_update(0, digits, 4), digits + 4, 5), uint16_t(0x2189));
    }

    void writeSize_data()
    {
        QTest::addColumn<int>("imageSize");
        QTest::addColumn<int>("writeSize");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one byte") << 1 << 512;
        QTest::newRow("one sector") << 512 << 512;
        QTest::newRow("just over") << 513 << 1024;
        QTest::newRow("1000") << 1000 << 1024;
        QTest::newRow("1024 kept") << 1024 << 1024;
    }

    void writeSize()
    {
        QFETCH(int, imageSize);
        QFETCH(int, writeSize);
        QCOMPARE(get_fw_size(QByteArray(imageSize, '\x11')), writeSize);
    }

    void crcCoversThePadding_data()
    {
        QTest::addColumn<int>("imageSize");
        QTest::addColumn<int>("expected");
        // 1000 pattern bytes and 24 bytes 0xFF; computed apart from this code.
        QTest::newRow("1000 bytes") << 1000 << 0x3F4F;
        QTest::newRow("1024 bytes, no padding") << 1024 << int(crcOf(pattern(1024)));
    }

    void crcCoversThePadding()
    {
        QFETCH(int, imageSize);
        QFETCH(int, expected);
        const QByteArray image = pattern(imageSize);
        QCOMPARE(int(fw_crc16(image)), expected);
        const int writeSize = get_fw_size(image);
        QCOMPARE(int(fw_crc16(image)), int(crcOf(image + QByteArray(writeSize - imageSize, '\xFF'))));
    }

    void readBlock_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("bufferLength");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("imageBytes"); // copied from the image; the rest 0xFF
        QTest::newRow("inside") << 0 << 244 << 244 << 244 << 244;
        QTest::newRow("last block of 1000") << 976 << 244 << 48 << 48 << 24;
        QTest::newRow("past the end") << 1000 << 64 << 64 << 64 << 0;
        QTest::newRow("count below buffer") << 10 << 64 << 16 << 16 << 16;
        QTest::newRow("count cut to buffer") << 0 << 32 << 100 << 32 << 32;
        QTest::newRow("negative offset") << -4 << 16 << 16 << 16 << 0;
    }

    void readBlock()
    {
        QFETCH(int, offset);
        QFETCH(int, bufferLength);
        QFETCH(int, count);
        QFETCH(int, result);
        QFETCH(int, imageBytes);

        const QByteArray image = pattern(1000);
        QByteArray buffer(bufferLength + 8, '\x33'); // guard bytes after the buffer
        auto *out = reinterpret_cast<uint8_t *>(buffer.data());
        QCOMPARE(fw_read_block(image, offset, out, bufferLength, count), result);

        QCOMPARE(buffer.left(imageBytes), image.mid(qMax(offset, 0), imageBytes));
        QCOMPARE(buffer.mid(imageBytes, bufferLength - imageBytes),
                 QByteArray(bufferLength - imageBytes, '\xFF'));
        QCOMPARE(buffer.right(8), QByteArray(8, '\x33'));
    }

    void signature_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("step");
        QTest::addColumn<QByteArray>("expected");

        // Worked by hand from the steps, with the factory key
        // K = 00112233 44556677 8899AABB CCDDEEFF and constants
        // C = 01234567 89ABCDEF FEDCBA98 76543210:
        //
        // "KB2-SN-000000001" read as little-endian words is
        //   w = 2D32424B 302D4E53 30303030 31303030.
        // TEA with 16 rounds under K on (w0,w1), (w1,w2), (w2,w3), (w3,w0):
        //   w = 3A28739A 1494C15B 03779C85 FC144CF7.
        // Second key, step 2:
        //   K0' = (00112233 & 3A28739A | FFEEDDCC & 01234567) + 2
        //       = (00002212 | 01224544) + 2 = 01226758
        //   K1' = (44556677 & 89ABCDEF | 1494C15B & 76543210) + 2 = 14154479
        //   K2' = (8899AABB ^ FEDCBA98 ^ 03779C85) + 2 = 75328CA8
        //   K3' = ~(FC144CF7 ^ (76543210 & 33221100)) + 2 = 31EBA30A
        // The same four TEA calls under K' give
        //   w = BC599053 0149089C ED2FE85A C435BE74,
        // written back little-endian.
        QTest::newRow("serial, step 2")
            << QByteArray("KB2-SN-000000001") << 2 << QByteArray("539059bc9c0849015ae82fed74be35c4");
        // Step 6 only adds 4 more to every word of K', so the first pass is
        // shared: K' = 0122675C 1415447D 75328CAC 31EBA30E.
        QTest::newRow("serial, step 6")
            << QByteArray("KB2-SN-000000001") << 6 << QByteArray("e977fe9c1f19200ec872f2e16b3008f7");
        // All-zero input: first pass C428FD44 5A1ABF14 5696DB65 31D3DE7A,
        // K' = 01226546 52117679 20D3CB48 FC2C3187.
        QTest::newRow("zero input, step 2")
            << QByteArray(16, '\0') << 2 << QByteArray("5e91f0476c3438d35e582e3bff4576a1");
    }

    void signature()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, step);
        QFETCH(QByteArray, expected);
        uint8_t out[16] = {};
        bl_signature(reinterpret_cast<const uint8_t *>(input.constData()), kBlDefaultKey, kBlDefaultConst,
                     uint8_t(step), out);
        QCOMPARE(hex(out, 16), expected);
    }

    void signatureDependsOnKeyAndConstants()
    {
        const auto *in = reinterpret_cast<const uint8_t *>("KB2-SN-000000001");
        uint8_t reference[16];
        bl_signature(in, kBlDefaultKey, kBlDefaultConst, 2, reference);

        BlWords key = kBlDefaultKey;
        key[3] ^= 1;
        uint8_t other[16];
        bl_signature(in, key, kBlDefaultConst, 2, other);
        QVERIFY(hex(other, 16) != hex(reference, 16));

        BlWords constants = kBlDefaultConst;
        constants[0] ^= 0x80000000;
        bl_signature(in, kBlDefaultKey, constants, 2, other);
        QVERIFY(hex(other, 16) != hex(reference, 16));
    }
};

TANDRY_TEST_GUILESS_MAIN(TestFirmwareImage)
#include "tst_firmwareimage.moc"
