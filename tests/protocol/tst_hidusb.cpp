/*
 * Runs HidUSB against a fake hidapi whose state lists the devices, keeps the reports written and
 * counts library starts, stops and open handles. A case fills FakeHid::state().devices, then
 * searches, opens and writes through one or more HidUSB objects, and reads the result from the
 * return values and the fake's state. The state is shared by the whole process, so init() clears
 * it before each case. The cases check how a frame is cut into reports, which path is kept, and
 * how several objects share one library and one handle across threads.
 */
#include "FakeHidApi.h"
#include "HidUSB.h"
#include "KB2Frame.h"
#include "KeyboardIds.h"
#include "ResetEachCase.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr unsigned short kVendor = KeyboardIds::kVendorId;
constexpr unsigned short kProduct = KeyboardIds::kProductId;

// The defaults give a device that a search for kVendor and kProduct matches; cases pass another
// product id for a device that the search has to skip.
FakeHid::Device device(const char *path, int interfaceNumber = 0, unsigned short product = kProduct)
{
    FakeHid::Device d;
    d.vendorId = kVendor;
    d.productId = product;
    d.interfaceNumber = interfaceNumber;
    d.path = path;
    return d;
}

// Byte i of the buffer is i, so every report shows which bytes it carried.
KB2Frame numberedFrame()
{
    KB2Frame f;
    for (int i = 0; i < KB2Frame::kSize; ++i)
        f.bytes[size_t(i)] = uint8_t(i);
    return f;
}

} // namespace

