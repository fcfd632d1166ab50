#include "MainWindowTestKit.h"
#include "ResetEachCase.h"

#include <QtTest>

#include <atomic>

// Closing the window ends the program, whatever the keyboard is doing. The
// worker stops for good here, so this runs in a program of its own.
class tst_MainWindowClose : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard (LD_LIBRARY_PATH)");
        initKeyNameMap();
    }

    void closingDuringTheReadOutEndsTheProgram();
};

void tst_MainWindowClose::closingDuringTheReadOutEndsTheProgram()
{
    constexpr int kDeadlineMs = 60000;
    MainWindowTestKit kit;
    // Every reply late: the read-out's sweep takes many seconds.
    SimKbdControl::setLatency(40);
    KeyboardAction *worker = MainWindowTestKit::worker();
    std::atomic<bool> readOutEnded{false};
    QObject context;
    connect(worker, &KeyboardAction::sigKB2InitDevice, &context, [&] { readOutEnded = true; },
            Qt::DirectConnection);
    MainWindow *window = kit.start();
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(worker->isInitializing(), kDeadlineMs);
    QVERIFY(GetKeyboardDataProgress::instance()->isVisible());

    // Closed as the window system closes it, from the program's own loop.
    QTimer::singleShot(0, window, &QWidget::close);
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    deadline.start(kDeadlineMs);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY2(!readOutEnded, "the program waited for the read-out to end");
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), kDeadlineMs);
}

TANDRY_TEST_MAIN(tst_MainWindowClose)
#include "tst_mainwindowclose.moc"
