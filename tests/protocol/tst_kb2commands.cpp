/*
 * Checks byte for byte the frames that the kb2_build functions write, then the matching and
 * reading of replies. Each builder gets a buffer full of 0x5A, a copy of the whole buffer goes
 * into a table row, and one test body splits that copy into header, payload and filler. That table
 * takes the expected checksum from the builder's return value, so a second, shorter table pins
 * frames to literal bytes. The last tests go the other way and hand reply data to the reading
 * functions.
 */
#include "KB2Commands.h"
#include "ResetEachCase.h"

#include <QtTest>

namespace {

QByteArray rep(const char *hex, int count) { return QByteArray(hex).repeated(count); }

// Copies all kSize bytes and not just the used ones, so a row can also prove what the builder left
// behind the payload. The copy is deep, which lets the next row reuse the same frame.
QByteArray wholeBuffer(const KB2Frame &f)
{
    return QByteArray(reinterpret_cast<const char *>(f.data()), KB2Frame::kSize);
}

// Builders must set the filler themselves, whatever the buffer held.
KB2Frame dirtyFrame()
{
    KB2Frame f;
    // 0x5A differs from both fillers in the table, 0x00 and 0xFF, so a byte the builder skipped
    // shows up in the comparison.
    f.bytes.fill(0x5A);
    return f;
}

QByteArray bytesHex(int first, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(char(first + i));
    return out.toHex();
}

} // namespace

