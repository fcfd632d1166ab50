// The keyboard as the main window follows it, without a window: the session
// against the real worker and the simulated keyboard. Arrivals and removals
// are handed in as the device watcher would; the window's part is the record
// of what the session asked it to show, and the answers the test gives.

#include "DeviceSession.h"
#include "GlobalState.h"
#include "KB2Request.h"
#include "KeyboardAction.h"
#include "OnlineUpdate.h"
#include "ProfileFile.h"
#include "ProfileManager.h"
#include "QueuedSignalSpy.h"
#include "ResetEachCase.h"
#include "SignalObject.h"
#include "SimKbdControl.h"
#include "TestWaits.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace {

const QString kProgram = QStringLiteral("Tandry");
const QString kSimName = QStringLiteral("Sim KB2 Keyboard");
const QString kRemovedTitle = QStringLiteral("键盘设备已被移除!");
const QString kReadOutFailed = QStringLiteral("toast 读取键盘数据失败，请重新插拔键盘。 (replaces)");

QString deviceTitle(const QString &version)
{
    return QStringLiteral("Tandry---板子ID:%1|序列号:SIM0KB2000000001|版本号:%2")
        .arg(SimKbdControl::value("board_id"))
        .arg(version);
}

// Short names of the frames sent so far: the command, and for a system
// frame (0x00) its item.
QStringList framesSent()
{
    QStringList names;
    for (const std::string &frame : SimKbdControl::frames('>')) {
        const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(frame));
        if (bytes.size() < 5)
            continue;
        QString name = QString::asprintf("%02X", uint8_t(bytes[2]));
        if (bytes[2] == 0)
            name += QString::asprintf(":%02X", uint8_t(bytes[4]));
        names << name;
    }
    return names;
}

// What the session asked the window to do, one line a signal, in order.
class WindowRecord : public QObject
{
public:
    explicit WindowRecord(DeviceSession *session)
    {
        using S = DeviceSession;
        connect(session, &S::statusChanged, this, [this](const QString &text) { add("status " + text); });
        connect(session, &S::titleChanged, this, [this](const QString &title) { add("title " + title); });
        connect(session, &S::readingShown, this,
                [this](bool shown) { add(shown ? "reading shown" : "reading hidden"); });
        connect(session, &S::bootModeQuestion, this,
                [this](const QString &title, const QString &text) { add("question " + title + '|' + text); });
        connect(session, &S::firmwareOffered, this, [this](S::FirmwareOffer offer) {
            add(offer == S::FirmwareOffer::Bootloader ? "offer bootloader" : "offer newer");
        });
        connect(session, &S::failureToast, this, [this](const QString &text, bool replace) {
            add("toast " + text + (replace ? " (replaces)" : ""));
        });
        connect(session, &S::boardIdentified, this, [this](int id) { add("board " + QString::number(id)); });
        connect(session, &S::keyboardFound, this, [this] { add("found"); });
        connect(session, &S::keyboardRemoved, this, [this] { add("removed"); });
        connect(session, &S::retryOffered, this, [this](const QString &note) { add("retry " + note); });
    }

    QStringList lines;
    QStringList starting(const QString &prefix) const { return lines.filter(QRegularExpression('^' + prefix)); }
    int count(const QString &line) const { return lines.count(line); }

private:
    void add(const QString &line) { lines << line; }
};

} // namespace

class tst_DeviceSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectReadsTheKeyboardOut();
    void readOutEnds_data();
    void readOutEnds();
    void arrivalWhileNothingIsOpen();
    void arrivalDuringTheFirstConnect_data();
    void arrivalDuringTheFirstConnect();
    void removalOfTheOpenKeyboard_data();
    void removalOfTheOpenKeyboard();
    void removalBeforeTheReconnect();
    void repliesSentBeforeTheRemoval_data();
    void repliesSentBeforeTheRemoval();
    void bootModeDecision_data();
    void bootModeDecision();
    void failuresTheUserWouldNotSee();

private:
    // A session on the fixture's hub, profiles and online check, with its
    // record; started when the keyboard is set up.
    DeviceSession *startSession();
    // The read-out that began has ended and the session said so.
    bool waitForReadOutEnd(int ends = 1);

    KeyboardAction *m_worker = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCurrent;
    std::unique_ptr<SignalObject> m_hub;
    std::unique_ptr<ProfileManager> m_profiles;
    std::unique_ptr<OnlineUpdate> m_online;
    std::unique_ptr<DeviceSession> m_session;
    std::unique_ptr<WindowRecord> m_record;
};

