// What the device worker puts on the wire for each request type, and how it
// cuts the reports of one read into reply frames.

#include "KB2Commands.h"
#include "KB2ReportBuffer.h"
#include "KB2Request.h"
#include "ReplyFrame.h"
#include "ResetEachCase.h"

#include <QtTest>

namespace {

// Four different bytes, so a dropped or swapped one shows. Of the rows below, basic information
// alone carries them, as 11223344 right after the checksum.
const uint8_t kSession[4] = {0x11, 0x22, 0x33, 0x44};

// The reports a frame travels in.
QList<QByteArray> reportsOf(const KB2Frame &f)
{
    QList<QByteArray> out;
    // Each report is copied at its full 64 bytes, so the last one also takes the padding stored
    // behind the frame's end. The three-report matrix frame gives copies from offsets 0, 64 and
    // 128.
    for (int at = 0; at < f.length(); at += 64)
        out << QByteArray(reinterpret_cast<const char *>(f.data()) + at, 64);
    return out;
}

KB2ReportBuffer bufferOf(const QList<QByteArray> &reports)
{
    KB2ReportBuffer buffer;
    for (const QByteArray &r : reports)
        buffer.push(reinterpret_cast<const uint8_t *>(r.constData()), r.size());
    return buffer;
}

QByteArray frameBytes(const KB2Frame &f)
{
    return QByteArray(reinterpret_cast<const char *>(f.data()), f.length());
}

} // namespace

class TestKeyboardActionEncoding : public QObject
{
    Q_OBJECT

private slots:
    void requestDefaultsMarkOnlyTheFirstEntryUnused();
    void requestTypesEncode_data();
    void requestTypesEncode();
    void reportsSplitIntoFrames_data();
    void reportsSplitIntoFrames();
    void bufferKeepsAtMost255Reports();
};

// Entry 0 of the lists carries the unused mark, and where entry 1 is checked it is zero. A record
// meant to be unused throughout therefore needs its fillUnused() as well.
void TestKeyboardActionEncoding::requestDefaultsMarkOnlyTheFirstEntryUnused()
{
    const STU_BoardRequest r = initBoardRequest();
    QCOMPARE(r.type, int32_t(KB2ReqNone));
    QCOMPARE(int(r.writeFlag), 1);
    QCOMPARE(int(r.keyParams.key[0]), 0xFF);
    // The mark is 0x00FF here, as in the travels below, while the macro offset uses 0xFFFF.
    QCOMPARE(int(r.keyParams.value[0]), 0x00FF);
    QCOMPARE(int(r.keyParams.key[1]), 0);
    QCOMPARE(int(r.dks.travel[0]), 0x00FF);
    QCOMPARE(int(r.dks.bindKey[3][0]), 0xFF);
    QCOMPARE(int(r.mpt.travel[2][0]), 0x00FF);
    QCOMPARE(int(r.tgl.time[0]), 0xFF);
    QCOMPARE(int(r.rs.pairKey[0]), 0xFF);
    QCOMPARE(int(r.rs.pairKey[1]), 0);
    QCOMPARE(int(r.macro.count), 0xFF);
    QCOMPARE(int(r.macro.offset), 0xFFFF);
    QCOMPARE(int(r.keyColours.blue[0]), 0xFF);
    QCOMPARE(int(r.keyColours.blue[1]), 0);
    QCOMPARE(int(r.sensitivity.gdBi), 0);
    QCOMPARE(int(r.lighting.bitmap), 0);
}

void TestKeyboardActionEncoding::requestTypesEncode_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("frame"); // header without checksum, then payload

    const QByteArray none;
    // The second byte counts what follows the checksum: four session bytes and two of FF make 6.
    QTest::newRow("basic information") << 1 << QByteArray::fromHex("5C0601 11223344FFFF");
    QTest::newRow("store") << 13 << QByteArray::fromHex("5C0300 02FFFF");
    QTest::newRow("factory reset") << 14 << QByteArray::fromHex("5C0300 11FFFF");
    QTest::newRow("query Win") << 15 << QByteArray::fromHex("5C0300 21FFFF");
    QTest::newRow("query Mac") << 16 << QByteArray::fromHex("5C0300 22FFFF");
    QTest::newRow("query name") << 17 << QByteArray::fromHex("5C0300 26FFFF");
    QTest::newRow("query precision") << 18 << QByteArray::fromHex("5C0300 25FFFF");
    QTest::newRow("switch Win") << 19 << QByteArray::fromHex("5C0300 30FFFF");
    QTest::newRow("switch Mac") << 20 << QByteArray::fromHex("5C0300 31FFFF");
    QTest::newRow("layout rows") << 21 << QByteArray::fromHex("5C032B 000405");
    QTest::newRow("calibration start") << 22 << QByteArray::fromHex("5C0300 0CFFFF");
    QTest::newRow("calibration end") << 23 << QByteArray::fromHex("5C0300 0DFFFF");
    QTest::newRow("matrix read") << 25 << QByteArray::fromHex("5C0412 0601FFFF");
    QTest::newRow("polling rate") << 27 << QByteArray::fromHex("5C0400 5007FFFF");
    // Length 0x0F is 15: the cleared write flag and 14 bytes of record.
    QTest::newRow("sensitivity read") << 11 << QByteArray::fromHex("5C0F29 00") + QByteArray(14, 0);
    // An empty frame stands for a type the encoder refuses: here 0, 26, 28 and a negative value.
    QTest::newRow("type 0") << 0 << none;
    QTest::newRow("type 26") << 26 << none;
    QTest::newRow("type 28") << 28 << none;
    QTest::newRow("negative type") << -3 << none;
}

