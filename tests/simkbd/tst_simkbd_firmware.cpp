// A whole firmware transfer against the simulated keyboard alone, and the
// bootloader's refusals.
#include "Kb2TestLink.h"
#include "ResetEachCase.h"
#include "SimKbdControl.h"
#include "SimSignature.h"

#include <QtTest>

namespace {

// The transfer sends this many bytes in all: 1024 = 4 × 244 + 48, so blocks of kBlock give four
// full writes and a short fifth one.
constexpr uint32_t kWriteSize = 1024;
constexpr int kBlock = 244;

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

// A length byte of 16 and then the block, 17 bytes in all. The reply to the first unlock phase
// carries its challenge in the same form.
QByteArray lengthPrefixed(const SimSignature::Block &b)
{
    return QByteArray(1, char(16)) + QByteArray(reinterpret_cast<const char *>(b.data()), 16);
}

// Shorter input is padded with zeros up to 16 bytes and longer input is cut there, so a serial
// number of another length still gives a full datum.
SimSignature::Block blockOf(const QByteArray &b)
{
    SimSignature::Block out{};
    for (int i = 0; i < 16 && i < b.size(); ++i)
        out[i] = uint8_t(b[i]);
    return out;
}

QByteArray sizeField(uint32_t size) { return Kb2TestLink::u32(0) + Kb2TestLink::u32(size); }

} // namespace

// The helpers build on one another: status() sends one frame and reads its reply code, unlock()
// runs two such exchanges, and erase() unlocks for itself before it sends. The codes expected
// below are 0 for done, 1 for a command the current mode does not have, 2 for locked or a wrong
// answer, 3 for a range outside the flash and 4 for a checksum that does not match.
class TestSimkbdFirmware : public QObject
{
    Q_OBJECT

private:
    Kb2TestLink m_link;
    SimSignature::Words m_key{};
    SimSignature::Words m_constants{};

    // Byte 8 of the identity reply holds the length of the text that starts at byte 9. A reply too
    // short to have that byte gives an empty serial instead of a read past its end.
    QByteArray serial()
    {
        const QByteArray p = Kb2TestLink::payloadOf(m_link.exchange(0x01, bytes({0xFF, 0xFF})));
        return p.size() > 8 ? p.mid(9, uint8_t(p.at(8))) : QByteArray();
    }

    // Status of the reply to a firmware frame, -1 without a valid reply.
    int status(uint8_t command, const QByteArray &payload, QByteArray *reply = nullptr)
    {
        const QByteArray r = m_link.exchange(command, payload);
        const QByteArray p = Kb2TestLink::payloadOf(r);
        // A reply carries its command with the top bit set, so 0x08 is answered as 0x88. The empty
        // payload is tested first, which keeps r[2] from being read on a missing reply.
        if (p.isEmpty() || uint8_t(r[2]) != (command | 0x80))
            return -1;
        if (reply)
            *reply = p;
        return uint8_t(p[0]);
    }

    // Unlocking takes two phases. Phase 2 proves the key over the serial number and brings back a
    // challenge; the answer to that challenge is then sent under `step`, which picks what is
    // unlocked: 3 erase, 4 restart, 5 finish, 6 write. The result is the keyboard's status from
    // the phase that ended it, or -1 for a malformed reply.
    int unlock(int step, bool spoilAnswer = false)
    {
        const SimSignature::Block datum = blockOf(serial());
        QByteArray first;
        const int s = status(0x08,
                             bytes({2}) + lengthPrefixed(SimSignature::answer(datum, m_key, m_constants, 2))
                                 + lengthPrefixed(datum) + bytes({0xFF, 0xFF}),
                             &first);
        // The challenge sits behind its length byte at index 2, so 3 + 16 = 19 bytes are expected.
        // A status of 0 with another layout becomes -1, so that it cannot pass for success.
        if (s != 0 || first.size() != 19 || first.at(2) != 16)
            return s == 0 ? -1 : s;
        const SimSignature::Block challenge = blockOf(first.mid(3, 16));
        SimSignature::Block answer = SimSignature::answer(challenge, m_key, m_constants, uint8_t(step));
        // One flipped bit, after the answer is computed: the first phase still passes and the
        // refusal comes from the second.
        if (spoilAnswer)
            answer[0] ^= 1;
        return status(0x08, bytes({step}) + lengthPrefixed(answer) + lengthPrefixed(challenge)
                                + bytes({0xFF, 0xFF}));
    }