void tst_DeviceSession::initTestCase()
{
    QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard (LD_LIBRARY_PATH)");
    m_worker = KeyboardAction::instance();
    m_oldCurrent = QDir::currentPath();
}

void tst_DeviceSession::init()
{
    SimKbdControl::reset();
    m_worker->resetForTests();
    // Not about timing: the pause before the first frame only slows the test.
    KB2Timings timings;
    timings.firstWriteDelayMs = 0;
    m_worker->setTimings(timings);
    resetGlobalStateForTests();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir::setCurrent(m_dir->path());
    m_hub = std::make_unique<SignalObject>();
    m_profiles = std::make_unique<ProfileManager>();
    m_online = std::make_unique<OnlineUpdate>();
}

void tst_DeviceSession::cleanup()
{
    m_record.reset();
    m_session.reset();
    m_worker->resetForTests();
    m_online.reset();
    m_profiles.reset();
    m_hub.reset();
    QDir::setCurrent(m_oldCurrent);
    m_dir.reset();
}

DeviceSession *tst_DeviceSession::startSession()
{
    m_session = std::make_unique<DeviceSession>(nullptr, m_worker, m_profiles.get(), m_hub.get(), m_online.get());
    m_record = std::make_unique<WindowRecord>(m_session.get());
    m_session->start();
    return m_session.get();
}

bool tst_DeviceSession::waitForReadOutEnd(int ends)
{
    return QTest::qWaitFor([&] { return m_record->count("reading hidden") >= ends; }, kWaitMs);
}

void tst_DeviceSession::connectReadsTheKeyboardOut()
{
    DeviceSession *session = startSession();
    // The connect runs on the worker: nothing is said before it answers.
    QCOMPARE(m_record->lines, QStringList());
    QCOMPARE(session->title(), kProgram);
    QVERIFY(waitForReadOutEnd());

    const QString boardId = QString::number(SimKbdControl::value("board_id"));
    QCOMPARE(m_record->lines,
             (QStringList{"reading shown", "title " + deviceTitle("V1.0.0") + "|正在读取数据...",
                          "board " + boardId, "status " + kSimName, "title " + deviceTitle("V1.0.0"),
                          "reading hidden"}));
    QCOMPARE(session->firmwareVersion(), QStringLiteral("1.0.0"));
    QVERIFY(session->keyboardReady());
    // The Win and Mac modes are asked for once the sweep is over.
    const auto lastTwo = [] {
        const QStringList sent = framesSent();
        return sent.mid(qMax(0, sent.size() - 2));
    };
    QTRY_COMPARE_WITH_TIMEOUT(lastTwo(), (QStringList{"00:21", "00:22"}), kWaitMs);
}

void tst_DeviceSession::readOutEnds_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QStringList>("toasts");
    QTest::newRow("every reply") << -1 << false << QStringList();
    // The sweep's failure is told once, by the end of the read-out, also
    // when a layout row it cannot do without was lost before it.
    QTest::newRow("a sweep reply lost") << 0x23 << true << QStringList{kReadOutFailed};
    QTest::newRow("a layout row lost") << 0x2B << true << QStringList{kReadOutFailed};
}

void tst_DeviceSession::readOutEnds()
{
    QFETCH(int, command);
    QFETCH(bool, failed);
    QFETCH(QStringList, toasts);
    if (command >= 0)
        SimKbdControl::addFault(command, SimKbdControl::NoReply);
    QueuedSignalSpy ends(m_worker, &KeyboardAction::sigKB2InitDevice);
    DeviceSession *session = startSession();
    QVERIFY(waitForReadOutEnd());
    QCOMPARE(ends.size(), 1);
    QCOMPARE(ends[0][0].toBool(), failed);

    // Either way the popup goes and the note leaves the title; a failure
    // is told last, in place of any failure toast still shown.
    const QStringList end = m_record->lines.mid(m_record->lines.indexOf("reading hidden") - 1);
    QCOMPARE(end.first(), "title " + deviceTitle("V1.0.0"));
    QCOMPARE(end.mid(2), (failed ? QStringList{kReadOutFailed, "retry 读取不完整"} : QStringList()));
    QCOMPARE(m_record->starting("toast "), toasts);
    QVERIFY(session->keyboardReady());
    if (!failed)
        return;

    // Retry reads it again, with the popup; the fault is spent.
    session->retry();
    QVERIFY(waitForReadOutEnd(2));
    QCOMPARE(ends.size(), 2);
    QVERIFY(!ends[1][0].toBool());
    QCOMPARE(m_record->lines.filter("reading shown").size(), 2);
    QCOMPARE(m_record->starting("retry ").size(), 1);
}

