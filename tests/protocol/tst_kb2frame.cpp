/*
 * Checks the 256-byte KB2 frame: how its checksum is formed, how received bytes are judged and
 * copied, and how fields are pushed and read at the edges of the 252-byte payload. Several tests
 * pair a _data function, which lists inputs and expected results, with a function of the same name
 * that Qt Test runs once per row. frameOf builds raw, possibly malformed bytes, while validFrame
 * goes through begin, the pushes and the checksum in that order. Negative results are error codes.
 */
#include "KB2Frame.h"
#include "ResetEachCase.h"

#include <QtTest>

namespace {

// A frame buffer from hex text, the rest of the 256 bytes zero.
KB2Frame frameOf(const char *hex)
{
    KB2Frame f;
    const QByteArray bytes = QByteArray::fromHex(hex);
    // The copy checks no bound, so the text must not decode to more than 256 bytes.
    std::copy(bytes.begin(), bytes.end(), f.bytes.begin());
    return f;
}

// A well-formed frame with n payload bytes 1, 2, 3, ...
KB2Frame validFrame(int n)
{
    KB2Frame f;
    f.begin(0x23, 0x00);
    // Each push raises the length in byte 1. Its result is ignored here, so n must stay within
    // 252; a push beyond that is refused and the frame ends up shorter than asked.
    for (int i = 0; i < n; ++i)
        kb2_push_u8(f, uint8_t(i + 1));
    // Has to come after the pushes, because the sum takes in the length byte and the last payload
    // byte.
    f.bytes[3] = kb2_checksum(f);
    return f;
}

} // namespace

