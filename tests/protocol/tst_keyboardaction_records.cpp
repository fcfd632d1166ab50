// Records the keyboard did not report are never written with invented
// fields, and every change learns how the keyboard answered it.

#include "KeyboardActionTestKit.h"
#include "ResetEachCase.h"

#include <optional>

namespace {

constexpr int kWrite = 1;

// Runs `edits` as one change and waits for the keyboard's answer.
std::optional<KB2ChangeResult> change(const std::function<void()> &edits)
{
    QObject context;
    std::optional<KB2ChangeResult> result;
    KeyboardAction::instance()->model()->runChange(&context, edits,
                                                   [&](KB2ChangeResult r) { result = r; });
    if (!kit::waitUntil([&] { return result.has_value(); }))
        return std::nullopt;
    return result;
}

int writes(uint8_t command)
{
    int n = 0;
    for (const QByteArray &f : kit::requests(command))
        n += uint8_t(f[4]) == kWrite ? 1 : 0;
    return n;
}

int sim(const char *name) { return SimKbdControl::value(name); }

} // namespace

class tst_KeyboardActionRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(SimKbdControl::available(), "the simulated keyboard is not loaded"); }
    void cleanupTestCase()
    {
        KeyboardAction::instance()->closeDevice();
        SimKbdControl::reset();
    }

    // An edit of a record the read-out lost reads it first and changes only
    // what the user set; when that read fails too nothing is sent.
    void unreadRecordIsReadBeforeItIsWritten_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("secondReadFails");
        const struct {
            const char *name;
            int command;
        } records[] = {{"lighting", KB2CmdLighting}, {"sensitivity", KB2CmdSensitivity}};
        for (const auto &r : records) {
            for (int fault : {int(SimKbdControl::NoReply), int(SimKbdControl::BadChecksum)}) {
                const QByteArray kind = fault == SimKbdControl::NoReply ? "lost" : "garbled";
                QTest::addRow("%s %s, read again", r.name, kind.constData()) << r.command << fault << false;
                QTest::addRow("%s %s, read fails again", r.name, kind.constData()) << r.command << fault << true;
            }
        }
    }

    void unreadRecordIsReadBeforeItIsWritten()
    {
        QFETCH(int, command);
        QFETCH(int, fault);
        QFETCH(bool, secondReadFails);
        const bool lighting = command == KB2CmdLighting;
        const int type = lighting ? KB2ReqLighting : KB2ReqSensitivity;
        SignalRecorder recorder(KeyboardAction::instance());
        QVERIFY(kit::connectFresh(recorder));
        QVERIFY(kit::giveKeyboardOwnSettings(recorder));
        QVERIFY(kit::reconnectUnread(recorder));
        KeyboardAction *worker = KeyboardAction::instance();
        KB2ActionData *model = worker->model();

        // The read-out's read of the record fails.
        SimKbdControl::addFault(command, SimKbdControl::Fault(fault));
        worker->readBoardConfig();
        QVERIFY(recorder.waitFor(QStringLiteral("InitDevice")));
        QVERIFY(!model->isRecordRead(type));
        SimKbdControl::clearLog();

        if (secondReadFails)
            SimKbdControl::addFault(command, SimKbdControl::Fault(fault));
        const auto result = change([&] {
            if (lighting)
                model->setRgbLuminance(1);
            else
                model->setGlobalKeyTouch(1500);
        });
        QVERIFY(result);
        const QList<QByteArray> sent = kit::requests(uint8_t(command));
        QVERIFY(!sent.isEmpty());
        QCOMPARE(int(uint8_t(sent.first()[4])), 0); // a read comes first

        if (secondReadFails) {
            QCOMPARE(result->outcome, KB2ChangeResult::Unread);
            QCOMPARE(result->unreadRecord, type);
            QCOMPARE(writes(uint8_t(command)), 0);
            QVERIFY(!model->isRecordRead(type));
        } else {
            QCOMPARE(result->outcome, KB2ChangeResult::Acknowledged);
            QCOMPARE(writes(uint8_t(command)), 1);
        }
        // What the user did not touch is the keyboard's own either way.
        QCOMPARE(sim("rgb_mode"), 5);
        QCOMPARE(sim("rgb_speed"), 1);
        QCOMPARE(sim("colour3"), int(0xFF123456));
        QCOMPARE(sim("dt_dB"), 100);
        QCOMPARE(sim("dt_RdB"), 100);
        QCOMPARE(sim("grayscale"), lighting && !secondReadFails ? 1 : 3);
        QCOMPARE(sim("gdBi"), !lighting && !secondReadFails ? 1500 : 1200);
    }

    // A change ends on the keyboard's answer. One it refused puts the
    // keyboard's value back into the model; after silence the record is
    // read again, and the model holds what the keyboard took after all.
    void changeEndsOnTheKeyboardsAnswer_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("heldSpeed");
        QTest::newRow("acknowledged") << -1 << int(KB2ChangeResult::Acknowledged) << 4;
        QTest::newRow("refused") << int(SimKbdControl::Status) << int(KB2ChangeResult::Refused) << 2;
        QTest::newRow("unanswered") << int(SimKbdControl::NoReply) << int(KB2ChangeResult::NoReply) << 4;
        QTest::newRow("garbled") << int(SimKbdControl::BadChecksum) << int(KB2ChangeResult::NoReply) << 4;
    }

    void changeEndsOnTheKeyboardsAnswer()
    {
        QFETCH(int, fault);
        QFETCH(int, outcome);
        QFETCH(int, heldSpeed);
        SignalRecorder recorder(KeyboardAction::instance());
        QVERIFY(kit::connectFresh(recorder));
        KeyboardAction *worker = KeyboardAction::instance();
        KB2ActionData *model = worker->model();
        worker->readBoardConfig();
        QVERIFY(recorder.waitFor(QStringLiteral("InitDevice")));
        QVERIFY(model->isRecordRead(KB2ReqLighting));

        if (fault >= 0)
            SimKbdControl::addFault(KB2CmdLighting, SimKbdControl::Fault(fault), 2); // status 2 when refused
        const auto result = change([&] { model->setRgbSpeed(4); });
        QVERIFY(result);
        QCOMPARE(int(result->outcome), outcome);
        QVERIFY(kit::settled(recorder));
        QVERIFY(model->isRecordRead(KB2ReqLighting));
        const auto held = model->boardRecord(KB2ReqLighting).value<STU_BoardFromPRGB>();
        QCOMPARE(int(held.rgb_speed), heldSpeed);
        QCOMPARE(int(held.rgb_speed), sim("rgb_speed"));
    }
};

TANDRY_TEST_MAIN(tst_KeyboardActionRecords)
#include "tst_keyboardaction_records.moc"
