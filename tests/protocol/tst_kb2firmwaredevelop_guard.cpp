#include "FirmwareTransferGuard.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

class tst_Kb2FirmwareDevelopGuard : public QObject
{
    Q_OBJECT

private slots:
    void oneTransferAtATime();
    void waitsForExchangeInFlight();
    void givesUpWhenExchangeDoesNotEnd();
    void releasedOnAnotherThread();
    void claimedAtOnceSettledLater();
};

void tst_Kb2FirmwareDevelopGuard::oneTransferAtATime()
{
    QVERIFY(!FirmwareTransferGuard::isActive());
    {
        FirmwareTransferGuard first(0);
        QVERIFY(first.isOwner());
        QVERIFY(FirmwareTransferGuard::isActive());

        FirmwareTransferGuard second(0);
        QVERIFY(!second.isOwner());
        FirmwareTransferGuard::DeviceAccess access;
        QVERIFY(!access.granted());
    }
    // The refused second guard must not have cleared the first one's state
    // on its way out, and the first one's release frees everything.
    QVERIFY(!FirmwareTransferGuard::isActive());
    FirmwareTransferGuard::DeviceAccess access;
    QVERIFY(access.granted());
}

void tst_Kb2FirmwareDevelopGuard::waitsForExchangeInFlight()
{
    std::atomic<bool> exchanging{true};
    std::atomic<bool> granted{false};
    std::atomic<bool> started{false};
    std::thread worker([&] {
        FirmwareTransferGuard::DeviceAccess access;
        granted = access.granted();
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        exchanging = false;
    });
    while (!started)
        std::this_thread::yield();

    FirmwareTransferGuard guard(kWaitMs);
    // Owning the guard means the exchange has ended, never overlapping it.
    QVERIFY(guard.isOwner());
    QVERIFY(granted);
    QVERIFY(!exchanging);
    worker.join();
}

void tst_Kb2FirmwareDevelopGuard::givesUpWhenExchangeDoesNotEnd()
{
    FirmwareTransferGuard::DeviceAccess stuck;
    QVERIFY(stuck.granted());
    {
        FirmwareTransferGuard guard(50);
        QVERIFY(!guard.isOwner());
    }
    {
        FirmwareTransferGuard claimed(FirmwareTransferGuard::Claim{});
        QVERIFY(claimed.isOwner());
        QVERIFY(!claimed.settle(50));
        QVERIFY(!claimed.isOwner());
        QVERIFY(!FirmwareTransferGuard::isActive());
    }
    // A guard that gave up leaves the keyboard to the others.
    QVERIFY(!FirmwareTransferGuard::isActive());
    FirmwareTransferGuard::DeviceAccess next;
    QVERIFY(next.granted());
}

void tst_Kb2FirmwareDevelopGuard::releasedOnAnotherThread()
{
    auto guard = std::make_unique<FirmwareTransferGuard>(0);
    QVERIFY(guard->isOwner());
    std::thread([&guard] { guard.reset(); }).join();
    QVERIFY(!FirmwareTransferGuard::isActive());
    FirmwareTransferGuard again(0);
    QVERIFY(again.isOwner());
}

void tst_Kb2FirmwareDevelopGuard::claimedAtOnceSettledLater()
{
    auto inFlight = std::make_unique<FirmwareTransferGuard::DeviceAccess>();
    QVERIFY(inFlight->granted());

    // Claimed without waiting for the exchange in flight; from then on no
    // new exchange starts and no second transfer is taken.
    FirmwareTransferGuard claimed(FirmwareTransferGuard::Claim{});
    QVERIFY(claimed.isOwner());
    QVERIFY(!FirmwareTransferGuard::DeviceAccess().granted());
    QVERIFY(!FirmwareTransferGuard(FirmwareTransferGuard::Claim{}).isOwner());
    QVERIFY(FirmwareTransferGuard::isActive());

    // Settling on another thread waits for the exchange to end.
    std::atomic<bool> settled{false};
    std::thread transfer([&] { settled = claimed.settle(kWaitMs); });
    inFlight.reset();
    transfer.join();
    QVERIFY(settled);
    QVERIFY(claimed.isOwner());
    QVERIFY(!FirmwareTransferGuard::DeviceAccess().granted());
}

TANDRY_TEST_GUILESS_MAIN(tst_Kb2FirmwareDevelopGuard)
#include "tst_kb2firmwaredevelop_guard.moc"