class TestKB2Commands : public QObject
{
    Q_OBJECT

private slots:
    // clang-format off
    void builders_data()
    {
        QTest::addColumn<QByteArray>("frame");     // the whole 256-byte buffer
        QTest::addColumn<int>("checksum");         // what the builder returned
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("payload");   // hex
        QTest::addColumn<int>("filler");

        // f has to come in by reference. The rows pass f and the builder call that fills it as
        // arguments of one call, and C++ leaves their order of evaluation open; the buffer is read
        // only in here, after the builder has run. A copy could be taken before that.
        auto row = [](const char *name, const KB2Frame &f, uint8_t sum, int cmd, const QByteArray &hex,
                      int filler) {
            QTest::newRow(name) << wholeBuffer(f) << int(sum) << cmd << hex << filler;
        };
        KB2Frame f;

        f = dirtyFrame();
        row("sys", f, kb2_build_sys(f, KB2ItemQueryWin), 0x00, "21ffff", 0x00);
        f = dirtyFrame();
        row("sys param", f, kb2_build_sys_param(f, KB2ItemPollingRate, 3), 0x00, "5003ffff", 0x00);
        f = dirtyFrame();
        const uint8_t session[4] = {0xDE, 0xAD, 0xBE, 0xEF};
        row("board info", f, kb2_build_board_info(f, session), 0x01, "deadbeefffff", 0x00);
        f = dirtyFrame();
        row("matrix", f, kb2_build_matrix(f, KB2MatrixReading, 2), 0x12, "0602ffff", 0x00);
        f = dirtyFrame();
        row("layout query", f, kb2_build_layout_query(f, 2, 3), 0x2B, "000203", 0x00);

        {
            // Distinct values show the wire order of the fields.
            STU_BoardFromPRGB rec;
            // Low byte first on the wire: 0x11223344 becomes 44 33 22 11, and colour 3,
            // 0xFF000003, becomes 03 00 00 ff.
            rec.background = 0x11223344;
            for (int i = 0; i < 8; ++i)
                rec.colors[size_t(i)] = 0xFF000000u | uint32_t(i);
            // The payload does not follow the order of these assignments: after the colours come
            // bitmap 13, grayscale 04, mode 07, speed 01, sleep 1e (30) and colour 05.
            rec.bitmap = 0x13;
            rec.rgb_mode = 7;
            rec.rgb_speed = 1;
            rec.grayscale = 4;
            rec.rgb_sleep = 30;
            rec.rgb_color = 5;
            QByteArray colours;
            for (int i = 0; i < 8; ++i)
                colours += "0" + QByteArray::number(i) + "0000ff";
            f = dirtyFrame();
            row("lighting", f, kb2_build_prgb(f, kKB2Write, rec), 0x18,
                "01" "44332211" + colours + "13" "04" "07" "01" "1e" "05" "ffff", 0x00);
        }
        {
            STU_BoardFromDB rec;
            rec.ticks = 0x0102;
            rec.gdBi = 0x0304;
            rec.dt_dB = 0x0506;
            rec.dt_RdB = 0x0708;
            rec.db1 = 0x090A;
            rec.db2 = 0x0B0C;
            rec.db3 = 0x0D0E;
            f = dirtyFrame();
            row("sensitivity order", f, kb2_build_db(f, kKB2Write, rec), 0x29,
                "01" "0201" "0403" "0605" "0807" "0a09" "0c0b" "0e0d", 0x00);
            f = dirtyFrame();
            row("sensitivity defaults", f, kb2_build_db(f, kKB2Write, STU_BoardFromDB::defaults()), 0x29,
                "01" "0000" "0500" "0a00" "0300" "0a00" "1400" "1e00", 0x00);
        }
        {
            STU_BoardFromMACRO rec;
            rec.fillUnused();
            for (int i = 0; i < STU_BoardFromMACRO::kMaxActions; ++i)
                rec.action[size_t(i)] = 0x10000000u | uint32_t(i);
            rec.offset = 0x0110;
            // More than one frame takes. The builder is expected to write 0e (14) as the count and
            // to send 14 actions: 1 + 2 + 1 + 14 * 4 = 60 payload bytes, 64 with the header.
            rec.count = 20;
            QByteArray actions;
            for (int i = 0; i < 14; ++i)
                actions += QByteArray::number(i, 16).rightJustified(2, '0') + "000010";
            f = dirtyFrame();
            row("macro count 20", f, kb2_build_macro(f, kKB2Write, rec), 0x20,
                "01" "1001" "0e" + actions, 0x00);
            rec.count = 2;
            f = dirtyFrame();
            row("macro count 2", f, kb2_build_macro(f, kKB2Write, rec), 0x20,
                "01" "1001" "02" "00000010" "01000010", 0x00);
        }
        {
            STU_BoardFromKey rec;
            rec.fillUnused();
            // One entry is key, param and a 16-bit value: 1500 is 0x05DC, so dc 05. An unused
            // entry reads ff ff ff 00, its value being 0x00FF, and 14 entries fill the list.
            rec.key[0] = 0x29;
            rec.param[0] = 4;
            rec.value[0] = 1500;
            f = dirtyFrame();
            row("key params", f, kb2_build_key(f, kKB2Write, rec), 0x23,
                "01" "2904dc05" + rep("ffffff00", 13), 0x00);
        }
        {
            STU_BoardFromMT rec;
            rec.fillUnused();
            rec.key[0] = 0x04;
            rec.holdKey[0] = 0xE1;
            rec.tapKey[0] = 0x05;
            rec.time[0] = 20;
            f = dirtyFrame();
            row("mt", f, kb2_build_mt(f, kKB2Write, rec), 0x24, "01" "04e10514" + rep("ffffffff", 13), 0x00);
        }
        {
            STU_BoardFromTGL rec;
            rec.fillUnused();
            rec.key[0] = 0x04;
            rec.toggleKey[0] = 0x05;
            rec.time[0] = 10;
            f = dirtyFrame();
            row("tgl", f, kb2_build_tgl(f, kKB2Write, rec), 0x25, "01" "04050a" + rep("ffffff", 18), 0x00);
        }
        {
            STU_BoardFromTDKS rec;
            rec.fillUnused();
            rec.key[0] = 0x04;
            // The record is indexed by slot first and entry second, while the wire keeps an entry
            // together: key, four bound keys, four actions, travel. That makes 11 bytes an entry
            // and five entries in 55 bytes.
            for (int j = 0; j < 4; ++j)
                rec.bindKey[size_t(j)][0] = uint8_t(0x05 + j);
            rec.action[0][0] = 0x01;
            rec.action[1][0] = 0x18;
            rec.action[2][0] = 0x20;
            rec.action[3][0] = 0x80;
            rec.travel[0] = 1500;
            f = dirtyFrame();
            row("dks", f, kb2_build_tdks(f, kKB2Write, rec), 0x26,
                "01" "04" "05060708" "01182080" "dc05" + rep("ff" "ffffffff" "ffffffff" "ff00", 4), 0x00);
        }
        {
            STU_BoardFromDDKS rec;
            rec.fillUnused();
            rec.key[0] = 0x04;
            rec.bindKey[0][0] = 0x05;
            rec.bindKey[1][0] = 0x06;
            rec.bindKey[2][0] = 0x07;
            rec.travel[0][0] = 1000;
            rec.travel[1][0] = 2000;
            rec.travel[2][0] = 3000;
            f = dirtyFrame();
            row("mpt", f, kb2_build_ddks(f, kKB2Write, rec), 0x27,
                "01" "04" "050607" "e803" "d007" "b80b" + rep("ff" "ffffff" "ff00ff00ff00", 4), 0x00);
        }
        {
            const QByteArray pairs = "01" "0405" "0504" + rep("ffff", 27);
            STU_BoardFromEND end;
            end.fillUnused();
            end.key[0] = end.pairKey[1] = 0x04;
            end.pairKey[0] = end.key[1] = 0x05;
            STU_BoardFromSOCD socd;
            // Assigns just the shared base part, since the record types differ. The three commands
            // can then be held against the same payload.
            static_cast<KB2KeyPairs &>(socd) = end;
            STU_BoardFromRS rs;
            static_cast<KB2KeyPairs &>(rs) = end;
            f = dirtyFrame();
            row("end", f, kb2_build_end(f, kKB2Write, end), 0x28, pairs, 0x00);
            f = dirtyFrame();
            row("socd", f, kb2_build_socd(f, kKB2Write, socd), 0x2C, pairs, 0x00);
            f = dirtyFrame();
            row("rs", f, kb2_build_rs(f, kKB2Write, rs), 0x2D, pairs, 0x00);
        }
        {
            // A colour read as the colour sweep sends it.
            STU_BoardFromKRGB rec;
            for (int i = 0; i < 14; ++i)
                rec.key[size_t(i)] = uint8_t(0x04 + i);
            // Only the first key has a colour; the others go out as zeros. The payload begins with
            // 00 for a read, where the write rows begin with 01.
            rec.red[0] = rec.green[0] = rec.blue[0] = 0xFF;
            QByteArray entries = "04ffffff";
            for (int i = 1; i < 14; ++i)
                entries += QByteArray::number(0x04 + i, 16).rightJustified(2, '0') + "000000";
            f = dirtyFrame();
            row("key colours read", f, kb2_build_krgb(f, kKB2Read, rec), 0x2A, "00" + entries, 0x00);
        }

        f = dirtyFrame();
        row("probe", f, kb2_build_board_probe(f), 0x01, "ffff", 0xFF);
        {
            uint8_t answer[16];
            uint8_t datum[16];
            for (int i = 0; i < 16; ++i) {
                answer[i] = uint8_t(i);
                datum[i] = uint8_t(0x10 + i);
            }
            f = dirtyFrame();
            row("fw unlock", f, kb2_build_fw_unlock(f, 2, answer, datum), 0x08,
                "02" "10" + bytesHex(0, 16) + "10" + bytesHex(0x10, 16) + "ffff", 0xFF);
        }
        f = dirtyFrame();
        row("fw erase", f, kb2_build_fw_erase(f, 1024), 0x09, "00000000" "00040000" "ff", 0xFF);
        f = dirtyFrame();
        row("fw restart", f, kb2_build_fw_restart(f), 0x0A, "ffff", 0xFF);
        f = dirtyFrame();
        row("fw finish", f, kb2_build_fw_finish(f, 1024, 0xBEEF), 0x0B,
            "00000000" "00040000" "efbe" "ffff", 0xFF);
        f = dirtyFrame();
        row("fw crc query", f, kb2_build_fw_crc_query(f, 1024), 0x0E, "00000000" "00040000" "ffff", 0xFF);
        {
            QByteArray block;
            for (int i = 0; i < 300; ++i)
                block.append(char(i));
            const auto *data = reinterpret_cast<const uint8_t *>(block.constData());
            f = dirtyFrame();
            // The tail of a 1024-byte image in blocks of 244: four full blocks end at offset 976
            // (0x03D0), which leaves 48 bytes (0x30).
            row("fw write last block", f, kb2_build_fw_write(f, 976, data, 48), 0x0C,
                "d0030000" "3000" + block.left(48).toHex(), 0xFF);
            f = dirtyFrame();
            // The largest block: 4 offset bytes, 2 length bytes and 244 data bytes make 250, with
            // the header 254 of the 256 bytes.
            row("fw write full block", f, kb2_build_fw_write(f, 0, data, 244), 0x0C,
                "00000000" "f400" + block.left(244).toHex(), 0xFF);
            f = dirtyFrame();
            row("fw write cut to 244", f, kb2_build_fw_write(f, 0, data, 300), 0x0C,
                "00000000" "f400" + block.left(244).toHex(), 0xFF);
        }
    }
    // clang-format on

