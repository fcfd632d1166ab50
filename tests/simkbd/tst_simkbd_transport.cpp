// Enumeration, report transport, plugging, faults and the frame log of the
// simulated keyboard, seen through hidapi.
#include "Kb2TestLink.h"
#include "ResetEachCase.h"
#include "SimKbdControl.h"
#include "TestWaits.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

const QByteArray kProbe = QByteArray::fromHex("FFFF");
// A first byte of 0 asks for the setting and 1 writes it. Both requests are 15 bytes long.
const QByteArray kSensitivityRead = QByteArray(1, '\0') + QByteArray(14, '\0');

// 1 + 2 + 2 + 10 = 15 bytes, with the travel at offset 3. The reply to a read has it at offset 3
// as well, where the tests look it up.
QByteArray sensitivityWrite(uint16_t travel)
{
    return QByteArray(1, '\1') + Kb2TestLink::u16(0) + Kb2TestLink::u16(travel) + QByteArray(10, '\0');
}

} // namespace

// Each test starts from a reset keyboard with the link open on the interface that answers. Most go
// below Kb2TestLink and call hidapi on its handle, because the return values matter: 64 is a
// report, 0 a timeout and -1 a dead handle. SimKbdControl works from the other side, setting up
// the behaviour and reading back state and log.
class TestSimkbdTransport : public QObject
{
    Q_OBJECT

private:
    Kb2TestLink m_link;

private slots:
    void initTestCase() { QVERIFY2(Kb2TestLink::start(), "the simulated keyboard is not loaded"); }

    void init() { QVERIFY(m_link.resetAndOpen()); }

    void cleanup() { m_link.close(); }

    void enumeration()
    {
        // Zero for vendor and product matches any device, so this also proves that the list holds
        // the two simulated interfaces and nothing else.
        hid_device_info *all = hid_enumerate(0, 0);
        QVERIFY(all && all->next && !all->next->next);
        QCOMPARE(all->vendor_id, Kb2TestLink::kVendor);
        QCOMPARE(all->product_id, Kb2TestLink::kProduct);
        QCOMPARE(all->interface_number, 0);
        QCOMPARE(all->next->interface_number, 1);
        QVERIFY(QByteArray(all->path) != QByteArray(all->next->path));
        // The list owns the path strings, so it is freed after the last comparison that uses them.
        hid_free_enumeration(all);
        QVERIFY(!hid_enumerate(0x1234, 0));

        // The second argument is the index of the interface that answers, which moves to the first
        // one here.
        QCOMPARE(SimKbdControl::setInterfaces(3, 0), 0);
        QCOMPARE(Kb2TestLink::paths().size(), 3);
        // With three interfaces the valid indexes are 0 to 2. The refused call must leave the
        // earlier setup alone, which the exchange on the first path then shows.
        QCOMPARE(SimKbdControl::setInterfaces(3, 3), -1);
        QVERIFY(m_link.openPath(Kb2TestLink::paths().first()));
        QVERIFY(!m_link.exchange(0x01, kProbe).isEmpty());
    }

    void silentInterfaceWaitsOutTheTimeout()
    {
        // After a reset the first interface takes frames without answering them, unlike the one
        // open() picks.
        QVERIFY(m_link.openPath(Kb2TestLink::paths().first()));
        QVERIFY(m_link.send(Kb2TestLink::frame(0x01, kProbe)) > 0);
        QElapsedTimer t;
        t.start();
        unsigned char report[64];
        QCOMPARE(hid_read_timeout(m_link.device(), report, sizeof report, 120), 0);
        // Ten milliseconds less than the timeout, to allow for rounding between the two clocks. An
        // early return with 0 would still fail.
        QVERIFY(t.elapsed() >= 110);
        // The frame did arrive: the log notes it with the interface and the word unanswered, so
        // the silence is not a lost write.
        QVERIFY(SimKbdControl::log().find("# if0 unanswered 5C 02 01 93 FF FF") != std::string::npos);
    }

