#include "FirmwareTransferRun.h"
#include "ResetEachCase.h"
#include "SystemConfig.h"
#include "TestWaits.h"

#include <QTemporaryDir>
#include <QtTest>

// Whole transfers against the simulated keyboard: what is sent, what is
// reported, and what ends up in its flash.
class tst_Kb2FirmwareDevelop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fullTransfer_data();
    void fullTransfer();
    void secondTransferInSameObject();
    void startDoesNotWaitOnTheKeyboard_data();
    void startDoesNotWaitOnTheKeyboard();
    void startDoesNotWaitForAnExchangeInFlight();
    void readsEndAtTheirReplies();

private:
    QTemporaryDir m_workDir;
};

namespace {

const QString kComplete = QStringLiteral("Firmware update complete!");
const QString kVerify = QStringLiteral("Verify the firmware information, Please wait...");

} // namespace

void tst_Kb2FirmwareDevelop::initTestCase()
{
    QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard on the library path");
    // Without sysConfig.ini the factory unlock keys hold, shared with the
    // simulator.
    QVERIFY(QDir::setCurrent(m_workDir.path()));
}

void tst_Kb2FirmwareDevelop::init()
{
    QFile::remove(QStringLiteral("sysConfig.ini"));
    SimKbdControl::reset();
    SimKbdControl::setBootDelay(100);
}

void tst_Kb2FirmwareDevelop::fullTransfer_data()
{
    QTest::addColumn<bool>("bootloader");
    // Unlock key and constant block set in the keyboard and the settings.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("constants");
    QTest::addColumn<QList<int>>("requests");
    QTest::addColumn<QList<int>>("progress");

    const QList<int> writeAndFinish = {0x0E, 0x08, 0x08, 0x09, 0x08, 0x08, 0x0C, 0x0C,
                                       0x0C, 0x0C, 0x0C, 0x0E, 0x08, 0x08, 0x0B};
    const QList<int> writeProgress = {30, 35, 48, 61, 74, 87, 90, 90, 95, 100};

    // Probe, board query, unlock for the restart; then, in the application,
    // erase, unlock and restart, and the board query in the bootloader.
    QTest::newRow("started in application")
        << false << QString() << QString()
        << QList<int>{0x01, 0x01, 0x08, 0x08, 0x0E, 0x08, 0x08, 0x09, 0x08, 0x08, 0x0A, 0x01} + writeAndFinish
        << QList<int>{5, 10, 15, 20, 25} + writeProgress;
    const QList<int> fromBootloader = QList<int>{0x01, 0x01, 0x08, 0x08} + writeAndFinish;
    QTest::newRow("started in bootloader")
        << true << QString() << QString() << fromBootloader << QList<int>{5} + writeProgress;
    QTest::newRow("keys of this keyboard from the settings")
        << true << QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0")
        << QStringLiteral("DEADBEEF00000001CAFEF00D80000000") << fromBootloader
        << QList<int>{5} + writeProgress;
}

void tst_Kb2FirmwareDevelop::fullTransfer()
{
    QFETCH(bool, bootloader);
    QFETCH(QString, key);
    QFETCH(QString, constants);
    QFETCH(QList<int>, requests);
    QFETCH(QList<int>, progress);

    SimKbdControl::setBootloader(bootloader);
    if (!key.isEmpty()) {
        QCOMPARE(SimKbdControl::setBootloaderKeys(key.toStdString(), constants.toStdString()), 0);
        SystemConfig config;
        config.setValue(QStringLiteral("Kestrov/blKey"), key);
        config.setValue(QStringLiteral("Kestrov/blConst"), constants);
    }
    SimKbdControl::clearLog();
    // 1000 bytes: a write size of 1024 and a last block of 48 bytes.
    const QByteArray image = FirmwareTransferRun::pattern(1000, 3);

    KB2FirmwareDevelop fw;
    const FirmwareTransferRun run = FirmwareTransferRun::start(fw, image);
    QVERIFY(run.ended);
    QCOMPARE(run.messages, QStringList({kVerify, kComplete}));
    QCOMPARE(run.outcomes, (QList<FirmwareOutcome>{FirmwareOutcome::Verifying, FirmwareOutcome::Complete}));
    QCOMPARE(run.progress, progress);
    QCOMPARE(FirmwareTransferRun::requests(), requests);

    QCOMPARE(SimKbdControl::value("finished_size"), 1024LL);
    QCOMPARE(SimKbdControl::value("app_valid"), 1LL);
    const std::vector<uint8_t> flash = SimKbdControl::flash(0, 1024);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(flash.data()), int(flash.size())),
             FirmwareTransferRun::padded(image, 1024));
    // The transfer lets go of the keyboard when it is done.
    QVERIFY(!FirmwareTransferGuard::isActive());
    QTRY_COMPARE_WITH_TIMEOUT(SimKbdControl::value("open_handles"), 0LL, kWaitMs);
}

