// The device worker's live streams against the simulated keyboard: the
// key-depth test and the calibration deliver whole matrices, stop when told,
// keep queued requests waiting, and survive a keyboard that goes away.

#include "KeyboardActionTestKit.h"
#include "ResetEachCase.h"

#include <QtTest>

namespace {

constexpr int kEscIndex = 0x29;
constexpr int kBIndex = 0x05;

int lastIndexOf(const QList<QByteArray> &frames, uint8_t command, int item = -1)
{
    for (int i = frames.size() - 1; i >= 0; --i) {
        if (uint8_t(frames[i][2]) == command && (item < 0 || uint8_t(frames[i][4]) == item))
            return i;
    }
    return -1;
}

int firstIndexOf(const QList<QByteArray> &frames, uint8_t command, int item = -1)
{
    for (int i = 0; i < frames.size(); ++i) {
        if (uint8_t(frames[i][2]) == command && (item < 0 || uint8_t(frames[i][4]) == item))
            return i;
    }
    return -1;
}

template<typename T>
bool isWholeMatrix(const QList<QList<T>> &rows)
{
    if (rows.size() != 6)
        return false;
    for (const QList<T> &row : rows) {
        if (row.size() != 21)
            return false;
    }
    return true;
}

} // namespace

class TestKeyboardActionStreams : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void keyTestStreamDeliversAndStops();
    void calibrationStartGoesOutBeforeTheStream();
    void failedStepsEmitOnlyWholeMatrices();
    void matrixValuesBelongToTheStepAsked_data();
    void matrixValuesBelongToTheStepAsked();
    void streamBacksOffWhenTheKeyboardIsGone_data();
    void streamBacksOffWhenTheKeyboardIsGone();
    // Stops the worker: keep it last.
    void stoppingTheWorkerEndsCalibration();

private:
    KeyboardAction *m_worker = nullptr;
    SignalRecorder *m_recorder = nullptr;
    LogCapture *m_log = nullptr;
};

void TestKeyboardActionStreams::initTestCase()
{
    QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard on LD_LIBRARY_PATH");
    m_worker = KeyboardAction::instance();
    m_recorder = new SignalRecorder(m_worker);
    m_log = new LogCapture;
}

void TestKeyboardActionStreams::cleanupTestCase()
{
    if (m_worker)
        QVERIFY(m_worker->stopWorker());
    delete m_log;
}

void TestKeyboardActionStreams::init()
{
    QVERIFY(kit::connectFresh(*m_recorder));
    SimKbdControl::holdKeyDepth(kEscIndex, 2500);
    SimKbdControl::holdKeyDepth(kBIndex, 900);
}

void TestKeyboardActionStreams::cleanup()
{
    // The next case's connectFresh resets the worker on its own thread.
    m_worker->stopKeyTest();
}

void TestKeyboardActionStreams::keyTestStreamDeliversAndStops()
{
    m_worker->startKeyTest();
    QVERIFY(m_recorder->waitFor("MMData", 3));
    // Requests queued meanwhile wait for the stream to end.
    // Two more passes of the stream go by with the save still queued.
    m_worker->saveToBoard();
    const int passes = m_recorder->count("MMData");
    QVERIFY(m_recorder->waitFor("MMData", passes + 2));
    QCOMPARE(SimKbdControl::value("saves"), 0LL);

    const QVariantList last = m_recorder->last("MMData");
    const auto depths = last.value(0).value<QList<QList<quint16>>>();
    const auto states = last.value(1).value<QList<QList<quint8>>>();
    QVERIFY(isWholeMatrix(depths));
    QVERIFY(isWholeMatrix(states));
    QCOMPARE(int(depths[0][0]), 2500);
    QCOMPARE(int(states[0][0]), 1); // past the 2000 um actuation
    int bAt = -1;
    for (int c = 0; c < 21; ++c)
        bAt = SimKbdControl::matrixKey(4, c) == kBIndex ? c : bAt;
    QVERIFY(bAt >= 0);
    QCOMPARE(int(depths[4][bAt]), 900);
    QCOMPARE(int(states[4][bAt]), 0);
    QCOMPARE(int(depths[1][0]), 0);

    m_worker->stopKeyTest();
    QVERIFY(kit::waitUntil([] { return SimKbdControl::value("saves") == 1; }));
    // A query answered afterwards shows the stream is not read any more.
    const int matrixReads = kit::requests(0x12).size();
    QVERIFY(kit::settled(*m_recorder));
    QCOMPARE(kit::requests(0x12).size(), matrixReads);
    const QList<QByteArray> sent = kit::frames('>');
    QVERIFY(firstIndexOf(sent, 0x00, KB2ItemStore) > lastIndexOf(sent, 0x12));
}

