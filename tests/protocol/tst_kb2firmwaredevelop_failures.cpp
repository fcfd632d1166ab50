/*
 * Runs firmware transfers that must not succeed against the simulated keyboard and checks both
 * sides of each: the texts, outcomes and progress reported, and the commands that reached the
 * keyboard. The three tables follow the stages at which a transfer can stop: refused by the start
 * call, ended while the keyboard is searched and opened, or failed during the exchange. A row
 * names a Setup value, which the test body turns into a settings entry, a competing guard or a
 * disturbance of the simulated keyboard. The last test destroys the transfer object while blocks
 * are being written.
 */
#include "FirmwareTransferRun.h"
#include "ResetEachCase.h"
#include "SystemConfig.h"
#include "TestWaits.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

// Transfers that must fail: each ends with a failure text, never reports 100
// and sends no further erase, write or finish to the keyboard.
class tst_Kb2FirmwareDevelopFailures : public QObject
{
    Q_OBJECT

public:
    // One enum serves three tables, and each test handles the values of its own rows. The two
    // switch statements fail a row whose value they do not know; refusedBeforeAnyExchange() would
    // run it as if nothing were set up.
    enum Setup {
        NoSetup,
        WrongUnlockKey,
        MalformedUnlockKey,
        MalformedConstants,
        NoKeyboard,
        NoAnswer,
        GoneAfterProbe,
        AnotherTransfer,
        EraseSilent,
        EraseRefused,
        RestartRefused,
        UnplugWhileWriting,
        BlockNeverAcknowledged,
        BlockRefused,
        BlockLost,
        FinishRefused,
    };
    // Registers the enum with Qt's meta-object system, which also lets it serve as a test data
    // column.
    Q_ENUM(Setup)

private slots:
    void initTestCase();
    void init();
    void refusedBeforeAnyExchange_data();
    void refusedBeforeAnyExchange();
    void keyboardNotFoundOrNotOpened_data();
    void keyboardNotFoundOrNotOpened();
    void failsDuringTransfer_data();
    void failsDuringTransfer();
    void destroyedWhileWriting();

private:
    static void writeSetting(const QString &name, const QString &value);

    QTemporaryDir m_workDir;
};

namespace {

const QString kCheckKeyboard = QStringLiteral("Please check keyboard is work!");
const QString kEraseFailed = QStringLiteral("Keyboard data erasure exception!");
const QString kWriteFailed = QStringLiteral("Firmware data writing failed!");
const QString kVerifyFailed = QStringLiteral("Firmware verification failed!");
const QString kFinishFailed = QStringLiteral("Firmware update could not be finished!");
const QString kComplete = QStringLiteral("Firmware update complete!");

constexpr int kUnlock = 0x08;
constexpr int kErase = 0x09;
constexpr int kRestart = 0x0A;
constexpr int kFinish = 0x0B;
constexpr int kWrite = 0x0C;

} // namespace

void tst_Kb2FirmwareDevelopFailures::initTestCase()
{
    QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard on the library path");
    // The settings file is looked up by a relative name, so the change of directory keeps these
    // tests on a file of their own.
    QVERIFY(QDir::setCurrent(m_workDir.path()));
}

void tst_Kb2FirmwareDevelopFailures::init()
{
    // A key left by an earlier row would otherwise hold for the next one.
    QFile::remove(QStringLiteral("sysConfig.ini"));
    SimKbdControl::reset();
    SimKbdControl::setBootDelay(100);
}

void tst_Kb2FirmwareDevelopFailures::writeSetting(const QString &name, const QString &value)
{
    SystemConfig config;
    config.setValue(QStringLiteral("Kestrov/") + name, value);
}

void tst_Kb2FirmwareDevelopFailures::refusedBeforeAnyExchange_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("text");

    const QByteArray image = FirmwareTransferRun::pattern(1000, 5);
    const QString refused = QStringLiteral("The firmware image is empty or too large!");
    QTest::newRow("empty image") << QByteArray() << NoSetup << refused;
    QTest::newRow("image beyond the flash")
        << FirmwareTransferRun::pattern(KB2FirmwareDevelop::kMaxImageSize + 1, 5) << NoSetup << refused;
    const QString badKeys = QStringLiteral("The bootloader key settings are invalid!");
    // 31 digits here and, in the next row, 32 with a G at the end: one breaks the length rule, the
    // other the digit rule.
    QTest::newRow("unlock key one digit short") << image << MalformedUnlockKey << badKeys;
    QTest::newRow("constant block not hex") << image << MalformedConstants << badKeys;
    QTest::newRow("another transfer running")
        << image << AnotherTransfer << QStringLiteral("The keyboard is busy, please try again later!");
}

