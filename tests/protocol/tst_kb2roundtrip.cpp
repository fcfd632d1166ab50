// Every record through its builder and back through its reader, with no
// worker and no keyboard: a reply carries a record the way the request that
// writes it does (the status byte stands where the rw byte was), so what
// the builder writes the reader must give back field for field. Then the
// replies that answer no record, built by hand.

#include "KB2Commands.h"
#include "ReplyFrame.h"
#include "ResetEachCase.h"

#include <QtTest>

#include <functional>
#include <type_traits>

namespace {

using Fields = QList<quint32>;

// Every field of a record, flattened in declaration order.
template<typename T>
void append(Fields &out, const T &value)
{
    // Arrays of any depth recurse down to their numbers, element by element. The widening to
    // quint32 treats the written and the read side alike, so it cannot make equal fields differ.
    if constexpr (std::is_arithmetic_v<T>)
        out.append(quint32(value));
    else
        for (const auto &element : value)
            append(out, element);
}

// The fold over the comma runs left to right, so the output follows the order of the member
// pointers given. Both sides of a comparison pass through the same list, which makes the index
// QCOMPARE reports lead back to one field.
template<typename R, typename... Members>
Fields fieldsOf(const R &r, Members R::*...members)
{
    Fields out;
    (append(out, r.*members), ...);
    return out;
}

// This and the overloads below decide what is compared: a member missing from its list could be
// lost on the way and the test would still pass. A field added to a record needs adding here and
// in its row of recordsRoundTrip_data().
Fields fields(const STU_BoardFromPRGB &r)
{
    using R = STU_BoardFromPRGB;
    return fieldsOf(r, &R::background, &R::bitmap, &R::rgb_mode, &R::rgb_speed, &R::grayscale, &R::colors,
                    &R::rgb_sleep, &R::rgb_color);
}

Fields fields(const STU_BoardFromDB &r)
{
    using R = STU_BoardFromDB;
    return fieldsOf(r, &R::ticks, &R::db1, &R::db2, &R::db3, &R::gdBi, &R::dt_dB, &R::dt_RdB);
}

Fields fields(const STU_BoardFromMACRO &r)
{
    using R = STU_BoardFromMACRO;
    return fieldsOf(r, &R::action, &R::count, &R::offset);
}

Fields fields(const STU_BoardFromKey &r)
{
    using R = STU_BoardFromKey;
    return fieldsOf(r, &R::key, &R::param, &R::value);
}

Fields fields(const STU_BoardFromMT &r)
{
    using R = STU_BoardFromMT;
    return fieldsOf(r, &R::key, &R::holdKey, &R::tapKey, &R::time);
}

Fields fields(const STU_BoardFromTGL &r)
{
    using R = STU_BoardFromTGL;
    return fieldsOf(r, &R::key, &R::toggleKey, &R::time);
}

Fields fields(const STU_BoardFromTDKS &r)
{
    using R = STU_BoardFromTDKS;
    return fieldsOf(r, &R::key, &R::bindKey, &R::action, &R::travel);
}

Fields fields(const STU_BoardFromDDKS &r)
{
    using R = STU_BoardFromDDKS;
    return fieldsOf(r, &R::key, &R::bindKey, &R::travel);
}

// The END, SOCD and RS records all come through this overload, so only these two members of theirs
// are compared.
Fields fields(const KB2KeyPairs &r) { return fieldsOf(r, &KB2KeyPairs::key, &KB2KeyPairs::pairKey); }

Fields fields(const STU_BoardFromKRGB &r)
{
    using R = STU_BoardFromKRGB;
    return fieldsOf(r, &R::key, &R::red, &R::green, &R::blue);
}

// Distinct values everywhere, 16-bit ones above 255, so that a field read
// from the wrong place, with the wrong width or for the wrong entry shows.
template<typename T>
void number(T &value, quint32 &next)
{
    if constexpr (std::is_arithmetic_v<T>) {
        // A single byte gets 0 to 250 and starts over after 251 values. Wider types start at 256
        // times their size: with next at 5, a 16-bit field gets 512 + 35 = 547, or 0x0223, whose
        // two bytes differ, so a swap or a lost high byte shows.
        value = T(sizeof(T) == 1 ? next % 251 : 0x0100 * sizeof(T) + next * 7);
        // The counter is the caller's, so numbering carries on from one element to the next and
        // from one member to the next.
        ++next;
    } else {
        for (auto &element : value)
            number(element, next);
    }
}

// The seed is this function's own copy, advanced by number() through the members in the order
// listed. A member not listed keeps what a default record has, so the caller must set it if it is
// to be tested.
template<typename R, typename... Members>
R numbered(quint32 seed, Members R::*...members)
{
    R r;
    (number(r.*members, seed), ...);
    return r;
}

// Reaches key and pairKey by name and not by member pointer: &R::key has the type of the class
// that declares key, and where that is a base of R, numbered() could not deduce it.
template<typename R>
R numberedPairs(quint32 seed)
{
    R r;
    number(r.key, seed);
    number(r.pairKey, seed);
    return r;
}

// What one run yields: both sides flattened, plus counts that tell a reply the reader turned down
// from one it read wrongly.
struct RoundTrip {
    Fields written;
    Fields read;
    int entries = 0; // read back; the record's own count for a multi-entry record
    int expectedEntries = 0;
};
using Run = std::function<RoundTrip()>;

// A fixed record: what its reader gives back, or nothing.
template<typename R, typename Build, typename Read>
Run fixed(const R &record, Build build, Read read)
{
    // Captured by value, because the run is called from recordsRoundTrip(), long after the data
    // function's local record has gone.
    return [=] {
        KB2Frame frame;
        // kKB2Read lands where a reply has its status, so the built frame passes as a reply only
        // because the reader takes that value as success.
        build(frame, kKB2Read, record);
        const std::optional<R> back = read(frame);
        // When the reader gives nothing, the entry count is 0 against an expected 1, so the case
        // fails there.
        return RoundTrip{fields(record), back ? fields(*back) : Fields{}, back ? 1 : 0, 1};
    };
}

template<typename R, typename Build, typename Read>
Run entries(const R &record, Build build, Read read)
{
    // Unlike fixed(), there is no optional here: the reader returns a record in any case and its
    // count says how many entries were filled. A full frame must fill all kEntries.
    return [=] {
        KB2Frame frame;
        build(frame, kKB2Read, record);
        const KB2Entries<R> back = read(frame);
        return RoundTrip{fields(record), fields(back.record), back.count, R::kEntries};
    };
}

} // namespace