void TestKeyboardActionStreams::calibrationStartGoesOutBeforeTheStream()
{
    // Straight from the key test into the calibration, as the page may.
    m_worker->startKeyTest();
    QVERIFY(m_recorder->waitFor("MMData"));
    m_worker->startCalibration();
    QVERIFY(m_recorder->waitFor("AdjustingData", 2));
    QCOMPARE(SimKbdControl::value("calibrating"), 1LL);

    const QList<QByteArray> sent = kit::frames('>');
    const int start = firstIndexOf(sent, 0x00, KB2ItemCalibrationStart);
    QVERIFY(start > 0);
    QVERIFY(firstIndexOf(sent, 0x12, KB2MatrixReading) > start);
    QVERIFY(lastIndexOf(sent.mid(0, start), 0x12, KB2MatrixBytes) >= 0);

    const QVariantList last = m_recorder->last("AdjustingData");
    const auto readings = last.value(0).value<QList<QList<quint16>>>();
    const auto depths = last.value(1).value<QList<QList<quint16>>>();
    QVERIFY(isWholeMatrix(readings));
    QVERIFY(isWholeMatrix(depths));
    QCOMPARE(int(depths[0][0]), 2500);
    QCOMPARE(int(readings[0][0]), 2000 + 2500 / 4);

    m_worker->stopCalibration();
    QVERIFY(kit::waitUntil([] { return SimKbdControl::value("calibrating") == 0; }));
    const QList<QByteArray> after = kit::frames('>');
    QVERIFY(firstIndexOf(after, 0x00, KB2ItemCalibrationEnd) > lastIndexOf(after, 0x12));
    const int matrixReads = kit::requests(0x12).size();
    QVERIFY(kit::settled(*m_recorder));
    QCOMPARE(kit::requests(0x12).size(), matrixReads);
}

void TestKeyboardActionStreams::failedStepsEmitOnlyWholeMatrices()
{
    // Replies lost, of another kind, or refused in the middle of passes.
    QCOMPARE(SimKbdControl::addFault(0x12, SimKbdControl::NoReply, 0, 2), 0);
    QCOMPARE(SimKbdControl::addFault(0x12, SimKbdControl::WrongCommand, 0x80, 3), 0);
    QCOMPARE(SimKbdControl::addFault(0x12, SimKbdControl::Status, 3, 2), 0);
    m_worker->startCalibration();
    QVERIFY(m_recorder->waitFor("AdjustingData", 3));
    m_worker->stopCalibration();
    QVERIFY(kit::waitUntil([] { return SimKbdControl::value("calibrating") == 0; }));
    for (const SignalRecord &r : m_recorder->records()) {
        if (r.name != "AdjustingData")
            continue;
        QVERIFY(isWholeMatrix(r.args.value(0).value<QList<QList<quint16>>>()));
        QVERIFY(isWholeMatrix(r.args.value(1).value<QList<QList<quint16>>>()));
    }
    // Fewer whole passes than passes begun: the faulty ones emitted nothing.
    const int passesBegun = kit::requests(0x12).size() / 4;
    QVERIFY(m_recorder->count("AdjustingData") < passesBegun);
}

void TestKeyboardActionStreams::matrixValuesBelongToTheStepAsked_data()
{
    QTest::addColumn<bool>("calibration");
    QTest::addColumn<int>("secondByte");
    QTest::newRow("key test, byte 0") << false << 0x00;
    QTest::newRow("key test, byte 0xFF") << false << 0xFF;
    QTest::newRow("calibration, byte 0") << true << 0x00;
    QTest::newRow("calibration, byte 3") << true << 0x03;
}