void tst_Kb2FirmwareDevelopFailures::refusedBeforeAnyExchange()
{
    QFETCH(QByteArray, image);
    QFETCH(Setup, setup);
    QFETCH(QString, text);

    // Declared out here so that the competing guard lives until the checks are done. Inside the if
    // block it would be released before the transfer starts.
    std::unique_ptr<FirmwareTransferGuard> other;
    if (setup == MalformedUnlockKey)
        writeSetting(QStringLiteral("blKey"), QStringLiteral("00112233445566778899AABBCCDDEEF"));
    if (setup == MalformedConstants)
        writeSetting(QStringLiteral("blConst"), QStringLiteral("0123456789ABCDEFFEDCBA987654321G"));
    if (setup == AnotherTransfer) {
        other = std::make_unique<FirmwareTransferGuard>(0);
        QVERIFY(other->isOwner());
    }
    SimKbdControl::clearLog();

    KB2FirmwareDevelop fw;
    const FirmwareTransferRun run = FirmwareTransferRun::start(fw, image);
    QCOMPARE(run.messages, QStringList{text});
    QVERIFY(run.messagesMatchOutcomes());
    QVERIFY(isFirmwareFailure(run.outcomes.value(0)));
    // Refused by the call itself, which needs no keyboard for it.
    QCOMPARE(run.messagesOnReturn, 1);
    QVERIFY(run.progress.isEmpty());
    QVERIFY(FirmwareTransferRun::requests().isEmpty());
    QVERIFY(!fw.isRunning());
}

void tst_Kb2FirmwareDevelopFailures::keyboardNotFoundOrNotOpened_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("requests");

    const QString notFound = QStringLiteral("No new device is found!");
    QTest::newRow("no keyboard") << NoKeyboard << notFound << QList<int>{};
    QTest::newRow("no interface answers") << NoAnswer << notFound << QList<int>{0x01};
    QTest::newRow("gone after its probe")
        << GoneAfterProbe << QStringLiteral("Don't Have Device!") << QList<int>{0x01};
}

void tst_Kb2FirmwareDevelopFailures::keyboardNotFoundOrNotOpened()
{
    QFETCH(Setup, setup);
    QFETCH(QString, text);
    QFETCH(QList<int>, requests);

    switch (setup) {
    case NoKeyboard: SimKbdControl::unplug(); break;
    case NoAnswer: SimKbdControl::addFault(0x01, SimKbdControl::NoReply, 0, 0); break;
    // Away for longer than the test.
    case GoneAfterProbe: SimKbdControl::addFault(0x01, SimKbdControl::Replug, 600000, 1); break;
    // QFAIL returns from the test function, so no transfer starts with an unprepared keyboard.
    default: QFAIL("no setup for this row");
    }
    SimKbdControl::clearLog();

    // Found and opened on the transfer's thread, which reports the outcome
    // alone: no opening text, no progress, nothing more sent.
    KB2FirmwareDevelop fw;
    const FirmwareTransferRun run = FirmwareTransferRun::start(fw, FirmwareTransferRun::pattern(1000, 5));
    QVERIFY(run.ended);
    QCOMPARE(run.messagesOnReturn, 0);
    QCOMPARE(run.messages, QStringList{text});
    QVERIFY(run.progress.isEmpty());
    QCOMPARE(FirmwareTransferRun::requests(), requests);
    QTRY_COMPARE_WITH_TIMEOUT(SimKbdControl::value("open_handles"), 0LL, kWaitMs);

    // The guard was let go: the next start is not refused as busy.
    SimKbdControl::clearFaults();
    // Undoes an unplugging, as the line above undoes the faults; plugged() is then awaited because
    // the keyboard may need time to come back.
    SimKbdControl::plug();
    SimKbdControl::setBootloader(true);
    QTRY_VERIFY_WITH_TIMEOUT(SimKbdControl::plugged(), kWaitMs);
    // The same object is used again, so a failed search must leave it able to start.
    const FirmwareTransferRun again = FirmwareTransferRun::start(fw, FirmwareTransferRun::pattern(1000, 6));
    QCOMPARE(again.messages.last(), QStringLiteral("Firmware update complete!"));
}

