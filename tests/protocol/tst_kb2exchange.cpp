// One exchange over a stand-in for hidapi: what it writes, what it reads,
// and how it tells the keyboard took the request.

#include "FakeHidApi.h"
#include "HidUSB.h"
#include "KB2Commands.h"
#include "KB2Exchange.h"
#include "ReplyFrame.h"
#include "ResetEachCase.h"

#include <QtTest>

namespace {

using Outcome = KB2Exchange::Outcome;

// The reports a reply travels in.
QList<QByteArray> reportsOf(const KB2Frame &frame)
{
    // Each report is a full kReportSize slice of the frame buffer, so the last one also carries
    // the filler behind the frame.
    QList<QByteArray> out;
    for (int at = 0; at < frame.length(); at += HidUSB::kReportSize)
        out << QByteArray(reinterpret_cast<const char *>(frame.data()) + at, HidUSB::kReportSize);
    return out;
}

const QByteArray kKeyEcho = QByteArray::fromHex("0004010500"); // status 0, one entry
const QByteArray kLateName = QByteArray::fromHex("0026414243");

} // namespace

Q_DECLARE_METATYPE(KB2Exchange::Outcome)

class TestKB2Exchange : public QObject
{
    Q_OBJECT

private:
    // Declared first because m_exchange is constructed from it, and members are constructed in
    // order of declaration.
    HidUSB m_transport;
    KB2Exchange m_exchange{m_transport};
    KB2Frame m_request;

private slots:
    // The transport lives as long as the test object, so each case gets a fresh fake keyboard and
    // a newly opened handle, which cleanup() closes again.
    void init()
    {
        FakeHid::reset();
        FakeHid::Device keyboard;
        keyboard.path = "/dev/hidraw0";
        FakeHid::state().devices = {keyboard};
        QVERIFY(m_transport.openPath("/dev/hidraw0"));
        // The request of the cases is a read of the key parameters, command 0x23, so 0xA3 is the
        // reply that belongs to it.
        kb2_build_key(m_request, kKB2Read, STU_BoardFromKey());
    }

    void cleanup() { m_transport.close(); }

    void outcomes_data()
    {
        QTest::addColumn<QList<QByteArray>>("input"); // the replies waiting, as reports
        QTest::addColumn<int>("failWrite");           // result of a failing write; 0: none fails
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QList<int>>("commands"); // of the valid frames read, in order
        // Index in result.frames of the frame that answered, -1 when none did.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("code");

        const auto reply = [](uint8_t command, const QByteArray &payload) {
            return reportsOf(replyFrame(command, payload));
        };
        QTest::newRow("acknowledged")
            << reply(0xA3, kKeyEcho) << 0 << Outcome::Acknowledged << QList<int>{0xA3} << 0 << 0;
        QTest::newRow("generic reply")
            << reply(0xFF, QByteArray(1, 0)) << 0 << Outcome::Acknowledged << QList<int>{0xFF} << 0 << 0;
        // Status 3 refuses the request, yet the frame is still its answer: index 0, code -1.
        QTest::newRow("refused") << reply(0xA3, QByteArray::fromHex("03")) << 0 << Outcome::Refused
                                 << QList<int>{0xA3} << 0 << -1;
        // A late reply of an earlier request in front of this one's.
        QTest::newRow("late reply in front") << reply(0x80, kLateName) + reply(0xA3, kKeyEcho) << 0
                                             << Outcome::Acknowledged << QList<int>{0x80, 0xA3} << 1 << 0;
        // A valid frame that belongs to another request gives -2; the two rows after this one read
        // no valid frame at all and give -8.
        QTest::newRow("only another reply")
            << reply(0x80, kLateName) << 0 << Outcome::Unanswered << QList<int>{0x80} << -1 << -2;
        QTest::newRow("garbled") << QList<QByteArray>{QByteArray(64, 0x5C)} << 0 << Outcome::Unanswered
                                 << QList<int>{} << -1 << -8;
        QTest::newRow("silent") << QList<QByteArray>{} << 0 << Outcome::Unanswered << QList<int>{} << -1
                                << -8;
        // Nothing is read after a write that failed: the waiting reply is
        // another exchange's.
        QTest::newRow("write failed")
            << reply(0xA3, kKeyEcho) << -1 << Outcome::NotSent << QList<int>{} << -1 << -1;
    }

