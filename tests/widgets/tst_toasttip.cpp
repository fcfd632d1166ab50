/*
 * Checks where a toast is placed, what it shows and how it goes away. The placement is a static
 * calculation tested with plain numbers, then once more on a real toast inside a parent. The life
 * cycle is followed through the opacity effect: its first change marks the start of the fade, and
 * the toast deletes itself after the last one.
 */
#include "ResetEachCase.h"
#include "TestWaits.h"
#include "ToastTip.h"

#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

class TestToastTip : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void placedInsideParent();
    void iconPerType_data();
    void iconPerType();
    void showsFadesAndDeletes();
};

void TestToastTip::placement_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QPoint>("expected");
    // A 301 x 60 toast over a 1000 x 500 area.
    QTest::newRow("top left") << 0 << QPoint(20, 20);
    // 20 px from the right edge: 1000 - 301 - 20 = 679.
    QTest::newRow("top right") << 1 << QPoint(679, 20);
    // 20 px from the bottom edge: 500 - 60 - 20 = 420.
    QTest::newRow("bottom left") << 2 << QPoint(20, 420);
    QTest::newRow("bottom right") << 3 << QPoint(679, 420);
    // The odd width shows the rounding: (1000 - 301) / 2 = 349.5 is cut to 349.
    QTest::newRow("centre") << 4 << QPoint(349, 220);
    QTest::newRow("top centre") << 5 << QPoint(349, 20);
    QTest::newRow("bottom centre") << 6 << QPoint(349, 420);
    // Values outside the enum fall back to the origin, without a margin.
    QTest::newRow("unknown") << 7 << QPoint(0, 0);
    QTest::newRow("negative") << -1 << QPoint(0, 0);
}

void TestToastTip::placement()
{
    QFETCH(int, position);
    QFETCH(QPoint, expected);
    QCOMPARE(ToastTip::placeFor(static_cast<ToastPosition>(position), QSize(1000, 500), QSize(301, 60)),
             expected);
}

void TestToastTip::placedInsideParent()
{
    QWidget area;
    area.resize(1000, 500);
    auto *toast = new ToastTip(ToastType::Success, ToastPosition::BottomRight,
                               QStringLiteral("全局行程已设置为1.50mm"), 2000, &area);
    QVERIFY(toast->height() >= 60);
    // Worked out from the toast's actual size, which depends on the text and the font.
    QCOMPARE(toast->pos(), QPoint(1000 - toast->width() - 20, 500 - toast->height() - 20));
    QVERIFY(!toast->isWindow());
}

void TestToastTip::iconPerType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("hasIcon");
    QTest::newRow("success") << 0 << true;
    QTest::newRow("info") << 1 << true;
    QTest::newRow("warning") << 2 << true;
    QTest::newRow("error") << 3 << true;
    QTest::newRow("unknown") << 4 << false;
}

void TestToastTip::iconPerType()
{
    QFETCH(int, type);
    QFETCH(bool, hasIcon);
    QWidget area;
    area.resize(400, 300);
    // Declared after its parent, so it is destroyed first; the other way round the parent would
    // delete an object on the stack.
    ToastTip toast(static_cast<ToastType>(type), ToastPosition::Center, QStringLiteral("<b>plain</b>"), 2000,
                   &area);
    bool sawIcon = false;
    for (QLabel *label : toast.findChildren<QLabel *>()) {
        if (!label->pixmap(Qt::ReturnByValue).isNull())
            sawIcon = true;
        // The markup in the message has to appear as typed, so a label with text must not
        // interpret it.
        if (!label->text().isEmpty())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    QCOMPARE(sawIcon, hasIcon);
}

void TestToastTip::showsFadesAndDeletes()
{
    constexpr int shownMs = 400;
    QWidget area;
    area.resize(600, 400);
    area.show();
    QElapsedTimer sinceCreated;
    // Started before the toast exists, so the elapsed time can never be shorter than what the
    // toast's own timer has measured.
    sinceCreated.start();
    // The pointer turns null when the toast deletes itself, which is how the end is noticed below.
    QPointer<ToastTip> toast =
        new ToastTip(ToastType::Info, ToastPosition::Center, QStringLiteral("hello"), shownMs, &area);
    toast->show();
    auto *opacity = toast->findChild<QGraphicsOpacityEffect *>();
    QVERIFY(opacity);
    QSignalSpy steps(opacity, &QGraphicsOpacityEffect::opacityChanged);
    QVERIFY(toast->isVisible());
    QVERIFY(toast->findChild<QGraphicsDropShadowEffect *>());

    // Fully shown for its time: the fade begins no sooner (a coarse timer
    // may fire up to 5 % early, never more).
    QVERIFY(steps.wait(kWaitMs));
    // The lower bound for 400 ms is 400 * 95 / 100 = 380 ms.
    QVERIFY2(sinceCreated.elapsed() >= shownMs * 95 / 100, qPrintable(QString::number(sinceCreated.elapsed())));
    QElapsedTimer fade;
    fade.start();
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), kWaitMs);
    // Ten steps of 0.1, 20 ms apart, the last one below 0.01.
    QCOMPARE(steps.count(), 10);
    QVERIFY(steps.last().first().toReal() < 0.01);
    // The clock starts after the first step, leaving nine gaps: 9 * 20 - 5 = 175 ms, with 5 ms of
    // tolerance.
    QVERIFY(fade.elapsed() >= 9 * 20 - 5);
}

TANDRY_TEST_MAIN(TestToastTip)
#include "tst_toasttip.moc"