    // One request is answered by a series of progress replies, ending with 0xFF. The list is empty
    // if the unlock or the send failed, ends in -1 after a bad reply, and lacks the 0xFF if the
    // replies stopped early.
    QList<int> erase(uint32_t size)
    {
        QList<int> progress;
        if (unlock(3) != 0 || m_link.send(Kb2TestLink::frame(0x09, sizeField(size) + bytes({0xFF}))) < 0)
            return progress;
        for (QByteArray r = m_link.receive(); !r.isEmpty(); r = m_link.receive()) {
            const QByteArray p = Kb2TestLink::payloadOf(r);
            if (p.isEmpty() || uint8_t(r[2]) != 0x89 || p.at(0) != 0)
                return progress << -1;
            progress << uint8_t(p[1]);
            if (uint8_t(p[1]) == 0xFF)
                break;
        }
        return progress;
    }

    // The checksum is the last two bytes of an 11-byte reply. It lies between 0 and 65535, so -1
    // stays free to mean failure.
    int crcQuery(uint32_t size)
    {
        QByteArray p;
        if (status(0x0E, sizeField(size) + bytes({0xFF, 0xFF}), &p) != 0 || p.size() != 11)
            return -1;
        return Kb2TestLink::u16At(p, 9);
    }

    // Opens the keyboard once it is back after a restart: a generation after
    // `generation` with `interfaces` interfaces. Its gap can pass between two
    // looks on a loaded machine, so it is told by the generation rather than
    // by catching the keyboard gone.
    bool restarted(long long generation, int interfaces)
    {
        const bool back = QTest::qWaitFor(
            [&] {
                return SimKbdControl::value("generation") > generation
                       && Kb2TestLink::paths().size() == interfaces;
            },
            kWaitMs);
        // The old handle belongs to the keyboard before the restart, so the link is opened anew,
        // and not at all when the wait ran out.
        return back && m_link.open();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(Kb2TestLink::start(), "the simulated keyboard is not loaded");
        // The tests answer challenges with these words, so they have to equal the ones the
        // simulated keyboard holds after a reset.
        QVERIFY(SimSignature::parseWords("00112233445566778899AABBCCDDEEFF", m_key));
        QVERIFY(SimSignature::parseWords("0123456789ABCDEFFEDCBA9876543210", m_constants));
    }

    void init()
    {
        QVERIFY(m_link.resetAndOpen());
        SimKbdControl::setBootDelay(50);
    }

    void cleanup() { m_link.close(); }

    void checksumCheckValue()
    {
        const char digits[] = "123456789";
        // The length of 9 leaves out the terminating zero of the array. 0x2189 is the well-known
        // check value of the Kermit variant of CRC-16.
        QCOMPARE(SimSignature::crc16(reinterpret_cast<const uint8_t *>(digits), 9), uint16_t(0x2189));
    }

