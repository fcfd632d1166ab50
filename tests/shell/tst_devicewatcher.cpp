#include "DeviceWatcher.h"
#include "KeyboardAction.h"
#include "ResetEachCase.h"
#include "SimKbdControl.h"
#include "TestWaits.h"
#include "UdevMonitor.h"

#include <QSignalSpy>
#include <QtTest>

// Records arrivals and removals in the order they were reported.
struct EventLog {
    explicit EventLog(DeviceWatcher &watcher)
    {
        QObject::connect(&watcher, &DeviceWatcher::arrived, [this](const QString &p) { events << "+" + p; });
        QObject::connect(&watcher, &DeviceWatcher::removed, [this](const QString &p) { events << "-" + p; });
    }
    QStringList take()
    {
        QStringList taken = events;
        events.clear();
        return taken;
    }
    QStringList events;
};

class tst_DeviceWatcher : public QObject
{
    Q_OBJECT

private slots:
    void reportsDifferencesBetweenPolls();
    void udevSideReportsEachNodeAtOnce();
    void hidIdsOfUdev_data();
    void hidIdsOfUdev();
    void followsTheSimulatedKeyboard();
};

void tst_DeviceWatcher::reportsDifferencesBetweenPolls()
{
    QStringList present{QStringLiteral("a/0"), QStringLiteral("a/1")};
    DeviceWatcher watcher([&present] { return present; });
    EventLog log(watcher);
    QCOMPARE(watcher.source(), DeviceWatcher::Source::Poll);

    // What is there at the start is no arrival.
    watcher.start(60000);
    QVERIFY(watcher.isActive());
    watcher.poll();
    QCOMPARE(log.take(), QStringList());

    const struct {
        QStringList now;
        QStringList expected;
    } steps[] = {
        {{"a/1"}, {"-a/0"}},
        {{"a/1", "b/0"}, {"+b/0"}},
        {{"a/1", "b/0"}, {}},
        // A keyboard that re-enumerated between two polls leaves its old
        // paths before it arrives on the new ones.
        {{"c/0", "c/1"}, {"-a/1", "-b/0", "+c/0", "+c/1"}},
        {{}, {"-c/0", "-c/1"}},
        {{"c/0"}, {"+c/0"}},
    };
    for (const auto &step : steps) {
        present = step.now;
        watcher.poll();
        QCOMPARE(log.take(), step.expected);
        QCOMPARE(watcher.knownPaths(), step.now);
    }

    watcher.stop();
    QVERIFY(!watcher.isActive());
}

// What udev's monitor hands the watcher, fed here in its place.
void tst_DeviceWatcher::udevSideReportsEachNodeAtOnce()
{
    const QString node0 = QStringLiteral("/dev/hidraw0");
    const QString node1 = QStringLiteral("/dev/hidraw1");
    DeviceWatcher watcher([&] { return QStringList{node0, node1}; });
    EventLog log(watcher);

    watcher.onNodeAdded(QStringLiteral("/dev/hidraw7")); // not watching yet
    watcher.start(60000);
    QCOMPARE(log.take(), QStringList());

    const struct {
        const char *event; // +node added, -node removed
        QStringList expected;
    } steps[] = {
        // A replug on the same node, quicker than any poll.
        {"-/dev/hidraw1", {"-/dev/hidraw1"}},
        {"+/dev/hidraw1", {"+/dev/hidraw1"}},
        // An addition of a node still known: its removal went unseen.
        {"+/dev/hidraw0", {"-/dev/hidraw0", "+/dev/hidraw0"}},
        // A node that is not the keyboard's.
        {"-/dev/hidraw5", {}},
        {"-/dev/hidraw0", {"-/dev/hidraw0"}},
    };
    for (const auto &step : steps) {
        const QString node = QString::fromLatin1(step.event + 1);
        if (step.event[0] == '+')
            watcher.onNodeAdded(node);
        else
            watcher.onNodeRemoved(node);
        QCOMPARE(log.take(), step.expected);
    }
    QCOMPARE(watcher.knownPaths(), QStringList{node1});
}

void tst_DeviceWatcher::hidIdsOfUdev_data()
{
    QTest::addColumn<QString>("hidId");
    QTest::addColumn<bool>("matches");
    QTest::newRow("the keyboard") << "0003:00001C4F:0000EE88" << true;
    QTest::newRow("lower case") << "0003:00001c4f:0000ee88" << true;
    QTest::newRow("other product") << "0003:00001C4F:0000EE89" << false;
    QTest::newRow("other vendor") << "0003:0000046D:0000EE88" << false;
    QTest::newRow("two fields") << "00001C4F:0000EE88" << false;
    QTest::newRow("not hex") << "0003:vendor:product" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_DeviceWatcher::hidIdsOfUdev()
{
    QFETCH(QString, hidId);
    QTEST(UdevMonitor::hidIdMatches(hidId, 0x1C4F, 0xEE88), "matches");
}

void tst_DeviceWatcher::followsTheSimulatedKeyboard()
{
    if (!SimKbdControl::available())
        QSKIP("needs the simulated keyboard (LD_LIBRARY_PATH)");
    SimKbdControl::reset();
    // The simulated keyboard is no node udev would report.
    qputenv("TANDRY_DEVICE_POLL", "1");
    DeviceWatcher watcher(nullptr, KeyboardAction::instance());
    QCOMPARE(watcher.source(), DeviceWatcher::Source::Poll);
    EventLog log(watcher);
    watcher.start(20);
    const QStringList first = watcher.knownPaths();
    QCOMPARE(first.size(), 2);

    SimKbdControl::unplug();
    QTRY_COMPARE_WITH_TIMEOUT(log.events.size(), 2, kWaitMs);
    QCOMPARE(log.take(), QStringList({"-" + first[0], "-" + first[1]}));

    // Back on the same nodes.
    SimKbdControl::plug();
    QTRY_COMPARE_WITH_TIMEOUT(log.events.size(), 2, kWaitMs);
    QCOMPARE(log.take(), QStringList({"+" + first[0], "+" + first[1]}));

    // Watching only lists: it never opened the keyboard.
    QCOMPARE(SimKbdControl::value("open_handles"), 0LL);
}

TANDRY_TEST_MAIN(tst_DeviceWatcher)
#include "tst_devicewatcher.moc"