    void outcomes()
    {
        QFETCH(QList<QByteArray>, input);
        QFETCH(int, failWrite);
        QFETCH(Outcome, outcome);
        QFETCH(QList<int>, commands);
        QFETCH(int, answer);
        QFETCH(int, code);
        FakeHid::state().input = input;
        if (failWrite != 0) {
            FakeHid::state().failWriteAt = 0;
            FakeHid::state().failResult = failWrite;
        }

        const KB2Exchange::Result result = m_exchange.exchange(m_request, KB2Exchange::Wait::within(20));
        QCOMPARE(result.outcome(), outcome);
        QList<int> read;
        for (const KB2Frame &frame : result.frames)
            read << frame.command();
        QCOMPARE(read, commands);
        QCOMPARE(result.answer, answer);
        QCOMPARE(result.code(), code);
        // The waiting report must stay untouched after a failed write. In the other cases the
        // exchange has to empty the queue, or a leftover report would meet the next request.
        if (failWrite != 0)
            QCOMPARE(FakeHid::state().reads, 0);
        else
            QVERIFY(FakeHid::state().input.isEmpty());
    }

    // The probe writes again while a write fails, and a closed handle
    // counts as written: the read then finds nothing.
    void writeAttemptsAndAClosedHandle()
    {
        FakeHid::state().failWriteAt = 0;
        FakeHid::state().input = reportsOf(replyFrame(0xA3, kKeyEcho));
        // A copy, since sendAndReceive() puts the reply into the frame it is given: the command is
        // 0xA3 afterwards. The closed case below therefore starts from m_request again.
        KB2Frame frame = m_request;
        const KB2Exchange::Result retried =
            m_exchange.sendAndReceive(frame, KB2Exchange::Wait::within(20), 5);
        // The first write fails and the second goes through, so the attempts stop at two.
        QCOMPARE(FakeHid::state().reports.size(), 2);
        QCOMPARE(retried.code(), 0);
        QCOMPARE(int(frame.command()), 0xA3);

        m_transport.close();
        frame = m_request;
        const KB2Exchange::Result closed = m_exchange.sendAndReceive(frame, KB2Exchange::Wait::within(20), 5);
        // The code is -8, as for a silent keyboard, where a failed write gives -1, although the
        // outcome is NotSent in both cases.
        QCOMPARE(closed.written, 0);
        QCOMPARE(closed.outcome(), Outcome::NotSent);
        QCOMPARE(closed.code(), -8);
    }

    void boardInformation()
    {
        // Status 00, the board id with its low byte first (c3 b2 a1 09 is 0x09A1B2C3), a 16-bit
        // value and the mode.
        QByteArray payload = QByteArray::fromHex("00"
                                                 "c3b2a109"
                                                 "3412"
                                                 "42");
        // A slot is a length byte and 16 characters: "SN1" becomes 03, the three letters and 13
        // zeros.
        for (const QByteArray &text : {QByteArray("SN1"), QByteArray("V1"), QByteArray("X")})
            payload += char(text.size()) + text + QByteArray(16 - text.size(), 0);
        FakeHid::state().input = reportsOf(replyFrame(0x81, payload));
        STU_BoardInfo2 info;
        QCOMPARE(m_exchange.queryBoardInfo(info, KB2Exchange::Wait::within(20)), 0);
        QCOMPARE(info.boardId, 0x09A1B2C3u);
        QCOMPARE(int(info.reserved), 56);
        QCOMPARE(QByteArray(info.serial), QByteArray("SN1"));
        QCOMPARE(int(uint8_t(FakeHid::state().reports.value(0)[3])), 0x01); // the probe went out

        // The generic reply acknowledges the key request in the table above, but it holds no board
        // data: the query fails with -1 and the record keeps its zero id.
        FakeHid::state().input = reportsOf(replyFrame(0xFF, QByteArray(1, 0)));
        STU_BoardInfo2 none;
        QCOMPARE(m_exchange.queryBoardInfo(none, KB2Exchange::Wait::within(20)), -1);
        QCOMPARE(none.boardId, 0u);
    }
};

TANDRY_TEST_GUILESS_MAIN(TestKB2Exchange)
#include "tst_kb2exchange.moc"
