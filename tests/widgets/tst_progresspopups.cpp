/*
 * Drives the two popups through their shared instances and reads their label, bar and timers as
 * child objects, by type or by object name. The send popup has to close itself a while after
 * reaching 100, and its timeout timer may run only while it is visible with a value below 100.
 * Because that one instance serves every case, init() hides it and restores the long timeout
 * first; the value and the text are not reset there, so the cases set what they rely on.
 */
#include "GetKeyboardDataProgress.h"
#include "ResetEachCase.h"
#include "SendDataProgress.h"
#include "TestWaits.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

class TestProgressPopups : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void closesAfterHundred();
    void lowerValueKeepsItOpen();
    void timeoutArmedWhileShownBelowHundred();
    void timeoutTellsTheUserAndCloses();
    void readingDotsCycle();

private:
    SendDataProgress *send() const { return SendDataProgress::instance(); }
    QTimer *sendTimeout() const { return send()->findChild<QTimer *>(QStringLiteral("sendTimeoutTimer")); }
    QString sendText() const { return send()->findChild<QLabel *>()->text(); }
};

void TestProgressPopups::init()
{
    // lowerValueKeepsItOpen() ends with the popup still visible, which would otherwise carry over
    // into the next case.
    send()->close();
    // Undoes the 20 ms of timeoutTellsTheUserAndCloses(), which would let the popup time out in
    // the middle of another case.
    sendTimeout()->setInterval(30000);
}

void TestProgressPopups::closesAfterHundred()
{
    send()->show();
    send()->setValue(100);
    QCOMPARE(send()->findChild<QProgressBar *>()->value(), 100);
    // Checked without running the event loop: reaching 100 must not hide the popup at once.
    QVERIFY(send()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!send()->isVisible(), kWaitMs);
}

void TestProgressPopups::lowerValueKeepsItOpen()
{
    send()->show();
    send()->setValue(100);
    QTimer *close = send()->findChild<QTimer *>(QStringLiteral("closeTimer"));
    QVERIFY(close && close->isActive());
    send()->setValue(60);
    // A pending close left running would hide the popup in the middle of the next send.
    QVERIFY(!close->isActive());
    QVERIFY(send()->isVisible());
    QCOMPARE(send()->findChild<QProgressBar *>()->value(), 60);
}

void TestProgressPopups::timeoutArmedWhileShownBelowHundred()
{
    QTimer *timeout = sendTimeout();
    QVERIFY(timeout);
    QCOMPARE(timeout->interval(), 30000);

    send()->setValue(30);
    QVERIFY2(!timeout->isActive(), "nobody waits on a hidden popup");

    send()->setValue(100);
    send()->show();
    QVERIFY(!timeout->isActive());

    send()->setValue(0);
    QVERIFY(timeout->isActive());
    send()->setValue(100);
    QVERIFY(!timeout->isActive());

    send()->setValue(45);
    QVERIFY(timeout->isActive());
    send()->close();
    QVERIFY(!timeout->isActive());

    // Shown again with a value left below 100.
    send()->show();
    // The value is still the 45 set before close(), so show() alone has to arm the timer.
    QVERIFY(timeout->isActive());
}

void TestProgressPopups::timeoutTellsTheUserAndCloses()
{
    sendTimeout()->setInterval(20);
    send()->show();
    send()->setText(QStringLiteral("开始下发配置，请稍等..."));
    send()->setValue(15);
    QTRY_COMPARE_WITH_TIMEOUT(sendText(), QStringLiteral("配置下发超时，请稍后重试！"), kWaitMs);
    // Closed once it could be read, not the moment it appeared.
    auto *closing = send()->findChild<QTimer *>(QStringLiteral("closeTimer"));
    QVERIFY(closing->isActive());
    QVERIFY2(closing->interval() >= 2000, qPrintable(QString::number(closing->interval())));
    QTRY_VERIFY_WITH_TIMEOUT(!send()->isVisible(), kWaitMs);
}

void TestProgressPopups::readingDotsCycle()
{
    GetKeyboardDataProgress *reading = GetKeyboardDataProgress::instance();
    auto *label = reading->findChild<QLabel *>();
    reading->startProgress();
    reading->show();
    const QString base = QStringLiteral("键盘数据读取中");
    const QStringList expected{base + ".", base + "..", base + "...", base, base + "."};
    for (const QString &text : expected) {
        // No events are processed between these calls, so no timer can add a dot of its own and
        // upset the sequence.
        reading->addCount();
        QCOMPARE(label->text(), text);
    }
    // The fifth count left one dot, so finding the bare text afterwards proves that the language
    // change reset it.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(reading, &change);
    QCOMPARE(label->text(), base);

    reading->stopProgress();
    QVERIFY(!reading->isVisible());
    QTimer *step = reading->findChild<QTimer *>();
    QVERIFY(!step->isActive());
}

TANDRY_TEST_MAIN(TestProgressPopups)
#include "tst_progresspopups.moc"