void TestKeyboardActionEncoding::requestTypesEncode()
{
    QFETCH(int, type);
    QFETCH(QByteArray, frame);

    STU_BoardRequest r = initBoardRequest();
    r.type = type;
    // Each parameter gets a number of its own, so the rows show which one a type sends: 4 and 5
    // for the layout rows, 6 for the matrix item, 7 for the polling rate.
    r.layoutRowA = 4;
    r.layoutRowB = 5;
    r.matrix.item = 6;
    r.parameter = 7;
    if (type == KB2ReqSensitivity)
        r.writeFlag = 0;
    KB2Frame encoded;
    // Stale bytes the encoder has to clear: a refused request must leave the frame as new, and a
    // queued one must leave zero behind its end.
    encoded.bytes.fill(0xAA);
    const bool queued = kb2_encode_request(r, kSession, encoded);
    QCOMPARE(queued, !frame.isEmpty());
    if (!queued) {
        QCOMPARE(encoded.bytes, KB2Frame().bytes);
        return;
    }
    QByteArray sent = frameBytes(encoded);
    // The checksum at index 3 is checked against kb2_checksum and then cut out, since the rows
    // leave it out of their expected bytes.
    QCOMPARE(int(uint8_t(sent[3])), int(kb2_checksum(encoded)));
    sent.remove(3, 1);
    QCOMPARE(sent.toHex(' '), frame.toHex(' '));
    // Queued frames are zero-filled past their end.
    QCOMPARE(int(encoded.bytes[size_t(encoded.length())]), 0);
}

void TestKeyboardActionEncoding::reportsSplitIntoFrames_data()
{
    QTest::addColumn<QList<QByteArray>>("reports");
    QTest::addColumn<QList<int>>("commands");
    // A read can yield good frames and an error at once, so both are listed: 0 is no error, -1 an
    // empty read, -2 junk, -4 a frame cut short, -5 a wrong checksum.
    QTest::addColumn<int>("error");

    const KB2Frame win = replyFrame(0x80, QByteArray::fromHex("002101"));
    const KB2Frame name = replyFrame(0x80, QByteArray::fromHex("0026") + QByteArray("ABC"));
    const KB2Frame matrix = replyFrame(0x92, QByteArray(2 + 126, 0x07)); // three reports
    KB2Frame corrupt = win;
    // Flips every bit of the checksum and leaves the payload intact, so the checksum is the one
    // reason to drop the frame.
    corrupt.bytes[3] ^= 0xFF;
    QByteArray junk(64, char(0x33));

    QTest::newRow("nothing") << QList<QByteArray>() << QList<int>() << -1;
    QTest::newRow("one frame") << reportsOf(win) << QList<int>{0x80} << 0;
    QTest::newRow("late reply then current")
        << reportsOf(name) + reportsOf(win) << QList<int>{0x80, 0x80} << 0;
    QTest::newRow("frame of three reports, then one")
        << reportsOf(matrix) + reportsOf(win) << QList<int>{0x92, 0x80} << 0;
    QTest::newRow("junk before the reply")
        << QList<QByteArray>{junk} + reportsOf(win) << QList<int>{0x80} << -2;
    QTest::newRow("bad checksum, then a good frame")
        << reportsOf(corrupt) + reportsOf(win) << QList<int>{0x80} << -5;
    QTest::newRow("frame cut short") << reportsOf(matrix).mid(0, 2) << QList<int>() << -4;
}

void TestKeyboardActionEncoding::reportsSplitIntoFrames()
{
    QFETCH(QList<QByteArray>, reports);
    QFETCH(QList<int>, commands);
    QFETCH(int, error);

    const KB2ReportBuffer::Frames frames = bufferOf(reports).frames();
    QList<int> got;
    for (const KB2Frame &f : frames.valid) {
        got << f.command();
        // Nothing of the next frame shows behind this one.
        for (int i = f.length(); i < KB2Frame::kSize; ++i)
            QCOMPARE(int(f.bytes[size_t(i)]), 0);
    }
    QCOMPARE(got, commands);
    QCOMPARE(frames.error, error);
    // Picks out the row with the late reply, the one with two reports and two commands. Its name
    // text starts two bytes into the payload, behind 00 and 26; finding ABC there shows the frames
    // were not swapped or overwritten.
    if (commands.size() == 2 && reports.size() == 2)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(frames.valid[0].payload()) + 2, 3),
                 QByteArray("ABC"));
}

void TestKeyboardActionEncoding::bufferKeepsAtMost255Reports()
{
    const QByteArray report = reportsOf(replyFrame(0x80, QByteArray::fromHex("002101"))).value(0);
    KB2ReportBuffer buffer;
    for (int i = 0; i < KB2ReportBuffer::kCapacity; ++i)
        QVERIFY(buffer.push(reinterpret_cast<const uint8_t *>(report.constData()), report.size()));
    // Report 256 is refused and leaves the 255 held ones alone. Each of them is a whole frame, so
    // frames() returns 255 as well.
    QVERIFY(!buffer.push(reinterpret_cast<const uint8_t *>(report.constData()), report.size()));
    QCOMPARE(buffer.count(), 255);
    QCOMPARE(int(buffer.frames().valid.size()), 255);
}

TANDRY_TEST_GUILESS_MAIN(TestKeyboardActionEncoding)
#include "tst_keyboardaction_encoding.moc"