    void replyIsWaitingWhenWriteReturns()
    {
        // hidapi wants the report number in front of the 64 data bytes, hence 65. A read returns
        // the data without that number, so the reply's command is found at index 2.
        unsigned char report[65] = {0, 0x5C, 0x02, 0x01, 0x93, 0xFF, 0xFF};
        QCOMPARE(hid_write(m_link.device(), report, sizeof report), 65);
        // A timeout of 0 does not wait, so the reply has to be queued by the time hid_write
        // returns. Other tests read with 0 and rely on this.
        QCOMPARE(hid_read_timeout(m_link.device(), report, 64, 0), 64);
        QCOMPARE(report[2], uint8_t(0x81));

        report[0] = 1; // the keyboard has no numbered reports
        QCOMPARE(hid_write(m_link.device(), report, sizeof report), -1);
    }

    void latencyDelaysEveryReply()
    {
        SimKbdControl::setLatency(80);
        QElapsedTimer sinceSent;
        // Started before the send, so the time measured covers the whole delay, however long the
        // send itself takes.
        sinceSent.start();
        QVERIFY(m_link.send(Kb2TestLink::frame(0x01, kProbe)) > 0);
        unsigned char report[64];
        QCOMPARE(hid_read_timeout(m_link.device(), report, sizeof report, kWaitMs), 64);
        // A lower bound only: a loaded machine may read it later, never sooner.
        QVERIFY2(sinceSent.elapsed() >= 80, qPrintable(QString::number(sinceSent.elapsed())));
    }

    void stateSurvivesExitAndInit()
    {
        QVERIFY(!m_link.exchange(0x29, sensitivityWrite(1234)).isEmpty());
        const QStringList before = Kb2TestLink::paths();
        // The handle is closed before hid_exit, so what is read back later can come only from
        // state kept in the simulated keyboard, not from an open device.
        m_link.close();
        QCOMPARE(hid_exit(), 0);
        QCOMPARE(hid_init(), 0);
        QCOMPARE(Kb2TestLink::paths(), before);
        QVERIFY(m_link.open());
        QCOMPARE(Kb2TestLink::u16At(Kb2TestLink::payloadOf(m_link.exchange(0x29, kSensitivityRead)), 3),
                 1234);
    }

    void unplugAndPlug()
    {
        QVERIFY(!m_link.exchange(0x29, sensitivityWrite(1500)).isEmpty());
        const QStringList before = Kb2TestLink::paths();
        SimKbdControl::unplug();
        QVERIFY(Kb2TestLink::paths().isEmpty());
        unsigned char report[65] = {0, 0x5C, 0x02, 0x01, 0x93, 0xFF, 0xFF};
        // On a dead handle the write, the read and the string query all fail with -1. For the read
        // this differs from 0, which would mean a keyboard that is present but silent.
        QCOMPARE(hid_write(m_link.device(), report, sizeof report), -1);
        QCOMPARE(hid_read_timeout(m_link.device(), report, 64, 10), -1);
        wchar_t text[32];
        QCOMPARE(hid_get_serial_number_string(m_link.device(), text, 32), -1);

        // Back on the same device nodes, as hidraw hands out free ones
        // again; the handle of before stays dead all the same.
        SimKbdControl::plug();
        QCOMPARE(Kb2TestLink::paths(), before);
        QCOMPARE(hid_write(m_link.device(), report, sizeof report), -1);
        QCOMPARE(hid_read_timeout(m_link.device(), report, 64, 10), -1);
        // A new handle is needed although the path is the same. The sensitivity written before the
        // unplugging must still be there through it.
        QVERIFY(m_link.open());
        QCOMPARE(hid_get_serial_number_string(m_link.device(), text, 32), 0);
        QCOMPARE(QString::fromWCharArray(text), QString("SIM0KB2000000001"));
        QCOMPARE(Kb2TestLink::u16At(Kb2TestLink::payloadOf(m_link.exchange(0x29, kSensitivityRead)), 3),
                 1500);
    }

    // The two ways in which a handle can die under a reader that is already blocked.
    void waitingReaderWakesOnUnplugAndClose_data()
    {
        QTest::addColumn<bool>("closeHandle");
        QTest::newRow("unplug") << false;
        QTest::newRow("close") << true;
    }