void tst_Kb2FirmwareDevelop::secondTransferInSameObject()
{
    SimKbdControl::setBootloader(true);
    KB2FirmwareDevelop fw;
    const QByteArray first = FirmwareTransferRun::pattern(600, 1);
    QCOMPARE(FirmwareTransferRun::start(fw, first).messages.value(1), kComplete);

    // The keyboard now runs the new application: the second transfer takes
    // the restart path on the thread that waited since the first.
    QTRY_VERIFY_WITH_TIMEOUT(SimKbdControl::plugged() && !SimKbdControl::inBootloader(), kWaitMs);
    const QByteArray second = FirmwareTransferRun::pattern(1500, 9);
    const FirmwareTransferRun run = FirmwareTransferRun::start(fw, second);
    QCOMPARE(run.messages, QStringList({kVerify, kComplete}));
    QCOMPARE(run.progress.first(), 5);
    QCOMPARE(run.progress.last(), 100);

    const std::vector<uint8_t> flash = SimKbdControl::flash(0, 1536);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(flash.data()), int(flash.size())),
             FirmwareTransferRun::padded(second, 1536));
}

void tst_Kb2FirmwareDevelop::startDoesNotWaitOnTheKeyboard_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("slow keyboard") << int(SimKbdControl::Delay) << 300 << QStringList({kVerify, kComplete});
    QTest::newRow("silent keyboard") << int(SimKbdControl::NoReply) << 0
                                     << QStringList{QStringLiteral("No new device is found!")};
}

void tst_Kb2FirmwareDevelop::startDoesNotWaitOnTheKeyboard()
{
    QFETCH(int, fault);
    QFETCH(int, value);
    QFETCH(QStringList, messages);

    SimKbdControl::setBootloader(true);
    SimKbdControl::addFault(0x01, SimKbdControl::Fault(fault), value,
                            fault == SimKbdControl::NoReply ? 0 : 1);
    SimKbdControl::clearLog();
    // Probes that wait long enough to be seen waiting.
    KB2Timings timings = FirmwareTransferRun::fastTimings();
    timings.fwReplyMs = 1000;

    KB2FirmwareDevelop fw;
    FirmwareTransferRun run;
    run.begin(fw, FirmwareTransferRun::pattern(1000, 4), {}, timings);
    // The call came back before the keyboard answered anything, and the
    // search reports later.
    QCOMPARE(run.messagesOnReturn, 0);
    QVERIFY(SimKbdControl::frames('<').empty());
    QVERIFY(!fw.devicePath().startsWith(QStringLiteral("simkbd/")));
    // The probe itself runs now, on the transfer's thread.
    QTRY_VERIFY_WITH_TIMEOUT(SimKbdControl::value("waiting_readers") > 0, kWaitMs);

    run.finish();
    QVERIFY(run.ended);
    QCOMPARE(run.messages, messages);
}

void tst_Kb2FirmwareDevelop::startDoesNotWaitForAnExchangeInFlight()
{
    SimKbdControl::setBootloader(true);
    SimKbdControl::clearLog();
    KB2FirmwareDevelop fw;
    FirmwareTransferRun run;
    {
        // An exchange of the device link still under way.
        FirmwareTransferGuard::DeviceAccess exchange;
        QVERIFY(exchange.granted());
        run.begin(fw, FirmwareTransferRun::pattern(1000, 8));
        QCOMPARE(run.messagesOnReturn, 0);
        // Accepted: the keyboard is the transfer's from now on...
        QVERIFY(FirmwareTransferGuard::isActive());
        QVERIFY(!FirmwareTransferGuard::DeviceAccess().granted());
        // ...yet nothing goes out while the exchange lasts.
        QTest::qWait(100);
        QVERIFY(FirmwareTransferRun::requests().isEmpty());
        QVERIFY(run.messages.isEmpty());
    }
    run.finish();
    QVERIFY(run.ended);
    QCOMPARE(run.messages, QStringList({kVerify, kComplete}));
    QCOMPARE(FirmwareTransferRun::requests().value(0), 0x01);
}

void tst_Kb2FirmwareDevelop::readsEndAtTheirReplies()
{
    // One interface: no probe of a silent one, which only its deadline ends.
    SimKbdControl::setBootloader(true);
    // Copies of a reply's report are taken with it, not left for the next.
    SimKbdControl::addFault(0x0E, SimKbdControl::ExtraReports, 2, 1);
    // Deadlines far beyond the test's patience: only replies that end their
    // reads (board queries, CRC queries, the erase, the finish) let the
    // transfer through.
    KB2Timings timings = FirmwareTransferRun::fastTimings();
    timings.fwReplyMs = 4 * kWaitMs;
    timings.fwEraseSilenceMs = 4 * kWaitMs;

    KB2FirmwareDevelop fw;
    FirmwareTransferRun run;
    run.begin(fw, FirmwareTransferRun::pattern(3000, 2), {}, timings);
    QTRY_VERIFY_WITH_TIMEOUT(run.hasOutcome(), kWaitMs);
    run.finish();
    QCOMPARE(run.messages, QStringList({kVerify, kComplete}));
    QCOMPARE(run.progress.last(), 100);
}

TANDRY_TEST_GUILESS_MAIN(tst_Kb2FirmwareDevelop)
#include "tst_kb2firmwaredevelop.moc"