void tst_Kb2FirmwareDevelopFailures::failsDuringTransfer_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("bootloader");
    QTest::addColumn<QString>("text");
    // Commands never to reach the keyboard (after the log event, if any).
    QTest::addColumn<QList<int>>("absent");
    QTest::addColumn<QString>("afterEvent");
    // A command and how many times it must have been sent.
    QTest::addColumn<int>("counted");
    QTest::addColumn<int>("count");

    const QString all;
    // The unlock takes two 0x08 requests when it succeeds; a count of 1 shows that the transfer
    // gave up after the first.
    QTest::newRow("wrong unlock key") << WrongUnlockKey << false << kCheckKeyboard
                                      << QList<int>{kErase, kRestart, kWrite, kFinish} << all << kUnlock << 1;
    QTest::newRow("erase without progress replies")
        << EraseSilent << true << kEraseFailed << QList<int>{kWrite, kFinish} << all << kErase << 1;
    QTest::newRow("erase refused") << EraseRefused << true << kEraseFailed << QList<int>{kWrite, kFinish}
                                   << all << kErase << 1;
    // The erase is not listed as absent: a transfer started in the application sends it before the
    // restart.
    QTest::newRow("restart refused") << RestartRefused << false << kCheckKeyboard
                                     << QList<int>{kWrite, kFinish} << all << kRestart << 1;
    // The writes before the unplugging are legitimate, so the absent commands are looked for only
    // after the "gone" entry.
    QTest::newRow("unplugged while writing")
        << UnplugWhileWriting << true << kWriteFailed << QList<int>{kErase, kWrite, kFinish}
        << QStringLiteral("gone") << kFinish << 0;
    // The first block goes out once and then kMaxBlockResends times more; a refused block, in the
    // next row, is not sent again.
    QTest::newRow("block never acknowledged")
        << BlockNeverAcknowledged << true << kWriteFailed << QList<int>{kFinish} << all << kWrite
        << 1 + KB2FirmwareDevelop::kMaxBlockResends;
    QTest::newRow("block refused") << BlockRefused << true << kWriteFailed << QList<int>{kFinish} << all
                                   << kWrite << 1;
    // 1000 bytes are padded to 1024 and go out as four blocks of 244 and one of 48, hence 5
    // writes. The lost block is acknowledged too, so the loss shows only in the CRC.
    QTest::newRow("crc mismatch") << BlockLost << true << kVerifyFailed << QList<int>{kFinish} << all
                                  << kWrite << 5;
    QTest::newRow("finish refused") << FinishRefused << true << kFinishFailed << QList<int>{} << all
                                    << kFinish << 1;
}