class TestHidUSB : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each case and each data row, which is why cases can compare
    // counters such as initCalls with plain numbers.
    void init() { FakeHid::reset(); }

    void write_data()
    {
        QTest::addColumn<int>("length");
        // Index, from 0, of the report whose write fails with failResult; -1 lets all reports
        // through.
        QTest::addColumn<int>("failAt");
        QTest::addColumn<int>("failResult");
        // write() returns the bytes of the whole reports sent, not the length asked for: 6 bytes
        // give 64, and 65 bytes need a second report and give 128. A length of 1000 is cut to the
        // 256 bytes of the frame. A report that fails with -1 or 0 ends the write with that value,
        // even when an earlier report went out.
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("reports");

        QTest::newRow("6-byte frame") << 6 << -1 << 0 << 64 << 1;
        QTest::newRow("64 bytes") << 64 << -1 << 0 << 64 << 1;
        QTest::newRow("65 bytes") << 65 << -1 << 0 << 128 << 2;
        QTest::newRow("256-byte frame") << 256 << -1 << 0 << 256 << 4;
        QTest::newRow("longer than the buffer") << 1000 << -1 << 0 << 256 << 4;
        QTest::newRow("empty") << 0 << -1 << 0 << 0 << 0;
        QTest::newRow("second report fails") << 256 << 1 << -1 << -1 << 2;
        QTest::newRow("first report writes nothing") << 128 << 0 << 0 << 0 << 1;
    }

    void write()
    {
        QFETCH(int, length);
        QFETCH(int, failAt);
        QFETCH(int, failResult);
        QFETCH(int, result);
        QFETCH(int, reports);

        FakeHid::state().devices = {device("/dev/hidraw3")};
        HidUSB hid;
        hid.setPath("/dev/hidraw3");
        QVERIFY(hid.open());
        FakeHid::state().failWriteAt = failAt;
        FakeHid::state().failResult = failResult;

        const KB2Frame frame = numberedFrame();
        QCOMPARE(hid.write(frame, length), result);

        const QList<QByteArray> &sent = FakeHid::state().reports;
        QCOMPARE(sent.size(), reports);
        for (int r = 0; r < sent.size(); ++r) {
            // Report id 0, then a whole 64-byte chunk, also past the length.
            QCOMPARE(sent[r].size(), 65);
            QCOMPARE(int(sent[r][0]), 0);
            // The bytes sit one place later than in the frame because of the report id: byte 1 of
            // report 1 is frame byte 64.
            for (int i = 0; i < 64; ++i)
                QCOMPARE(int(uint8_t(sent[r][1 + i])), (r * 64 + i) & 0xFF);
        }
    }

    void writeWhenClosed()
    {
        HidUSB hid;
        QVERIFY(!hid.isOpen());
        // A closed device gives 0, as an empty frame does, and not the -1 of a failed report.
        QCOMPARE(hid.write(numberedFrame(), 6), 0);
        QVERIFY(FakeHid::state().reports.isEmpty());
    }

    void pathKeeping()
    {
        HidUSB hid;
        QVERIFY(hid.getPath().isNull());
        hid.setPath("/dev/hidraw1");
        QCOMPARE(hid.getPath(), QByteArray("/dev/hidraw1"));
        hid.setPath("/dev/hidraw1");
        QCOMPARE(hid.getPath(), QByteArray("/dev/hidraw1"));
        hid.setPath("");
        QVERIFY(hid.getPath().isNull());
    }

    void findAndScan()
    {
        // The devices with the other product stand at both ends of the list, so taking simply the
        // first or the last entry would fail the case.
        FakeHid::state().devices = {device("/dev/hidraw0", 0, 0x1234), device("/dev/hidraw1", 0),
                                    device("/dev/hidraw2", 1), device("/dev/hidraw5", 0, 0x1234)};
        HidUSB hid;
        QVERIFY(hid.findDevice(kVendor, kProduct));
        QCOMPARE(hid.getPath(), QByteArray("/dev/hidraw2")); // the last match

        // scanDevice appends its matches in enumeration order and leaves entries already in the
        // list alone.
        QList<QByteArray> paths = {"kept"};
        QVERIFY(hid.scanDevice(paths, kVendor, kProduct));
        QCOMPARE(paths, (QList<QByteArray>{"kept", "/dev/hidraw1", "/dev/hidraw2"}));

        FakeHid::state().devices = {device("/dev/hidraw0", 0, 0x1234)};
        QVERIFY(!hid.findDevice(kVendor, kProduct));
        QCOMPARE(hid.getPath(), QByteArray("/dev/hidraw2")); // left as it was
        QList<QByteArray> none;
        QVERIFY(!hid.scanDevice(none, kVendor, kProduct));
        QVERIFY(none.isEmpty());
    }

    // Enumeration for a device watcher: neither re-initialises hidapi nor
    // pauses, and lists only the keyboard's interfaces.
    void enumerationOnly()
    {
        FakeHid::state().devices = {device("/dev/hidraw0", 0, 0x1234), device("/dev/hidraw1", 0),
                                    device("/dev/hidraw2", 1)};
        HidUSB hid;
        // Taken after the constructor, which initialises hidapi itself, so the comparison covers
        // the enumeration alone.
        const int inits = FakeHid::state().initCalls;
        QCOMPARE(HidUSB::enumeratePaths(kVendor, kProduct),
                 (QList<QByteArray>{"/dev/hidraw1", "/dev/hidraw2"}));
        QCOMPARE(FakeHid::state().initCalls, inits);
        QCOMPARE(FakeHid::state().exitCalls, 0);
    }

    // The first interface that opens and answers the probe is kept; the
    // handle is left closed whatever the outcome.
    void searchAndProbe()
    {
        FakeHid::Device locked = device("/dev/hidraw2", 1);
        locked.opens = false;
        FakeHid::state().devices = {device("/dev/hidraw0", 0, 0x1234), device("/dev/hidraw1", 0), locked,
                                    device("/dev/hidraw3", 2), device("/dev/hidraw4", 3)};
        HidUSB hid;
        int probes = 0;
        // hidraw0 has the wrong product, hidraw1 opens but its probe says no, hidraw2 refuses to
        // open, and hidraw3 gives the second probe and is accepted. hidraw4 is then left unprobed,
        // so the count stays at 2. The probe calls isOpen() itself, so the search has to allow
        // calls back into the object.
        QVERIFY(hid.searchAndProbe(kVendor, kProduct, [&] {
            const bool open = hid.isOpen();
            return open && ++probes == 2;
        }));
        QCOMPARE(probes, 2);
        QCOMPARE(hid.getPath(), QByteArray("/dev/hidraw3"));
        QVERIFY(!hid.isOpen());
        QCOMPARE(FakeHid::state().openHandles, 0);

        QVERIFY(!hid.searchAndProbe(kVendor, kProduct, [] { return false; }));
        QCOMPARE(hid.getPath(), QByteArray("/dev/hidraw3")); // kept from before
        QVERIFY(!hid.isOpen());
    }

    void openAndClose()
    {
        FakeHid::Device locked = device("/dev/hidraw8");
        locked.opens = false;
        FakeHid::state().devices = {device("/dev/hidraw7"), locked};

        HidUSB hid;
        QVERIFY(!hid.open()); // no path kept yet
        QVERIFY(!hid.openPath("/dev/hidraw8"));
        QVERIFY(!hid.isOpen());

        QVERIFY(hid.openPath("/dev/hidraw7"));
        QVERIFY(hid.isOpen());
        QVERIFY(hid.getPath().isNull()); // openPath does not keep the path
        // In hidapi 1 turns non-blocking mode on, so a read with nothing waiting returns at once.
        QCOMPARE(FakeHid::state().nonblockingValue, 1);

        // Opening again must not leak the handle already held.
        QVERIFY(hid.openPath("/dev/hidraw7"));
        QCOMPARE(FakeHid::state().openHandles, 1);

        hid.close();
        QVERIFY(!hid.isOpen());
        QCOMPARE(FakeHid::state().openHandles, 0);
        hid.close(); // closing twice is harmless
        QCOMPARE(FakeHid::state().openHandles, 0);
    }

    void destructorCloses()
    {
        FakeHid::state().devices = {device("/dev/hidraw7")};
        {
            HidUSB hid;
            QVERIFY(hid.openPath("/dev/hidraw7"));
        }
        QCOMPARE(FakeHid::state().openHandles, 0);
    }

    void libraryIsSharedAndCounted()
    {
        // Held by pointer so that each object can be destroyed at a chosen point: the library
        // starts with the first object and stops only with the last.
        auto first = std::make_unique<HidUSB>();
        auto second = std::make_unique<HidUSB>();
        QCOMPARE(FakeHid::state().initCalls, 1);
        first.reset();
        QCOMPARE(FakeHid::state().exitCalls, 0);
        QVERIFY(FakeHid::state().initialised);
        second.reset();
        QCOMPARE(FakeHid::state().exitCalls, 1);
        QVERIFY(!FakeHid::state().initialised);
    }

    void reinitialisationSparesOpenHandles()
    {
        FakeHid::state().devices = {device("/dev/hidraw1")};
        HidUSB worker;
        HidUSB firmware;

        // Nothing open: the search restarts hidapi.
        QVERIFY(firmware.findDevice(kVendor, kProduct));
        // One exit followed by a new init, as the next check shows the library running again.
        QCOMPARE(FakeHid::state().exitCalls, 1);
        QVERIFY(FakeHid::state().initialised);

        // The other user's open handle must survive a search.
        QVERIFY(worker.openPath("/dev/hidraw1"));
        const int exits = FakeHid::state().exitCalls;
        QVERIFY(firmware.findDevice(kVendor, kProduct));
        QCOMPARE(FakeHid::state().exitCalls, exits);
        QVERIFY(worker.isOpen());
        QCOMPARE(worker.write(numberedFrame(), 6), 64);
    }

    // A close from another thread must wait for a write in progress.
    void closeWaitsForAWrite()
    {
        FakeHid::state().devices = {device("/dev/hidraw1")};
        HidUSB hid;
        QVERIFY(hid.openPath("/dev/hidraw1"));

        std::atomic<bool> writing{false};
        // Runs inside the fake's write. The flag tells the closer that the write has begun, and
        // the pause gives close() time to arrive while it is still going on.
        FakeHid::state().duringWrite = [&] {
            writing = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        };
        std::thread closer([&] {
            while (!writing)
                std::this_thread::yield();
            hid.close();
        });
        // 128 bytes make two reports, so the full count shows that close() waited for the whole
        // frame and did not slip in between the reports.
        const int sent = hid.write(numberedFrame(), 128);
        // Joined before the checks: a failed QCOMPARE returns from the function, and destroying a
        // thread that is still joinable ends the program.
        closer.join();

        QCOMPARE(sent, 128);
        QCOMPARE(FakeHid::state().staleUses, 0);
        QVERIFY(!hid.isOpen());
    }
};

TANDRY_TEST_GUILESS_MAIN(TestHidUSB)
#include "tst_hidusb.moc"