void TestKeyboardActionStreams::matrixValuesBelongToTheStepAsked()
{
    QFETCH(bool, calibration);
    QFETCH(int, secondByte);

    // What the keyboard puts after the status is its own business.
    QCOMPARE(SimKbdControl::patchReply(0x12, 1, uint8_t(secondByte), 0), 0); // every reply
    const QString name = calibration ? "AdjustingData" : "MMData";
    if (calibration)
        m_worker->startCalibration();
    else
        m_worker->startKeyTest();
    QVERIFY(m_recorder->waitFor(name, 2));
    if (calibration)
        m_worker->stopCalibration();
    else
        m_worker->stopKeyTest();
    QVERIFY(kit::waitUntil([] { return SimKbdControl::value("calibrating") == 0; }));
    SimKbdControl::clearFaults();

    const QVariantList last = m_recorder->last(name);
    const auto depths = last.value(calibration ? 1 : 0).value<QList<QList<quint16>>>();
    QVERIFY(isWholeMatrix(depths));
    QCOMPARE(int(depths[0][0]), 2500);
    if (calibration) {
        const auto readings = last.value(0).value<QList<QList<quint16>>>();
        QVERIFY(isWholeMatrix(readings));
        QCOMPARE(int(readings[0][0]), 2000 + 2500 / 4);
    } else {
        const auto states = last.value(1).value<QList<QList<quint8>>>();
        QVERIFY(isWholeMatrix(states));
        QCOMPARE(int(states[0][0]), 1);
    }
}

void TestKeyboardActionStreams::streamBacksOffWhenTheKeyboardIsGone_data()
{
    QTest::addColumn<bool>("unplug");
    QTest::newRow("keyboard pulled out") << true;
    QTest::newRow("handle closed") << false;
}

void TestKeyboardActionStreams::streamBacksOffWhenTheKeyboardIsGone()
{
    QFETCH(bool, unplug);

    m_worker->startKeyTest();
    QVERIFY(m_recorder->waitFor("MMData"));
    if (unplug) {
        SimKbdControl::unplug();
    } else {
        // The close is a job between two passes: passes logged before it
        // ran found the keyboard, and are not counted.
        m_worker->closeDevice();
        QVERIFY(kit::waitUntil([this] { return !m_log->lines("stream pass").isEmpty(); }));
        m_log->clear();
    }
    // Passes that find no keyboard: a failed write, or a closed handle.
    const auto passes = [this] {
        return m_log->lines("_kb2_Decode").size() + m_log->lines("stream pass").size();
    };
    QVERIFY(kit::waitUntil([&] { return passes() >= 2; }));
    // A pass that was under way when the keyboard went may still have
    // reported; its queued report is taken now, not counted below.
    QCoreApplication::sendPostedEvents();
    // The waits are counted from before the passes are: however long this
    // thread is held up between the two, every pass logged after the clear
    // waits after the first count.
    const long waitsBefore = threadWaits("KeyboardAction");
    QVERIFY(waitsBefore >= 0);
    m_log->clear();
    m_recorder->clear();
    QVERIFY(kit::waitUntil([&] { return passes() >= 10; }));
    // Every pass waits out its back-off, so the worker waits at least once a
    // pass (one pass may have begun before the count above and one may not
    // have reached its wait yet); a hot loop runs thousands of passes
    // between two waits.
    const int counted = passes();
    const long waits = threadWaits("KeyboardAction") - waitsBefore;
    QVERIFY2(waits >= counted - 2, qPrintable(QStringLiteral("%1 waits, %2 passes").arg(waits).arg(counted)));
    QCOMPARE(m_recorder->count("MMData"), 0);

    m_worker->stopKeyTest();
    SimKbdControl::plug();
    QCOMPARE(m_worker->connectDevice(), 0);
    QVERIFY(m_recorder->waitFor("DeviceInfo"));
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo"));
}

// The program ends while the keyboard calibrates (its window closed, or
// ended from outside): the worker's last frame is the calibration end.
void TestKeyboardActionStreams::stoppingTheWorkerEndsCalibration()
{
    m_worker->startCalibration();
    QVERIFY(m_recorder->waitFor("AdjustingData", 2));
    QCOMPARE(SimKbdControl::value("calibrating"), 1LL);
    QVERIFY(m_worker->isCalibrating());

    QVERIFY(m_worker->stopWorker());
    QCOMPARE(SimKbdControl::value("calibrating"), 0LL);
    const QList<QByteArray> sent = kit::frames('>');
    QCOMPARE(lastIndexOf(sent, 0x00, KB2ItemCalibrationEnd), sent.size() - 1);
    QVERIFY(!m_worker->isCalibrating());
}

TANDRY_TEST_GUILESS_MAIN(TestKeyboardActionStreams)
#include "tst_keyboardaction_streams.moc"