// Lets a std::function be a test data column. The macro has to stand at global scope, hence after
// the unnamed namespace.
Q_DECLARE_METATYPE(Run)

class TestKB2RoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void recordsRoundTrip_data()
    {
        QTest::addColumn<Run>("run");

        STU_BoardFromPRGB lighting = numbered<STU_BoardFromPRGB>(1, &STU_BoardFromPRGB::colors);
        // Four different bytes, so a wrong byte order or a dropped byte shows.
        lighting.background = 0x11223344;
        lighting.bitmap = 0x13, lighting.rgb_mode = 21, lighting.rgb_speed = 4, lighting.grayscale = 3;
        lighting.rgb_sleep = 30, lighting.rgb_color = 6;
        QTest::newRow("lighting") << fixed(lighting, kb2_build_prgb, kb2_read_prgb);

        using DB = STU_BoardFromDB;
        QTest::newRow("sensitivity") << fixed(
            numbered<DB>(2, &DB::ticks, &DB::db1, &DB::db2, &DB::db3, &DB::gdBi, &DB::dt_dB, &DB::dt_RdB),
            kb2_build_db, kb2_read_db);

        // Numbering alone gives small words, the first being 1024 + 21 = 0x0415. Setting the top
        // bit makes it 0x80000415, so the highest byte has something to lose too.
        STU_BoardFromMACRO macro = numbered<STU_BoardFromMACRO>(3, &STU_BoardFromMACRO::action);
        for (uint32_t &word : macro.action)
            word |= 0x80000000u;
        // A full count, so that no action slot falls outside it.
        macro.count = STU_BoardFromMACRO::kMaxActions;
        macro.offset = 0x0312;
        QTest::newRow("macro") << fixed(macro, kb2_build_macro, kb2_read_macro);

        using Key = STU_BoardFromKey;
        QTest::newRow("key parameters")
            << entries(numbered<Key>(4, &Key::key, &Key::param, &Key::value), kb2_build_key, kb2_read_key);
        using MT = STU_BoardFromMT;
        QTest::newRow("MT") << entries(numbered<MT>(5, &MT::key, &MT::holdKey, &MT::tapKey, &MT::time),
                                       kb2_build_mt, kb2_read_mt);
        using TGL = STU_BoardFromTGL;
        QTest::newRow("TGL") << entries(numbered<TGL>(6, &TGL::key, &TGL::toggleKey, &TGL::time),
                                        kb2_build_tgl, kb2_read_tgl);
        using DKS = STU_BoardFromTDKS;
        QTest::newRow("DKS") << entries(
            numbered<DKS>(7, &DKS::key, &DKS::bindKey, &DKS::action, &DKS::travel), kb2_build_tdks,
            kb2_read_tdks);
        using MPT = STU_BoardFromDDKS;
        QTest::newRow("MPT") << entries(numbered<MPT>(8, &MPT::key, &MPT::bindKey, &MPT::travel),
                                        kb2_build_ddks, kb2_read_ddks);
        QTest::newRow("END") << entries(numberedPairs<STU_BoardFromEND>(9), kb2_build_end, kb2_read_end);
        QTest::newRow("SOCD") << entries(numberedPairs<STU_BoardFromSOCD>(10), kb2_build_socd, kb2_read_socd);
        QTest::newRow("RS") << entries(numberedPairs<STU_BoardFromRS>(11), kb2_build_rs, kb2_read_rs);
        using KRGB = STU_BoardFromKRGB;
        QTest::newRow("key colours") << entries(
            numbered<KRGB>(12, &KRGB::key, &KRGB::red, &KRGB::green, &KRGB::blue), kb2_build_krgb,
            kb2_read_krgb);
    }

    void recordsRoundTrip()
    {
        QFETCH(Run, run);
        const RoundTrip trip = run();
        // Compared before the fields, so that a short or refused read is reported as a wrong count
        // and not as a long list mismatch.
        QCOMPARE(trip.entries, trip.expectedEntries);
        QCOMPARE(trip.read, trip.written);
    }

    // A reply cut short gives what it holds whole, never the bytes past it.
    void shortRepliesGiveWhatTheyHold()
    {
        STU_BoardFromMT mt;
        mt.fillUnused();
        mt.key[0] = 0x04, mt.key[1] = 0x05, mt.key[2] = 0x06;
        KB2Frame frame;
        kb2_build_mt(frame, kKB2Read, mt);
        // Only the length byte changes: 1 for the status, 8 for two entries of four bytes, 3 of
        // the third, 12 in all. The rest of the record is still in the buffer, so a reader that
        // ignored the length would give 0x06 for key[2].
        frame.bytes[1] = 1 + 4 * 2 + 3; // two whole entries and part of a third
        const KB2Entries<STU_BoardFromMT> back = kb2_read_mt(frame);
        QCOMPARE(back.count, 2);
        QCOMPARE(int(back.record.key[1]), 0x05);
        QCOMPARE(int(back.record.key[2]), 0); // not read: as a default record has it

        // A fixed record is all or nothing: with a length too small for it the reader gives no
        // record, not a partly filled one.
        kb2_build_prgb(frame, kKB2Read, STU_BoardFromPRGB::defaults());
        frame.bytes[1] = 42;
        QVERIFY(!kb2_read_prgb(frame));
        kb2_build_db(frame, kKB2Read, STU_BoardFromDB::defaults());
        frame.bytes[1] = 14;
        QVERIFY(!kb2_read_db(frame));
    }

    void systemReplies_data()
    {
        QTest::addColumn<QByteArray>("payload");   // status, item, values
        QTest::addColumn<int>("osMode");           // -1: none
        QTest::addColumn<QList<int>>("precision"); // step, min, max; empty: none
        QTest::addColumn<int>("pollingRate");      // -1: none

        const QList<int> none;
        // Status 00, item 0x21, value 01. The value 01 gives mode 0 for the Win item and 1 for the
        // Mac item, ff gives 2 and 3, and any other value, or a missing one, gives none.
        QTest::newRow("Win mode on") << QByteArray::fromHex("002101") << 0 << none << -1;
        QTest::newRow("no Win mode") << QByteArray::fromHex("0021ff") << 2 << none << -1;
        QTest::newRow("Mac mode on") << QByteArray::fromHex("002201") << 1 << none << -1;
        QTest::newRow("no Mac mode") << QByteArray::fromHex("0022ff") << 3 << none << -1;
        QTest::newRow("Win mode, other answer") << QByteArray::fromHex("002105") << -1 << none << -1;
        QTest::newRow("mode cut short") << QByteArray::fromHex("0021") << -1 << none << -1;
        // The step is one byte, 0x19 = 25; the limits are 16-bit, low byte first: 64 00 = 100 and
        // 96 00 = 150.
        QTest::newRow("precision") << QByteArray::fromHex("00251964009600") << -1 << QList<int>{25, 100, 150}
                                   << -1;
        // The limits, 100 and 0x0FA0 = 4000, are in order, so it is the step of 0 alone that gets
        // this refused.
        QTest::newRow("precision step 0") << QByteArray::fromHex("0025006400a00f") << -1 << none << -1;
        QTest::newRow("precision max = min") << QByteArray::fromHex("00250a64006400") << -1 << none << -1;
        QTest::newRow("precision cut short") << QByteArray::fromHex("00250a640096") << -1 << none << -1;
        // This row and the next mark the boundary: 6 is given back, 7 gives nothing.
        QTest::newRow("polling rate 6") << QByteArray::fromHex("005006") << -1 << none << 6;
        QTest::newRow("polling rate 7") << QByteArray::fromHex("005007") << -1 << none << -1;
    }

    void systemReplies()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, osMode);
        QFETCH(QList<int>, precision);
        QFETCH(int, pollingRate);

        const KB2Frame frame = replyFrame(0x80, payload);
        const auto item = uint8_t(payload[1]);
        // A row needs at least its status and item, however short it is cut: payload[1] and the
        // dereference here both count on them.
        QCOMPARE(int(kb2_read_system(frame)->item), int(item));
        // The item picks the reader, so of a row's expected columns only the one for its item is
        // compared.
        if (item == KB2ItemQueryWin || item == KB2ItemQueryMac)
            QCOMPARE(kb2_read_os_mode(frame).value_or(-1), osMode);
        if (item == KB2ItemQueryPrecision) {
            const std::optional<KB2TravelLimits> limits = kb2_read_precision(frame);
            // An empty list stands for no limits, which is how the refused rows spell it.
            const QList<int> read =
                limits ? QList<int>{limits->stepUm, limits->minUm, limits->maxUm} : QList<int>();
            QCOMPARE(read, precision);
        }
        if (item == KB2ItemPollingRate)
            QCOMPARE(int(kb2_read_polling_rate(frame).value_or(0xFF)),
                     pollingRate == -1 ? 0xFF : pollingRate);
    }

    void keyboardName_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("name");
        // The explicit length, 4 + 1 + 4 = 9, keeps the bytes after the NUL in the text; without
        // it QByteArray would stop at the NUL itself.
        QTest::newRow("ends at NUL") << QByteArray("HE68\0junk", 9) << QStringLiteral("HE68");
        QTest::newRow("UTF-8") << QByteArray("键盘") << QStringLiteral("键盘");
        // Of 40 characters 32 come back, without a NUL to end them.
        QTest::newRow("cut at its slot") << QByteArray(40, 'n') << QString(32, QLatin1Char('n'));
    }

    void keyboardName()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, name);
        // The text follows the status 00 and the item 0x26.
        QCOMPARE(kb2_read_name(replyFrame(0x80, QByteArray::fromHex("0026") + text)), name);
    }

    void layoutRows()
    {
        // The status comes first, then 22 bytes a row: its number and 21 keys. Two rows make 45
        // bytes.
        QByteArray payload = QByteArray::fromHex("00");
        auto row = [&](int number, int first) {
            payload.append(char(number));
            for (int c = 0; c < 21; ++c)
                payload.append(char(first + c));
        };
        row(0, 0x10);
        row(9, 0x40); // no such row
        KB2LayoutRows rows = *kb2_read_layout_rows(replyFrame(0xAB, payload));
        QCOMPARE(int(rows.firstRow), 0);
        // The range comes from the row numbers as sent, so the row that is left out of rows still
        // counts as the last one.
        QCOMPARE(int(rows.lastRow), 9);
        QCOMPARE(int(rows.rows.size()), 1);
        QCOMPARE(int(rows.rows[0].row), 0);
        QCOMPARE(int(rows.rows[0].keys[20]), 0x10 + 20);
        // One byte short of 45. The whole reply is refused although row 0 is complete, unlike the
        // entry records, which keep what arrived whole.
        QVERIFY(!kb2_read_layout_rows(replyFrame(0xAB, payload.left(44))));
    }

    void matrixRows()
    {
        QByteArray words = QByteArray::fromHex("0002");
        // Three rows of 21 words, low byte first: word i reads as 0x1000 + i. The last,
        // depths[2][20], is word 2 * 21 + 20 = 62.
        for (int i = 0; i < 3 * 21; ++i)
            words.append(char(i)).append(char(0x10));
        QList<QList<quint16>> depths;
        QVERIFY(kb2_read_matrix_words(replyFrame(0x92, words), depths));
        QCOMPARE(depths.size(), 3);
        QCOMPARE(int(depths[2][20]), 0x1000 + 62);
        // With half of the last word gone the reader returns false, and depths still has its three
        // rows from the call before.
        QVERIFY(!kb2_read_matrix_words(replyFrame(0x92, words.chopped(1)), depths));
        QCOMPARE(depths.size(), 3);

        QByteArray bytes = QByteArray::fromHex("0003");
        // One byte a key here, so the same 126 bytes make six rows, and states[5][20] is byte 5 *
        // 21 + 20 = 125.
        for (int i = 0; i < 126; ++i)
            bytes.append(char(i));
        QList<QList<quint8>> states;
        QVERIFY(kb2_read_matrix_bytes(replyFrame(0x92, bytes), states));
        QCOMPARE(states.size(), 6);
        QCOMPARE(int(states[5][20]), 125);
        QVERIFY(!kb2_read_matrix_bytes(replyFrame(0x92, bytes.chopped(1)), states));
    }
};

TANDRY_TEST_GUILESS_MAIN(TestKB2RoundTrip)
#include "tst_kb2roundtrip.moc"