void tst_DeviceSession::arrivalWhileNothingIsOpen()
{
    // A profile is current before the keyboard comes.
    QDir().mkpath(ProfileManager::profileFolder());
    QString error;
    QVERIFY2(ProfileFile::write(ProfileManager::profileFolder() + "game.kb", ProfileManager::CreateDefaultProfile(),
                                error),
             qPrintable(error));
    QVERIFY(m_profiles->ImportProfile("game.kb"));
    m_profiles->SelectCurrentProfile(m_profiles->ProfileIdForFile("game.kb"));
    QVERIFY(m_profiles->currentId() != 0);

    SimKbdControl::unplug();
    QCOMPARE(SimKbdControl::setInterfaces(3, 1), 0);
    QueuedSignalSpy connected(m_worker, &KeyboardAction::sigDeviceConnected);
    DeviceSession *session = startSession();
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, kWaitMs);
    QCOMPARE(connected[0][0].toInt(), -1);
    QCOMPARE(m_record->lines, QStringList());
    QVERIFY(!session->keyboardReady());

    // All three interfaces arrive at once: each is probed, the one that
    // answers is opened and read out, and no profile stands for it.
    SimKbdControl::plug();
    const QStringList paths = m_worker->enumerateDevices();
    QCOMPARE(paths.size(), 3);
    for (const QString &path : paths)
        session->onDeviceArrived(path);
    QVERIFY(waitForReadOutEnd());
    QCOMPARE(m_record->count("found"), 1);
    QCOMPARE(m_record->count("reading shown"), 1);
    QCOMPARE(m_profiles->currentId(), 0);
    QVERIFY(m_worker->devicePath().endsWith(QStringLiteral("/1")));
    QCOMPARE(m_record->starting("toast "), QStringList());

    // Another interface of the keyboard in use is left alone: no probe goes
    // out before a request queued after it.
    QueuedSignalSpy verified(m_worker, &KeyboardAction::sigDeviceVerified);
    session->onDeviceArrived(paths.first());
    m_worker->queryKeyboardName();
    QTRY_COMPARE_WITH_TIMEOUT(m_record->count("status " + kSimName), 2, kWaitMs);
    QCOMPARE(verified.size(), 0);
}

void tst_DeviceSession::arrivalDuringTheFirstConnect_data()
{
    QTest::addColumn<bool>("connectFindsIt");
    QTest::newRow("the connect finds the keyboard") << true;
    QTest::newRow("the connect gets no answer") << false;
}

void tst_DeviceSession::arrivalDuringTheFirstConnect()
{
    // The keyboard is plugged in as the program starts: its interfaces
    // arrive while the first connect still runs.
    QFETCH(bool, connectFindsIt);
    if (!connectFindsIt) {
        QCOMPARE(SimKbdControl::setInterfaces(1, 0), 0);
        SimKbdControl::addFault(0x01, SimKbdControl::NoReply); // the connect's probe
    }
    QueuedSignalSpy connected(m_worker, &KeyboardAction::sigDeviceConnected);
    QueuedSignalSpy verified(m_worker, &KeyboardAction::sigDeviceVerified);
    DeviceSession *session = startSession();
    for (const QString &path : m_worker->enumerateDevices())
        session->onDeviceArrived(path);
    QVERIFY(waitForReadOutEnd());
    QCOMPARE(connected.size(), 1);
    QCOMPARE(connected[0][0].toInt(), connectFindsIt ? 0 : -1);

    // Read once, by whichever found it; a probe of the keyboard in use
    // would have closed it under its read-out. Probes go out before a
    // request queued after them.
    m_worker->queryKeyboardName();
    QTRY_COMPARE_WITH_TIMEOUT(m_record->count("status " + kSimName), 2, kWaitMs);
    QCOMPARE(m_record->count("reading shown"), 1);
    QCOMPARE(m_record->count("found"), connectFindsIt ? 0 : 1);
    QCOMPARE(verified.size(), connectFindsIt ? 0 : 1);
    QCOMPARE(m_record->starting("toast "), QStringList());
    QVERIFY(session->keyboardReady());
}

void tst_DeviceSession::removalOfTheOpenKeyboard_data()
{
    QTest::addColumn<bool>("duringReadOut");
    QTest::newRow("after the read-out") << false;
    QTest::newRow("while the sweep runs") << true;
}