    void builders()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, checksum);
        QFETCH(int, command);
        QFETCH(QByteArray, payload);
        QFETCH(int, filler);

        const QByteArray expected = QByteArray::fromHex(payload);
        const int n = expected.size();
        QCOMPARE(uint8_t(frame[0]), uint8_t(0x5C));
        QCOMPARE(int(uint8_t(frame[1])), n);
        QCOMPARE(int(uint8_t(frame[2])), command);
        QCOMPARE(int(uint8_t(frame[3])), checksum);
        // Compared as hex text, so a failure prints readable bytes. The rows have to use lowercase
        // digits, as toHex() does.
        QCOMPARE(frame.mid(4, n).toHex(), payload);
        // Everything behind the payload, up to the end of the buffer, must be filler: 249 bytes
        // for a payload of 3.
        QCOMPARE(frame.mid(4 + n), QByteArray(KB2Frame::kSize - 4 - n, char(filler)));
        // The checksum the builder stored is the one the keyboard checks.
        QCOMPARE(_kb2_Decode(reinterpret_cast<const uint8_t *>(frame.constData()), 256), n + 4);
    }

    // Literal frames, checksum included: 93 and c0 are fixed here, so a change of the checksum
    // rule fails even when builder and decoder change together.
    void knownFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("expected");
        KB2Frame f;
        kb2_build_board_probe(f);
        QTest::newRow("probe") << wholeBuffer(f).left(6) << QByteArray("5c020193ffff");
        kb2_build_layout_query(f, 0, 1);
        QTest::newRow("layout rows 0 and 1") << wholeBuffer(f).left(7) << QByteArray("5c032bc0000001");
        kb2_build_sys(f, KB2ItemQueryWin);
        QTest::newRow("win query") << wholeBuffer(f).left(7)
                                   << QByteArray("5c030093"
                                                 "21ffff");
    }

    void knownFrames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, expected);
        QCOMPARE(frame.toHex(), expected);
    }

    // A reply carries the request's command with the top bit set, 0x23 giving 0xA3, and 0xFF is
    // accepted as well. A request's own number does not count as a reply to it.
    void replyMatching()
    {
        QVERIFY(kb2_is_reply_to(0xA3, KB2CmdKeyParams));
        QVERIFY(kb2_is_reply_to(0xFF, KB2CmdKeyParams));
        QVERIFY(kb2_is_reply_to(0x80, KB2CmdSystem));
        QVERIFY(!kb2_is_reply_to(0xA4, KB2CmdKeyParams));
        QVERIFY(!kb2_is_reply_to(0x23, KB2CmdKeyParams));
    }

    void boardInfoReply()
    {
        // The pushes follow the wire order: status, board id, a 16-bit value, mode, then three
        // text slots of 17 bytes each.
        KB2Frame reply;
        reply.begin(0x81, 0x00);
        kb2_push_u8(reply, 0);           // status
        kb2_push_u32(reply, 0x09000102); // board id, model byte 9
        kb2_push_u16(reply, 0x3412);
        kb2_push_u8(reply, 0xFF); // bootloader only
        const QByteArray serial = "SN-0001";
        // The explicit size of 14 keeps the zero byte and the junk behind it. The text read back
        // must end at the zero.
        const QByteArray version = QByteArray("V1.0-Boot\0junk", 14);
        const QByteArray third(40, 'x'); // claims more than its slot
        // One slot is a length byte and 16 characters padded with zeros. The length is written as
        // passed in, so it can claim more than the slot holds.
        auto slot = [&](const QByteArray &text, int lengthByte) {
            QByteArray s(17, '\0');
            s[0] = char(lengthByte);
            for (int i = 0; i < qMin(16, text.size()); ++i)
                s[1 + i] = text[i];
            for (char c : s)
                kb2_push_u8(reply, uint8_t(c));
        };
        slot(serial, serial.size());
        slot(version, version.size());
        slot(third, 200);
        // Comes after the last push, as the checksum is taken over the finished frame.
        reply.bytes[3] = kb2_checksum(reply);

        const STU_BoardInfo2 info = kb2_read_board_info(reply);
        QCOMPARE(info.boardId, 0x09000102u);
        QCOMPARE(int(info.modelByte()), 9);
        QCOMPARE(int(info.value), 0x3412);
        QCOMPARE(int(info.mode), 0xFF);
        QCOMPARE(int(info.reserved), 0);
        QCOMPARE(QByteArray(info.serial), serial);
        QCOMPARE(QByteArray(info.version), QByteArray("V1.0-Boot"));
        // The claimed length of 200 is cut to 16, and the terminating zero sits at index 16.
        QCOMPARE(QByteArray(info.thirdText), QByteArray(16, 'x'));
        QCOMPARE(int(info.thirdText[16]), 0);
    }
};

TANDRY_TEST_GUILESS_MAIN(TestKB2Commands)
#include "tst_kb2commands.moc"
