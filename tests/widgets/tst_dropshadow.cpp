/*
 * Shows that a DropShadow keeps to its widget in geometry, stacking and visibility, and that it is
 * really painted. Two shadows are made, one for a visible card and one for a widget hidden from
 * the start. Grey values from a grab of the white parent tell shadow from background.
 */
#include "DropShadow.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QtTest>

namespace {

int grey(const QImage &image, const QPoint &at) { return qGray(image.pixel(at)); }

} // namespace

class tst_DropShadow : public QObject
{
    Q_OBJECT

private slots:
    void followsItsWidget();
};

// Under its widget, as large as it plus the blur on every side; it moves,
// grows and hides with it, takes no room and no click.
void tst_DropShadow::followsItsWidget()
{
    QWidget back;
    back.setStyleSheet(QStringLiteral("QWidget#back{background:white;} QWidget#card{background:white;}"));
    back.setObjectName(QStringLiteral("back"));
    back.resize(300, 200);
    auto *card = new QWidget(&back);
    card->setObjectName(QStringLiteral("card"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setGeometry(40, 30, 100, 60);
    auto *hidden = new QWidget(&back);
    hidden->hide();
    auto *shadow = new DropShadow(card, 8, Qt::black, 8);
    auto *hiddenShadow = new DropShadow(hidden, 8, Qt::black, 8);
    back.show();
    QVERIFY(QTest::qWaitForWindowExposed(&back, kWaitMs));

    // A blur of 8 on each side: 40 - 8 = 32, 30 - 8 = 22, 100 + 16 = 116 and 60 + 16 = 76.
    QCOMPARE(shadow->geometry(), QRect(32, 22, 116, 76));
    // Siblings are painted in the order of the child list, so the lower index puts the shadow
    // beneath the card.
    QVERIFY(back.children().indexOf(shadow) < back.children().indexOf(card));
    QVERIFY(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!hiddenShadow->isVisible());
    QImage shot = back.grab().toImage();
    QVERIFY(grey(shot, QPoint(38, 60)) < 240);
    // The card starts at x = 40; 2 pixels outside it must be darker than 7 pixels outside, so the
    // shadow fades outwards.
    QVERIFY(grey(shot, QPoint(38, 60)) < grey(shot, QPoint(33, 60)));
    QVERIFY(grey(shot, QPoint(90, 60)) > 250); // the card over it
    QVERIFY(grey(shot, QPoint(200, 60)) > 250);

    card->setGeometry(150, 100, 120, 50);
    QCOMPARE(shadow->geometry(), QRect(142, 92, 136, 66));
    shot = back.grab().toImage();
    QVERIFY(grey(shot, QPoint(148, 125)) < 240);
    // The old spot must be white again after the move.
    QVERIFY(grey(shot, QPoint(38, 60)) > 250);

    card->hide();
    QVERIFY(!shadow->isVisible());
    hidden->show();
    QVERIFY(hiddenShadow->isVisible());
    card->show();
    QVERIFY(shadow->isVisible());
}

TANDRY_TEST_MAIN(tst_DropShadow)
#include "tst_dropshadow.moc"