void tst_DeviceSession::removalOfTheOpenKeyboard()
{
    QFETCH(bool, duringReadOut);
    SimKbdControl::setLatency(2);
    DeviceSession *session = startSession();
    if (duringReadOut)
        QTRY_VERIFY_WITH_TIMEOUT(framesSent().count("23") >= 10, kWaitMs);
    else
        QVERIFY(waitForReadOutEnd());
    const QString path = m_worker->devicePath();
    QSignalSpy stopKeyTest(m_hub.get(), &SignalObject::sigStopKeyTest);
    QSignalSpy stopAdjusting(m_hub.get(), &SignalObject::sigStopAdjusting);
    QueuedSignalSpy ends(m_worker, &KeyboardAction::sigKB2InitDevice);

    // Another interface going changes nothing. Checked while the keyboard
    // is still there: once it is gone, the worker's next exchange fails and
    // closes it by itself.
    const int said = m_record->lines.size();
    session->onDeviceRemoved(path + QStringLiteral("9"));
    QCOMPARE(m_record->lines.size(), said);
    QVERIFY(m_worker->isDeviceOpen());
    SimKbdControl::unplug();

    // The open one, whatever the letter case.
    session->onDeviceRemoved(path.toUpper());
    QCOMPARE(m_record->lines.mid(said),
             (QStringList{"title " + kRemovedTitle, "removed", "reading hidden"}));
    QVERIFY(!m_worker->isDeviceOpen());
    QVERIFY(!session->keyboardReady());
    QCOMPARE(stopKeyTest.size(), 1);
    QCOMPARE(stopAdjusting.size(), 1);

    // A sweep cut short by the removal ends without a toast: the user
    // pulled the keyboard out.
    if (duringReadOut) {
        QTRY_COMPARE_WITH_TIMEOUT(m_record->count("reading hidden"), 2, kWaitMs);
        QCOMPARE(ends.size(), 1);
        QVERIFY(ends[0][0].toBool());
    }
    QCOMPARE(session->title(), kRemovedTitle);
    QCOMPARE(m_record->starting("toast "), QStringList());
}

// The keyboard answers its probe and is pulled out before the reconnect
// queued behind the answer runs: it left, it did not fail to open.
void tst_DeviceSession::removalBeforeTheReconnect()
{
    SimKbdControl::unplug();
    QueuedSignalSpy connected(m_worker, &KeyboardAction::sigDeviceConnected);
    DeviceSession *session = startSession();
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, kWaitMs);

    SimKbdControl::plug();
    const QStringList paths = m_worker->enumerateDevices();
    QVERIFY(!paths.isEmpty());
    connect(session, &DeviceSession::keyboardFound, this, [] { SimKbdControl::unplug(); });
    // Queued behind the session's own handling of the result.
    QObject context;
    int reconnects = 0;
    int result = 0;
    connect(m_worker, &KeyboardAction::sigDeviceReconnected, &context, [&](int r) {
        ++reconnects;
        result = r;
    });
    for (const QString &path : paths)
        session->onDeviceArrived(path);
    QTRY_COMPARE_WITH_TIMEOUT(reconnects, 1, kWaitMs);
    QVERIFY(result != 0);
    for (const QString &path : paths)
        session->onDeviceRemoved(path);
    QCOMPARE(m_record->count("found"), 1);
    QCOMPARE(m_record->starting("toast "), QStringList());
    QVERIFY(!session->keyboardReady());
}

void tst_DeviceSession::repliesSentBeforeTheRemoval_data()
{
    QTest::addColumn<int>("request");
    QTest::newRow("the keyboard's name") << int(KB2ReqQueryName);
    QTest::newRow("its basic information") << int(KB2ReqBoardInfo);
}