    void fullTransfer()
    {
        QByteArray image(1000, '\0');
        // As 37 is odd, the pattern repeats only after 256 bytes: 11, 48, 85 and so on. Blocks
        // start 244 bytes apart, so one written at another block's offset would show up in the
        // flash comparison.
        for (int i = 0; i < image.size(); ++i)
            image[i] = char((i * 37 + 11) & 0xFF);
        // The 1000 bytes are filled up with 24 bytes of 0xFF, and the checksum covers these too,
        // since the keyboard is asked for the checksum of the whole 1024.
        const QByteArray padded = image + QByteArray(kWriteSize - image.size(), char(0xFF));
        const uint16_t crc =
            SimSignature::crc16(reinterpret_cast<const uint8_t *>(padded.constData()), kWriteSize);
        // A keyboard that is back at once: a restart is seen by what comes back,
        // not by catching the keyboard gone.
        SimKbdControl::setBootDelay(0);

        // Application: unlock, erase, restart into the bootloader.
        QCOMPARE(unlock(4), 0);
        // Nothing has been written yet, so this checks just that the query is answered in the
        // right form, not its value.
        QVERIFY(crcQuery(kWriteSize) >= 0);
        QCOMPARE(erase(kWriteSize), (QList<int>{25, 50, 75, 0xFF}));
        // erase() has run an unlock for step 3 in between, so step 4 is unlocked again right
        // before the restart.
        QCOMPARE(unlock(4), 0);
        const QString appPath = Kb2TestLink::paths().last();
        // Taken before the restart command: with no boot delay the generation may already have
        // moved on when the reply is read, and restarted() would then wait for one more.
        long long generation = SimKbdControl::value("generation");
        QCOMPARE(status(0x0A, bytes({0xFF, 0xFF})), 0);
        QVERIFY(restarted(generation, 1));
        QVERIFY(Kb2TestLink::paths().first() != appPath);

        const QByteArray info = Kb2TestLink::payloadOf(m_link.exchange(0x01, bytes({0xFF, 0xFF})));
        // Byte 7 tells the modes apart, 0xFF here and 0 in the application. The version text
        // follows its length byte at 25.
        QCOMPARE(uint8_t(info[7]), uint8_t(0xFF));
        QVERIFY(info.mid(26, info[25]).contains("Boot"));
        QCOMPARE(status(0x29, QByteArray(15, '\0')), 1); // no application commands here

        // Bootloader: erase, write in blocks, check, finish.
        QCOMPARE(erase(kWriteSize), (QList<int>{25, 50, 75, 0xFF}));
        QCOMPARE(unlock(6), 0);
        // Offsets run 0, 244, 488, 732, 976, and the last block has the remaining 48 bytes. Each
        // block is acknowledged before the next one is sent.
        for (uint32_t offset = 0; offset < kWriteSize; offset += kBlock) {
            const int len = int(qMin<uint32_t>(kBlock, kWriteSize - offset));
            const QByteArray frame =
                Kb2TestLink::frame(0x0C, Kb2TestLink::u32(offset) + Kb2TestLink::u16(uint16_t(len))
                                             + padded.mid(int(offset), len));
            // A full block makes a payload of 4 + 2 + 244 = 250 bytes, more than one report holds,
            // yet success is still 65, the size of a single report with its leading number byte.
            QCOMPARE(m_link.send(frame), 65);
            const QByteArray ack = Kb2TestLink::payloadOf(m_link.receive());
            QCOMPARE(ack.size(), 7);
            QCOMPARE(int(ack[0]), 0);
            // The acknowledgement repeats the offset behind the status byte, which ties it to this
            // block and not to an earlier one.
            QCOMPARE(Kb2TestLink::u32At(ack, 1), offset);
        }
        QCOMPARE(crcQuery(kWriteSize), int(crc));
        QCOMPARE(unlock(5), 0);
        generation = SimKbdControl::value("generation");
        QCOMPARE(status(0x0B, sizeField(kWriteSize) + Kb2TestLink::u16(crc) + bytes({0xFF, 0xFF})), 0);

        // Back in the application with the new version and the image in flash.
        QVERIFY(restarted(generation, 2));
        const QByteArray app = Kb2TestLink::payloadOf(m_link.exchange(0x01, bytes({0xFF, 0xFF})));
        QCOMPARE(uint8_t(app[7]), uint8_t(0));
        QCOMPARE(app.mid(26, app[25]), QByteArray("V1.0.1"));
        // Read straight from the simulated flash, so the result does not rest on the checksum
        // alone.
        const std::vector<uint8_t> flash = SimKbdControl::flash(0, kWriteSize);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(flash.data()), int(flash.size())), padded);
        QCOMPARE(SimKbdControl::value("finished_size"), kWriteSize);
    }

    void refusals()
    {
        // Kept for the end of the test, where an unchanged generation proves that none of the
        // refused commands restarted the keyboard.
        const long long generation = SimKbdControl::value("generation");
        QCOMPARE(unlock(4, true), 2);                                     // wrong answer
        QCOMPARE(status(0x0A, bytes({0xFF, 0xFF})), 2);                   // restart without unlock
        QCOMPARE(status(0x09, sizeField(kWriteSize) + bytes({0xFF})), 2); // erase without unlock
        QCOMPARE(unlock(3), 0);
        // Unlocked for erasing at this point, so the 3 comes from the size, 512 bytes more than
        // the flash holds, and not from the lock.
        QCOMPARE(status(0x09, sizeField(SimKbdControl::flashCapacity() + 512) + bytes({0xFF})), 3);
        QCOMPARE(status(0x0C, Kb2TestLink::u32(0) + Kb2TestLink::u16(4) + bytes({1, 2, 3, 4})),
                 1); // application

        // The first phase wants the serial number as its datum.
        const SimSignature::Block other = blockOf("NOT-THE-SERIAL");
        // The answer is computed correctly for this datum, 14 characters and two zeros, so the
        // datum itself is what gets refused.
        QCOMPARE(status(0x08, bytes({2}) + lengthPrefixed(SimSignature::answer(other, m_key, m_constants, 2))
                                  + lengthPrefixed(other) + bytes({0xFF, 0xFF})),
                 2);
        // Another key on the keyboard's side: nothing unlocks.
        QCOMPARE(SimKbdControl::setBootloaderKeys("FFEEDDCCBBAA99887766554433221100",
                                                  "0123456789ABCDEFFEDCBA9876543210"),
                 0);
        // m_key is unchanged on this side while the constants still agree, so the differing key
        // alone makes the answer wrong.
        QCOMPARE(unlock(4), 2);
        // Nothing restarted, nor is a restart on its way.
        QCOMPARE(SimKbdControl::value("restart_pending"), 0);
        QCOMPARE(SimKbdControl::value("generation"), generation);
        QCOMPARE(SimKbdControl::value("app_valid"), 1);
    }

    void bootloaderRefusesWritesAndBadFinish()
    {
        SimKbdControl::setBootloader(true);
        QCOMPARE(Kb2TestLink::paths().size(), 1);
        // The switch leaves a single interface, so the link is opened again on the bootloader's
        // own path.
        QVERIFY(m_link.open());
        QCOMPARE(status(0x0C, Kb2TestLink::u32(0) + Kb2TestLink::u16(4) + bytes({1, 2, 3, 4})), 2); // locked
        QCOMPARE(unlock(6), 0);
        QCOMPARE(status(0x0C, Kb2TestLink::u32(0) + Kb2TestLink::u16(4) + bytes({1, 2, 3, 4})), 0);
        // The write starts inside the flash and ends two bytes behind it, so a check of the offset
        // alone would let it through.
        QCOMPARE(status(0x0C, Kb2TestLink::u32(SimKbdControl::flashCapacity() - 2) + Kb2TestLink::u16(4)
                                  + bytes({1, 2, 3, 4})),
                 3); // past the end

        const long long generation = SimKbdControl::value("generation");
        QCOMPARE(unlock(5), 0);
        // One more than the true checksum, wrapped to 16 bits: 0xFFFF becomes 0 and still differs.
        const int wrong = (crcQuery(512) + 1) & 0xFFFF;
        QCOMPARE(status(0x0B, sizeField(512) + Kb2TestLink::u16(uint16_t(wrong)) + bytes({0xFF, 0xFF})), 4);
        QCOMPARE(SimKbdControl::value("restart_pending"), 0);
        QVERIFY(SimKbdControl::inBootloader());
        QCOMPARE(SimKbdControl::value("generation"), generation);
        // A refused finish must leave the application marked invalid and the keyboard in the
        // bootloader.
        QCOMPARE(SimKbdControl::value("app_valid"), 0);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated .moc has to be included
// after it or the test does not link.
TANDRY_TEST_GUILESS_MAIN(TestSimkbdFirmware)
#include "tst_simkbd_firmware.moc"
