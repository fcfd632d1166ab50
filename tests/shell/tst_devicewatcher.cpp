#include "DeviceWatcher.h"
#include "KeyboardAction.h"
#include "ResetEachCase.h"
#include "SimKbdControl.h"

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
    void followsTheSimulatedKeyboard();
};

void tst_DeviceWatcher::reportsDifferencesBetweenPolls()
{
    QStringList present{QStringLiteral("a/0"), QStringLiteral("a/1")};
    DeviceWatcher watcher([&present] { return present; });
    EventLog log(watcher);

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

void tst_DeviceWatcher::followsTheSimulatedKeyboard()
{
    if (!SimKbdControl::available())
        QSKIP("needs the simulated keyboard (LD_LIBRARY_PATH)");
    SimKbdControl::reset();
    DeviceWatcher watcher(nullptr, KeyboardAction::instance());
    EventLog log(watcher);
    watcher.start(20);
    const QStringList first = watcher.knownPaths();
    QCOMPARE(first.size(), 2);

    SimKbdControl::unplug();
    QTRY_COMPARE(log.events.size(), 2);
    QCOMPARE(log.take(), QStringList({"-" + first[0], "-" + first[1]}));

    SimKbdControl::plug();
    QTRY_COMPARE(log.events.size(), 2);
    const QStringList arrivals = log.take();
    QVERIFY(arrivals[0].startsWith('+') && arrivals[1].startsWith('+'));
    // A new plug-in gives new paths.
    QVERIFY(!first.contains(arrivals[0].mid(1)));

    // Watching only lists: it never opened the keyboard.
    QCOMPARE(SimKbdControl::value("open_handles"), 0LL);
}

TANDRY_TEST_MAIN(tst_DeviceWatcher)
#include "tst_devicewatcher.moc"