// The keyboard answered, and was pulled out before the window handled the
// answer: nothing it said then shows for a keyboard that is gone.
void tst_DeviceSession::repliesSentBeforeTheRemoval()
{
    QFETCH(int, request);
    DeviceSession *session = startSession();
    QVERIFY(waitForReadOutEnd());
    const QString path = m_worker->devicePath();

    // Known on the worker's thread as the worker sends it; this thread
    // handles it only once the removal below has been handled.
    std::promise<void> sent;
    std::future<void> sentFuture = sent.get_future();
    std::atomic<bool> told{false};
    const auto tell = [&] {
        if (!told.exchange(true))
            sent.set_value();
    };
    QObject context;
    std::unique_ptr<QueuedSignalSpy> handled;
    if (request == KB2ReqQueryName) {
        connect(m_worker, &KeyboardAction::sigKB2KeyboardName, &context, tell, Qt::DirectConnection);
        handled = std::make_unique<QueuedSignalSpy>(m_worker, &KeyboardAction::sigKB2KeyboardName);
    } else {
        connect(m_worker, &KeyboardAction::sigKB2DeviceInfo, &context, tell, Qt::DirectConnection);
        handled = std::make_unique<QueuedSignalSpy>(m_worker, &KeyboardAction::sigKB2DeviceInfo);
    }
    STU_BoardRequest ask = initBoardRequest();
    ask.type = request;
    m_worker->pushRequest(ask);
    QVERIFY(sentFuture.wait_for(std::chrono::milliseconds(kWaitMs)) == std::future_status::ready);

    const int said = m_record->lines.size();
    SimKbdControl::unplug();
    session->onDeviceRemoved(path);
    // The spy was connected after the session: the session has the answer.
    QTRY_COMPARE_WITH_TIMEOUT(handled->size(), 1, kWaitMs);
    QCOMPARE(m_record->lines.mid(said), (QStringList{"title " + kRemovedTitle, "removed", "reading hidden"}));
    QCOMPARE(session->title(), kRemovedTitle);
    QVERIFY(!session->keyboardReady());
}

void tst_DeviceSession::bootModeDecision_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("No") << "no";
    QTest::newRow("Yes") << "yes";
    QTest::newRow("keyboard gone before the answer") << "gone";
}

void tst_DeviceSession::bootModeDecision()
{
    QFETCH(QString, answer);
    SimKbdControl::setBootloader(true);
    DeviceSession *session = startSession();
    QTRY_COMPARE_WITH_TIMEOUT(m_record->starting("question ").size(), 1, kWaitMs);
    QCOMPARE(m_record->lines, (QStringList{"status 请升级固件", "question Boot模式|键盘App程序不存在，请升级固件？"}));
    QCOMPARE(session->firmwareVersion(), QStringLiteral("1.0"));
    QVERIFY(!session->keyboardReady());

    // Answered later, as a window whose question does not block would.
    const int said = m_record->lines.size();
    if (answer == "gone")
        session->onDeviceRemoved(m_worker->devicePath());
    session->answerBootMode(answer == "no");
    const QStringList after = m_record->lines.mid(said);

    if (answer == "yes") {
        // The firmware is offered; the title names the bootloader, with no
        // reading note and no popup, and the read-out is queued.
        const QString boardId = QString::number(SimKbdControl::value("board_id"));
        QCOMPARE(after, (QStringList{"offer bootloader", "title " + deviceTitle("Boot V1.0"), "board " + boardId}));
        QVERIFY(m_worker->isInitializing());
        // The bootloader answers none of it; the user knows why, and the
        // title keeps naming it.
        QVERIFY(waitForReadOutEnd());
        QCOMPARE(m_record->starting("toast "), QStringList());
        QCOMPARE(session->title(), deviceTitle("Boot V1.0"));
        return;
    }
    // Nothing is offered or read: the title stays.
    QVERIFY(!m_worker->isInitializing());
    QCOMPARE(after.filter(QRegularExpression("^(offer|board|reading shown)")), QStringList());
    QCOMPARE(session->title(), answer == "gone" ? kRemovedTitle : kProgram);
    QCOMPARE(m_worker->isDeviceOpen(), answer == "no");
}

void tst_DeviceSession::failuresTheUserWouldNotSee()
{
    DeviceSession *session = startSession();
    QVERIFY(waitForReadOutEnd());

    // A request the keyboard refuses.
    SimKbdControl::addFault(0x00, SimKbdControl::Status, 1);
    m_worker->queryWinMode();
    QTRY_COMPARE_WITH_TIMEOUT(m_record->starting("toast "), QStringList{"toast 键盘拒绝了该操作。"}, kWaitMs);

    // A request with no keyboard open.
    session->onDeviceRemoved(m_worker->devicePath());
    m_worker->queryWinMode();
    QTRY_COMPARE_WITH_TIMEOUT(m_record->starting("toast ").size(), 2, kWaitMs);
    QCOMPARE(m_record->starting("toast ").last(), QStringLiteral("toast 键盘未连接，设置未发送。"));
}

TANDRY_TEST_GUILESS_MAIN(tst_DeviceSession)
#include "tst_devicesession.moc"