void tst_Kb2FirmwareDevelopFailures::failsDuringTransfer()
{
    QFETCH(Setup, setup);
    QFETCH(bool, bootloader);
    QFETCH(QString, text);
    QFETCH(QList<int>, absent);
    QFETCH(QString, afterEvent);
    QFETCH(int, counted);
    QFETCH(int, count);

    SimKbdControl::setBootloader(bootloader);
    std::function<void(int)> onProgress;
    // Atomic because the progress callback may run on the transfer's thread. It is declared before
    // fw, so it outlives the object that calls back.
    std::atomic<bool> unplugged{false};
    switch (setup) {
    case WrongUnlockKey:
        // 32 valid digits, so the format check lets the key through and only the keyboard can turn
        // it down.
        writeSetting(QStringLiteral("blKey"), QStringLiteral("FFEEDDCCBBAA99887766554433221100"));
        break;
    case EraseSilent: SimKbdControl::addFault(kErase, SimKbdControl::NoReply, 0, 0); break;
    case EraseRefused: SimKbdControl::addFault(kErase, SimKbdControl::Status, 3); break;
    case RestartRefused: SimKbdControl::addFault(kRestart, SimKbdControl::Status, 2); break;
    case UnplugWhileWriting:
        onProgress = [&unplugged](int value) {
            // For an image of this size the progress steps from 48 to 61, so the keyboard goes
            // away at 61, with blocks still to come. exchange() returns the old value, which makes
            // it happen once.
            if (value >= 50 && !unplugged.exchange(true))
                SimKbdControl::unplug();
        };
        break;
    case BlockNeverAcknowledged: SimKbdControl::addFault(kWrite, SimKbdControl::NoReply, 0, 0); break;
    case BlockRefused: SimKbdControl::addFault(kWrite, SimKbdControl::Status, 2); break;
    case BlockLost:
        // Dropped by the keyboard, yet acknowledged with status 0.
        SimKbdControl::addFault(kWrite, SimKbdControl::Status, 0);
        break;
    case FinishRefused: SimKbdControl::addFault(kFinish, SimKbdControl::Status, 4); break;
    default: QFAIL("no setup for this row");
    }
    SimKbdControl::clearLog();

    KB2FirmwareDevelop fw;
    const FirmwareTransferRun run =
        FirmwareTransferRun::start(fw, FirmwareTransferRun::pattern(1000, 7), onProgress);
    QVERIFY(run.ended);
    QCOMPARE(run.messages.last(), text);
    QVERIFY(run.messagesMatchOutcomes());
    QVERIFY(isFirmwareFailure(run.outcomes.last()));
    QVERIFY(!run.messages.contains(kComplete));
    QVERIFY(!run.progress.contains(100));
    // Progress may repeat a value but must not fall back.
    QVERIFY(std::is_sorted(run.progress.begin(), run.progress.end()));

    const QList<int> sent = FirmwareTransferRun::requests(afterEvent);
    for (int command : absent)
        QVERIFY2(!sent.contains(command),
                 qPrintable(QStringLiteral("sent 0x%1").arg(command, 2, 16, QLatin1Char('0'))));
    // Counts over the whole log, unlike the check above, which can start at an event.
    QCOMPARE(int(FirmwareTransferRun::requests().count(counted)), count);
}

void tst_Kb2FirmwareDevelopFailures::destroyedWhileWriting()
{
    SimKbdControl::setBootloader(true);
    SimKbdControl::clearLog();
    const QByteArray image = FirmwareTransferRun::pattern(32 * 1024, 11);
    // Rounds up for the partial last block: at 244 bytes a block, 32768 bytes give 134 full blocks
    // and one of 72, so 135.
    const int blocks = (image.size() + KB2FirmwareDevelop::kBlockSize - 1) / KB2FirmwareDevelop::kBlockSize;

    auto fw = std::make_unique<KB2FirmwareDevelop>();
    std::atomic<bool> writing{false};
    // The lambda runs at once on the thread that emits, without waiting for an event loop, so the
    // flag has to be atomic. Progress stands at 35 before the first block; above 40 the writing
    // has begun, and the flag then stays set.
    QObject::connect(
        fw.get(), &KB2FirmwareDevelop::sigNotifyProgress, fw.get(),
        [&writing](int value) { writing = writing || value > 40; }, Qt::DirectConnection);
    fw->setTimings(FirmwareTransferRun::fastTimings());
    fw->startUpgrade(image);
    QTRY_VERIFY_WITH_TIMEOUT(writing, kWaitMs);

    // The window going away stops the transfer between two blocks: the
    // keyboard stays in its bootloader, unfinished, and is free again.
    fw.reset();
    // Taken as soon as the destructor returns and compared once more at the end. The guard and the
    // handles are checked without a wait, so the destructor itself must have stopped the thread.
    const QList<int> sent = FirmwareTransferRun::requests();
    QVERIFY(!FirmwareTransferGuard::isActive());
    QCOMPARE(SimKbdControl::value("open_handles"), 0LL);
    QVERIFY(sent.count(kWrite) < blocks);
    QVERIFY(!sent.contains(kFinish));
    QVERIFY(SimKbdControl::inBootloader());
    // The transfer's thread has ended with the window: nothing more goes out.
    QCOMPARE(FirmwareTransferRun::requests(), sent);
}

TANDRY_TEST_GUILESS_MAIN(tst_Kb2FirmwareDevelopFailures)
#include "tst_kb2firmwaredevelop_failures.moc"