    void waitingReaderWakesOnUnplugAndClose()
    {
        QFETCH(bool, closeHandle);
        // Starts at 1, which is neither a timeout, an error nor a full report, so the check below
        // cannot pass before the read has returned.
        std::atomic<int> result{1};
        // The thread gets the bare handle, so it does not touch m_link while this thread closes
        // it.
        hid_device *dev = m_link.device();
        std::thread reader([&] {
            unsigned char report[64];
            result = hid_read_timeout(dev, report, sizeof report, 20000);
        });
        // Waits until the reader is really blocked. Otherwise the handle could die before the read
        // begins, and the test would show a refused read instead of a wake-up.
        QTRY_COMPARE_WITH_TIMEOUT(SimKbdControl::value("waiting_readers"), 1LL, kWaitMs);
        if (closeHandle)
            m_link.close();
        else
            SimKbdControl::unplug();
        // The reader's own timeout would end in 0, so -1 shows that it was woken.
        QTRY_COMPARE_WITH_TIMEOUT(result.load(), -1, kWaitMs);
        reader.join();
    }

    void faults_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("value");
        QTest::newRow("no reply") << int(SimKbdControl::NoReply) << 0;
        QTest::newRow("bad checksum") << int(SimKbdControl::BadChecksum) << 0;
        QTest::newRow("status") << int(SimKbdControl::Status) << 5;
        QTest::newRow("wrong command") << int(SimKbdControl::WrongCommand) << 0x81;
        QTest::newRow("extra reports") << int(SimKbdControl::ExtraReports) << 2;
        QTest::newRow("delay") << int(SimKbdControl::Delay) << 150;
        QTest::newRow("hold") << int(SimKbdControl::Hold) << 0;
        QTest::newRow("unplug") << int(SimKbdControl::Unplug) << 0;
        // A patch packs the payload index into the upper bits and the new byte into the low eight:
        // 3 << 8 | 0x42 is 0x342, byte 3 set to 0x42.
        QTest::newRow("patch") << int(SimKbdControl::Patch) << (3 << 8 | 0x42);
        QTest::newRow("patch past the end") << int(SimKbdControl::Patch) << (20 << 8 | 0x42);
    }

    // Each row arms one fault for a single request of command 0x29, sends a write of 900 and reads
    // at once without waiting. That first result tells a queued reply (64) from one that is
    // missing or late (0) and from a lost keyboard (-1).
    void faults()
    {
        QFETCH(int, kind);
        QFETCH(int, value);
        QCOMPARE(SimKbdControl::addFault(0x29, SimKbdControl::Fault(kind), value, 1), 0);
        // Another command is not hit.
        QVERIFY(!Kb2TestLink::payloadOf(m_link.exchange(0x01, kProbe)).isEmpty());

        QVERIFY(m_link.send(Kb2TestLink::frame(0x29, sensitivityWrite(900))) > 0);
        unsigned char report[64];
        const int first = hid_read_timeout(m_link.device(), report, sizeof report, 0);
        // Copied now, since later reads reuse the report buffer.
        const QByteArray head(reinterpret_cast<const char *>(report), 64);
        switch (kind) {
        case SimKbdControl::NoReply:
            QCOMPARE(first, 0);
            QCOMPARE(SimKbdControl::value("gdBi"), 900); // carried out all the same
            break;
        case SimKbdControl::BadChecksum:
            QCOMPARE(first, 64);
            // The length byte plus 4 bytes of framing cuts the frame out of the padded report. A
            // bad checksum makes payloadOf return nothing.
            QVERIFY(Kb2TestLink::payloadOf(head.left(head[1] + 4)).isEmpty());
            break;
        case SimKbdControl::Status:
            QCOMPARE(first, 64);
            // Index 4 is the first payload byte behind the framing, which is the status.
            QCOMPARE(int(report[4]), 5);
            // 2000 is the value from the reset, so the write of 900 was dropped together with the
            // faked status.
            QCOMPARE(SimKbdControl::value("gdBi"), 2000); // not carried out
            break;
        case SimKbdControl::WrongCommand:
            QCOMPARE(first, 64);
            QCOMPARE(report[2], uint8_t(0x81));
            // The payload still parses, so the checksum fits the changed command. A caller has to
            // compare the command itself to notice.
            QVERIFY(!Kb2TestLink::payloadOf(head.left(head[1] + 4)).isEmpty());
            break;
        case SimKbdControl::ExtraReports:
            QCOMPARE(first, 64);
            for (int i = 0; i < 2; ++i) {
                unsigned char more[64];
                // The extra reports are exact copies of the first, already queued, and after the
                // two of them the queue is empty.
                QCOMPARE(hid_read_timeout(m_link.device(), more, sizeof more, 0), 64);
                QCOMPARE(QByteArray(reinterpret_cast<const char *>(more), 64), head);
            }
            QCOMPARE(hid_read_timeout(m_link.device(), report, sizeof report, 0), 0);
            break;
        case SimKbdControl::Delay:
            QCOMPARE(first, 0);
            // The limit is far above the 150 ms delay, so a slow machine does not fail here.
            QCOMPARE(hid_read_timeout(m_link.device(), report, sizeof report, 5000), 64);
            break;
        case SimKbdControl::Hold:
            QCOMPARE(first, 0);
            // A reply made meanwhile waits behind the held one.
            QVERIFY(m_link.send(Kb2TestLink::frame(0x01, kProbe)) > 0);
            QCOMPARE(hid_read_timeout(m_link.device(), report, sizeof report, 0), 0);
            // Two replies are outstanding, the held one and the one behind it, but the counter is
            // expected to read 1.
            QCOMPARE(SimKbdControl::value("reports_due"), 1LL);
            SimKbdControl::releaseReplies();
            // Released replies come out in the order of their requests: 0xA9 for the held 0x29,
            // then 0x81 for the probe.
            QCOMPARE(hid_read_timeout(m_link.device(), report, sizeof report, 0), 64);
            QCOMPARE(report[2], uint8_t(0xA9));
            QCOMPARE(hid_read_timeout(m_link.device(), report, sizeof report, 0), 64);
            QCOMPARE(report[2], uint8_t(0x81));
            break;
        case SimKbdControl::Patch: {
            QCOMPARE(first, 64);
            const QByteArray p = Kb2TestLink::payloadOf(head.left(uint8_t(head[1]) + 4));
            // The normal payload has 15 bytes. Index 3 lies inside it and leaves the size at 15,
            // while index 20 makes it grow to 21. That it parses at all shows the length and
            // checksum were adjusted too.
            QCOMPARE(p.size(), qMax(15, (value >> 8) + 1));
            QCOMPARE(uint8_t(p[value >> 8]), uint8_t(0x42));
            QCOMPARE(int(p[0]), 0);
            break;
        }
        case SimKbdControl::Unplug:
            QCOMPARE(first, -1);
            QVERIFY(Kb2TestLink::paths().isEmpty());
            // Leaves early because the handle is dead, so the closing check for a normal answer
            // does not apply.
            return;
        }
        // Used up: the next request is answered normally.
        const QByteArray next = Kb2TestLink::payloadOf(m_link.exchange(0x29, kSensitivityRead));
        QVERIFY(!next.isEmpty());
        QCOMPARE(int(next[0]), 0);
    }

    void frameLog()
    {
        // Drops whatever the reset and opening in init() may have logged, so the counts of 1 below
        // are exact.
        SimKbdControl::clearLog();
        QVERIFY(!m_link.exchange(0x01, kProbe).isEmpty());
        const std::vector<std::string> sent = SimKbdControl::frames('>');
        const std::vector<std::string> received = SimKbdControl::frames('<');
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(QString::fromStdString(sent[0]), QString("5C 02 01 93 FF FF"));
        QCOMPARE(received.size(), size_t(1));
        QVERIFY(QString::fromStdString(received[0]).startsWith("5C 3B 81"));
        // 0x3B is 59 payload bytes, plus 4 of framing. The log therefore holds the frame without
        // the padding that fills the report.
        QCOMPARE(QString::fromStdString(received[0]).split(' ').size(), 59 + 4);
    }

    // A full log drops its oldest lines and keeps writing whole new ones.
    void fullFrameLog()
    {
        SimKbdControl::clearLog();
        // Has to equal the number of lines the log keeps. One probe and 10000 reads make 20002
        // lines, two more than fit, so exactly the probe and its reply fall out.
        constexpr int kCap = 20000;
        QVERIFY(!m_link.exchange(0x01, kProbe).isEmpty());
        for (int i = 0; i < kCap / 2; ++i)
            QVERIFY(!m_link.exchange(0x29, kSensitivityRead).isEmpty());
        const std::vector<std::string> sent = SimKbdControl::frames('>');
        const std::vector<std::string> received = SimKbdControl::frames('<');
        QCOMPARE(sent.size() + received.size(), size_t(kCap));
        // The probe and its reply were the oldest.
        for (const std::string &frame : sent)
            QCOMPARE(QString::fromStdString(frame), QString::fromStdString(sent.back()));
        // Skips six characters, the start byte and the length with their spaces, to reach the
        // command.
        QVERIFY(QString::fromStdString(sent.back()).mid(6).startsWith("29 "));
        QCOMPARE(sent.size(), size_t(kCap / 2));
        // The newest reply is as long as the oldest one kept, so lines written to a full log are
        // not cut short.
        QCOMPARE(QString::fromStdString(received.back()).split(' ').size(),
                 QString::fromStdString(received.front()).split(' ').size());
        QVERIFY(QString::fromStdString(received.back()).startsWith("5C "));
    }

    void frameLogFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("frames.log");
        // The variable is picked up by the reset, so it is set before it and removed right after.
        // The second reset then closes this file without opening it again.
        qputenv("SIMKBD_LOG", file.toLocal8Bit());
        SimKbdControl::reset();
        qunsetenv("SIMKBD_LOG");
        // Opened again after the reset, before any frame is exchanged.
        QVERIFY(m_link.open());
        QVERIFY(!m_link.exchange(0x00, QByteArray::fromHex("21FFFF")).isEmpty());
        SimKbdControl::reset(); // closes the file
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("> 5C 03 00 93 21 FF FF\n"));
        QVERIFY(text.contains("< 5C 03 80"));
    }

    // Fewer lines kept, or none, drops only what memory holds: the file
    // still gets every frame, and a reset keeps lines again.
    void keptLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("none") << 0;
        QTest::newRow("three") << 3;
    }

    void keptLines()
    {
        QFETCH(int, lines);
        QTemporaryDir dir;
        const QString file = dir.filePath("frames.log");
        qputenv("SIMKBD_LOG", file.toLocal8Bit());
        SimKbdControl::reset();
        qunsetenv("SIMKBD_LOG");
        // Comes after the reset because a reset brings back the normal number of lines, as the end
        // of this test shows.
        SimKbdControl::setLogLines(unsigned(lines));
        QVERIFY(m_link.open());
        for (int i = 0; i < 4; ++i)
            QVERIFY(!m_link.exchange(0x29, kSensitivityRead).isEmpty());
        const std::string kept = SimKbdControl::log();
        // Four exchanges make eight lines. With three kept, these are the last reply and the
        // request and reply before it in the log, so a reply is still found among them.
        QCOMPARE(int(std::count(kept.begin(), kept.end(), '\n')), lines);
        if (lines > 0)
            QVERIFY(QString::fromStdString(kept).endsWith("\n") && kept.rfind("< 5C ") != std::string::npos);
        SimKbdControl::reset(); // closes the file
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // All four requests are in the file, whatever number of lines memory kept.
        QCOMPARE(f.readAll().count("> 5C "), 4);
        QVERIFY(m_link.open());
        QVERIFY(!m_link.exchange(0x29, kSensitivityRead).isEmpty());
        // The limit set above is gone after the reset, even when it was 0, and the four earlier
        // requests are no longer counted.
        QCOMPARE(SimKbdControl::frames('>').size(), size_t(1));
    }
};

TANDRY_TEST_GUILESS_MAIN(TestSimkbdTransport)
#include "tst_simkbd_transport.moc"
