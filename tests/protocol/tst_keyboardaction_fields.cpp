// Every field of the keyboard's replies lands where it belongs: each test
// gives every field a value of its own, so a field read from a neighbour's
// offset, or two fields swapped, fails.

#include "KeyboardActionTestKit.h"
#include "ResetEachCase.h"

#include <QtTest>

// Worker and recorder are fetched once and shared by the cases, and init() connects afresh before
// each. Cases that check a global, the decimals or the rate index, set it first.
class TestKeyboardActionFields : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void sensitivity();
    void lighting();
    void boardInformation();
    void precision();
    void pollingRate_data();
    void pollingRate();

private:
    KeyboardAction *m_worker = nullptr;
    SignalRecorder *m_recorder = nullptr;
};

void TestKeyboardActionFields::initTestCase()
{
    QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard on LD_LIBRARY_PATH");
    m_worker = KeyboardAction::instance();
    m_recorder = new SignalRecorder(m_worker);
}

void TestKeyboardActionFields::cleanupTestCase()
{
    // Runs even when initTestCase() failed, and then the worker may not have been fetched.
    if (m_worker)
        QVERIFY(m_worker->stopWorker());
}

void TestKeyboardActionFields::init() { QVERIFY(kit::connectFresh(*m_recorder)); }

void TestKeyboardActionFields::sensitivity()
{
    // Seven different values go out and are then checked in three places: in the simulated
    // keyboard, in the reported record and in the record the model keeps.
    STU_BoardFromDB written = STU_BoardFromDB::defaults();
    written.ticks = 1101;
    written.gdBi = 1702;
    written.dt_dB = 153;
    written.dt_RdB = 87;
    written.db1 = 11;
    written.db2 = 22;
    written.db3 = 33;
    m_worker->model()->commitBoardData(QVariant::fromValue(written));
    QVERIFY(m_recorder->waitFor("Sensitivity"));
    const QStringList names = {"ticks", "gdBi", "dt_dB", "dt_RdB", "db1", "db2", "db3"};
    const QList<int> expected = {1101, 1702, 153, 87, 11, 22, 33};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(int(SimKbdControl::value(names[i].toStdString())), expected[i]);

    // Read back, as the read-out does.
    m_recorder->clear();
    STU_BoardRequest read = initBoardRequest();
    read.type = KB2ReqSensitivity;
    read.writeFlag = 0;
    // Carries a fresh record instead of the written values, so the values that come back have to
    // be the keyboard's.
    read.sensitivity = STU_BoardFromDB();
    m_worker->pushRequest(read);
    QVERIFY(m_recorder->waitFor("Sensitivity"));
    const auto r = m_recorder->last("Sensitivity").value(0).value<STU_BoardFromDB>();
    QCOMPARE((QList<int>{r.ticks, r.gdBi, r.dt_dB, r.dt_RdB, r.db1, r.db2, r.db3}), expected);
    const auto kept = m_worker->model()->boardRecord(KB2ReqSensitivity).value<STU_BoardFromDB>();
    QCOMPARE((QList<int>{kept.ticks, kept.gdBi, kept.dt_dB, kept.dt_RdB, kept.db1, kept.db2, kept.db3}),
             expected);
}

void TestKeyboardActionFields::lighting()
{
    STU_BoardFromPRGB written;
    written.background = 0x11223344;
    // Makes the colours differ, and the channels within each: the first is FF010203, the eighth
    // FF081018.
    for (int i = 0; i < 8; ++i)
        written.colors[size_t(i)] = 0xFF000000u | uint32_t(0x010203 * (i + 1));
    written.bitmap = 0x13;
    written.grayscale = 4;
    written.rgb_mode = 9;
    written.rgb_speed = 1;
    written.rgb_sleep = 30;
    written.rgb_color = 5;
    m_worker->model()->commitBoardData(QVariant::fromValue(written));
    QVERIFY(m_recorder->waitFor("ColorLights"));
    m_recorder->clear();

    STU_BoardRequest read = initBoardRequest();
    read.type = KB2ReqLighting;
    read.writeFlag = 0;
    read.lighting = STU_BoardFromPRGB();
    m_worker->pushRequest(read);
    // SuperVelocity is reported after ColorLights, so waiting for it means both are recorded.
    QVERIFY(m_recorder->waitFor("SuperVelocity"));
    const auto r = m_recorder->last("ColorLights").value(0).value<STU_BoardFromPRGB>();
    QCOMPARE(r.background, written.background);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(r.colors[size_t(i)], written.colors[size_t(i)]);
    QCOMPARE((QList<int>{r.bitmap, r.grayscale, r.rgb_mode, r.rgb_speed, r.rgb_sleep, r.rgb_color}),
             (QList<int>{0x13, 4, 9, 1, 30, 5}));
    QCOMPARE(m_recorder->last("SuperVelocity").value(0).toBool(), true);
    QCOMPARE(m_worker->model()->boardRecord(KB2ReqLighting).value<STU_BoardFromPRGB>().rgb_sleep,
             uint8_t(30));
}