class TestKB2Frame : public QObject
{
    Q_OBJECT

private slots:
    void checksum_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("expected");
        // Byte 3 holds the checksum; its own value must not matter.
        QTest::newRow("win query") << QByteArray("5c0300002121ffff") << 0x93;
        QTest::newRow("probe") << QByteArray("5c020100ffff") << 0x93;
        // The rows agree with adding bytes 0 to 2, the last payload byte and 0x35, modulo 256.
        // Here 0x5C + 0x03 + 0x2B + 0x01 + 0x35 = 0xC0, and the 0x77 in byte 3 is left out.
        QTest::newRow("layout query") << QByteArray("5c032b77000001") << 0xC0;
        // With length 0 there is no last payload byte to add, so 0x5C + 0x35 gives 0x91.
        QTest::newRow("empty, command 0") << QByteArray("5c000055") << 0x91;
        QTest::newRow("empty, command 0x2a") << QByteArray("5c002a00") << 0xBB;
    }

    void checksum()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, expected);
        QCOMPARE(int(kb2_checksum(frameOf(frame.constData()))), expected);
    }

    void checksumCoversOnlyHeaderAndLastByte()
    {
        KB2Frame f = validFrame(10);
        f.payload()[4] ^= 0x5A; // not the last payload byte
        QCOMPARE(_kb2_Decode(f.data(), 256), 14);
        // This byte goes from 10 to 11 and moves the sum by one. The change to payload byte 4 is
        // still in place and still goes unseen.
        f.payload()[9] ^= 0x01; // the last one
        QCOMPARE(_kb2_Decode(f.data(), 256), -5);
    }

    void decode_data()
    {
        QTest::addColumn<int>("payload");
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("damage"); // 0 none, 1 magic, 2 checksum
        QTest::addColumn<int>("decoded");
        QTest::addColumn<int>("copied");

        QTest::newRow("too short") << 0 << 3 << 0 << -1 << -1;
        QTest::newRow("bad magic") << 2 << 64 << 1 << -2 << -2;
        QTest::newRow("bad checksum") << 2 << 64 << 2 << -5 << -5;
        QTest::newRow("empty payload") << 0 << 64 << 0 << 4 << 4;
        QTest::newRow("fits one report") << 59 << 64 << 0 << 63 << 63;
        // The decoder accepts a frame that ends exactly at the received count. The copy needs n +
        // 4 to be smaller than that count, so 60 + 4 in 64 gives 64 from one and -4 from the
        // other.
        QTest::newRow("n + 4 == received") << 60 << 64 << 0 << 64 << -4;
        QTest::newRow("truncated") << 61 << 64 << 0 << -4 << -4;
        QTest::newRow("n 251 in 256") << 251 << 256 << 0 << 255 << 255;
        // The copy takes at most 251 payload bytes, and it reports that limit (-3) ahead of the
        // received count (-4).
        QTest::newRow("n 252 in 256") << 252 << 256 << 0 << 256 << -3;
    }

    void decode()
    {
        QFETCH(int, payload);
        QFETCH(int, received);
        QFETCH(int, damage);
        QFETCH(int, decoded);
        QFETCH(int, copied);

        KB2Frame f = validFrame(payload);
        if (damage == 1)
            f.bytes[0] = 0x5D;
        if (damage == 2)
            f.bytes[3] ^= 0xFF;

        QCOMPARE(_kb2_Decode(f.data(), uint16_t(received)), decoded);

        KB2Frame dst;
        dst.bytes.fill(0xEE);
        QCOMPARE(kb2_decode_copy(dst, f.data(), uint16_t(received)), copied);
        if (copied > 0) {
            QVERIFY(std::equal(f.bytes.begin(), f.bytes.begin() + copied, dst.bytes.begin()));
            QCOMPARE(int(dst.bytes[copied]), 0xEE); // nothing past the frame
        } else {
            QCOMPARE(int(dst.bytes[0]), 0xEE);
        }
    }

    void lengthAbove252()
    {
        // Length 0xFD is 253, which would put the last payload byte at index 256, just outside the
        // buffer. 253 + 4 also exceeds the 256 received, so -3 instead of -4 shows that the length
        // limit is judged first.
        KB2Frame f = frameOf("5cfd00");
        QCOMPARE(_kb2_Decode(f.data(), 256), -3);
        KB2Frame dst;
        QCOMPARE(kb2_decode_copy(dst, f.data(), 256), -3);
    }

    void pushBounds_data()
    {
        QTest::addColumn<int>("startN");
        QTest::addColumn<int>("width"); // 1, 2, 4 or the byte count of a push_bytes
        QTest::addColumn<bool>("isBytes");
        QTest::addColumn<int>("result");

        QTest::newRow("u8 at 251") << 251 << 1 << false << 1;
        QTest::newRow("u8 at 252") << 252 << 1 << false << -1;
        QTest::newRow("u16 at 250") << 250 << 2 << false << 2;
        QTest::newRow("u16 at 251") << 251 << 2 << false << -1;
        QTest::newRow("u32 at 248") << 248 << 4 << false << 4;
        QTest::newRow("u32 at 249") << 249 << 4 << false << -1;
        // A byte field puts one length byte ahead of its data: 235 + 1 + 16 = 252 just fits, while
        // starting at 236 makes 253 and is refused.
        QTest::newRow("16 bytes at 235") << 235 << 16 << true << 17;
        QTest::newRow("16 bytes at 236") << 236 << 16 << true << -1;
        QTest::newRow("0 bytes at 251") << 251 << 0 << true << 1;
    }

    void pushBounds()
    {
        QFETCH(int, startN);
        QFETCH(int, width);
        QFETCH(bool, isBytes);
        QFETCH(int, result);

        KB2Frame f;
        f.begin(0x20, 0x00);
        f.bytes[1] = uint8_t(startN);
        const KB2Frame before = f;

        int r = 0;
        if (isBytes) {
            const QByteArray data(width, '\x7a');
            r = kb2_push_bytes(f, reinterpret_cast<const uint8_t *>(data.constData()), uint8_t(width));
        } else if (width == 1) {
            r = kb2_push_u8(f, 0x7a);
        } else if (width == 2) {
            r = kb2_push_u16(f, 0x7a7a);
        } else {
            r = kb2_push_u32(f, 0x7a7a7a7a);
        }
        QCOMPARE(r, result);
        if (result < 0) {
            // A refused push must leave length and payload untouched, so no half-written field
            // remains.
            QVERIFY(f.bytes == before.bytes);
        } else {
            QCOMPARE(int(f.payloadLength()), startN + result);
            QCOMPARE(int(f.payload()[startN]), isBytes ? width : 0x7a);
        }
    }

    void pushIsLittleEndianAndAppends()
    {
        KB2Frame f;
        f.begin(0x29, 0x00);
        kb2_push_u8(f, 0x01);
        kb2_push_u16(f, 0x1234);
        kb2_push_u32(f, 0xA1B2C3D4);
        const uint8_t text[3] = {'a', 'b', 'c'};
        kb2_push_bytes(f, text, 3);
        // The length 0x0b is 1 + 2 + 4 + (1 + 3) = 11. Byte 3 is still 00, since the pushes leave
        // the checksum to the caller.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(f.data()), f.length()).toHex(),
                 QByteArray("5c0b290001"
                            "3412"
                            "d4c3b2a1"
                            "03616263"));

        QCOMPARE(int(kb2_get_u8(f, 0)), 0x01);
        QCOMPARE(int(kb2_get_u16(f, 1)), 0x1234);
        QCOMPARE(kb2_get_u32(f, 3), 0xA1B2C3D4u);
    }

    void getBounds()
    {
        KB2Frame f;
        // The fill also sets the length byte to 0xAB, or 171, yet index 251 is readable: the
        // getters check against the payload area, not against the frame's own length.
        f.bytes.fill(0xAB);
        QCOMPARE(int(kb2_get_u8(f, 251)), 0xAB);
        QCOMPARE(int(kb2_get_u8(f, 252)), 0);
        QCOMPARE(int(kb2_get_u8(f, -1)), 0);
        QCOMPARE(int(kb2_get_u16(f, 250)), 0xABAB);
        QCOMPARE(int(kb2_get_u16(f, 251)), 0);
        QCOMPARE(kb2_get_u32(f, 248), 0xABABABABu);
        QCOMPARE(kb2_get_u32(f, 249), 0u);
    }

    void getBytes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("lengthByte");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("result");

        QTest::newRow("capacity cuts") << 2 << 40 << 32 << 32;
        QTest::newRow("shorter than capacity") << 2 << 5 << 32 << 5;
        QTest::newRow("empty field") << 2 << 0 << 32 << 0;
        // The index names the field's length byte, so the data ends at 200 + 1 + 51 = 252. One
        // byte more is refused, not cut, although a capacity of 64 would hold it.
        QTest::newRow("ends at 252") << 200 << 51 << 64 << 51;
        QTest::newRow("runs past 252") << 200 << 52 << 64 << -1;
        QTest::newRow("length byte past 251") << 252 << 0 << 32 << -1;
    }

    void getBytes()
    {
        QFETCH(int, index);
        QFETCH(int, lengthByte);
        QFETCH(int, capacity);
        QFETCH(int, result);

        KB2Frame f;
        // Each payload byte holds its own index, so byte i of the copied data must equal index + 1
        // + i.
        for (int i = 0; i < KB2Frame::kMaxPayload; ++i)
            f.payload()[i] = uint8_t(i);
        // At index 252 this write would land past the buffer, so that row skips it.
        if (index < KB2Frame::kMaxPayload)
            f.payload()[index] = uint8_t(lengthByte);

        QByteArray dst(64, '\xEE');
        const int r = kb2_get_bytes(f, index, reinterpret_cast<uint8_t *>(dst.data()), uint16_t(capacity));
        QCOMPARE(r, result);
        for (int i = 0; i < qMax(r, 0); ++i)
            QCOMPARE(int(uint8_t(dst[i])), index + 1 + i);
        QCOMPARE(int(uint8_t(dst[qMax(r, 0)])), 0xEE); // nothing beyond the count
    }
};

TANDRY_TEST_GUILESS_MAIN(TestKB2Frame)
#include "tst_kb2frame.moc"