void TestKeyboardActionFields::boardInformation()
{
    SimKbdControl::setBoardId(0x09A1B2C3);
    SimKbdControl::setText("serial", "SERIAL-0123456789");
    SimKbdControl::setText("version", "V2.3.4");
    SimKbdControl::setText("third", "THIRD");
    // The 16-bit value and the mode byte as another keyboard might set them.
    SimKbdControl::patchReply(0x01, 5, 0x34);
    // Index 5 above holds the low byte and index 6 the high one: 0x34 and 0x12 read as 0x1234.
    SimKbdControl::patchReply(0x01, 6, 0x12);
    SimKbdControl::patchReply(0x01, 7, 0x42);
    STU_BoardRequest read = initBoardRequest();
    read.type = KB2ReqBoardInfo;
    m_worker->pushRequest(read);
    QVERIFY(m_recorder->waitFor("DeviceInfo"));
    const auto info = m_recorder->last("DeviceInfo").value(0).value<STU_BoardInfo2>();
    QCOMPARE(info.boardId, 0x09A1B2C3u);
    QCOMPARE(info.value, uint16_t(0x1234));
    QCOMPARE(info.mode, uint8_t(0x42));
    // The connect probe leaves another value here, which the queue tests check, so 0 shows the
    // record came from the queued read.
    QCOMPARE(info.reserved, uint16_t(0));
    // The text set above has 17 characters; the first 16 are kept, and the array still ends in a
    // zero.
    QCOMPARE(QByteArray(info.serial), QByteArray("SERIAL-012345678")); // its 16-byte slot
    QCOMPARE(QByteArray(info.version), QByteArray("V2.3.4"));
    QCOMPARE(QByteArray(info.thirdText), QByteArray("THIRD"));
    QCOMPARE(m_worker->model()->boardId(), 0x09A1B2C3u);
}

void TestKeyboardActionFields::precision()
{
    SimKbdControl::setPrecision(25, 150, 3950);
    // Starts away from the expected 3, so the change is visible: 25 um is 0.025 mm, which takes
    // three decimals.
    setTouchDisDecimals(2);
    m_worker->queryPrecision();
    QVERIFY(m_recorder->waitFor("PrecisionData"));
    QCOMPARE(m_recorder->last("PrecisionData"), (QVariantList{0.025, 150, 3950}));
    QCOMPARE(getTouchDisDecimals(), 3);
    // The model holds the limits before the windows hear of them, and keeps
    // what it sends within them.
    const KB2TravelLimits limits = m_worker->model()->travelLimits();
    QCOMPARE((QList<int>{limits.stepUm, limits.minUm, limits.maxUm}), (QList<int>{25, 150, 3950}));
    // Above the new maximum of 3950, so the model has to bring it down before it sends.
    m_worker->model()->setGlobalKeyTouch(4000);
    // The queue works in order, so the answer to this query tells that the write before it is
    // done. Other cases use a mode query the same way where they have no signal to wait for.
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo"));
    QCOMPARE(SimKbdControl::value("gdBi"), 3950LL);
}

void TestKeyboardActionFields::pollingRate_data()
{
    QTest::addColumn<int>("replied");
    QTest::addColumn<int>("kept");

    QTest::newRow("8 kHz") << 0 << 0;
    QTest::newRow("125 Hz") << 6 << 6;
    // Only 0-6 are rates; the window's own query value 7 is none.
    QTest::newRow("7") << 7 << 2;
    QTest::newRow("0xFF") << 0xFF << 2;
}

void TestKeyboardActionFields::pollingRate()
{
    QFETCH(int, replied);
    QFETCH(int, kept);

    // The preset tells a refused reply from an accepted one: after 6 the index is 6, after 7 or
    // 0xFF it is still 2.
    setRateOfReturnIndex(2);
    // Puts the row's value into the reply itself, so what the worker takes over is the keyboard's
    // answer and not the 7 it asked with.
    QCOMPARE(SimKbdControl::patchReply(0x00, 2, uint8_t(replied)), 0);
    m_worker->setRateOfReturn(7);
    m_worker->queryWinMode();
    QVERIFY(m_recorder->waitFor("SYSModeInfo"));
    QCOMPARE(int(getRateOfReturnIndex()), kept);
}

TANDRY_TEST_GUILESS_MAIN(TestKeyboardActionFields)
#include "tst_keyboardaction_fields.moc"
