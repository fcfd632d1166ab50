/*
 * Drives a StaticColorBtn as a user would and judges it by rendered pixels and emitted signals.
 * Colours come from grabbing the swatch child and sampling one pixel, with hovering simulated
 * through a widget attribute. A click on the swatch returns only after the colour dialog has
 * closed, so a polling timer must be armed before the click to answer the dialog meanwhile.
 */
#include "ResetEachCase.h"
#include "StaticColorBtn.h"

#include <QColorDialog>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

QToolButton *swatchOf(StaticColorBtn &button)
{
    return button.findChild<QToolButton *>(QStringLiteral("staticColorSwatch"));
}

QColor swatchColour(QToolButton *swatch, bool hovered = false)
{
    // The attribute stands in for a real pointer during the grab and is cleared afterwards, so the
    // next plain sample is not drawn as hovered.
    swatch->setAttribute(Qt::WA_UnderMouse, hovered);
    const QImage image = swatch->grab().toImage();
    swatch->setAttribute(Qt::WA_UnderMouse, false);
    // The centre comes from the image, not the widget, because a grab on a scaled screen has more
    // pixels than the widget's size.
    return image.pixelColor(image.width() / 2, image.height() / 2 - 5);
}

// Answers the colour dialog that the next click opens, once it is shown.
void answerDialog(StaticColorBtn &button, const QColor &pick, QString *title)
{
    // Owned by the button, so a timer that never finds a dialog dies with it and cannot use the
    // captured reference later.
    auto *timer = new QTimer(&button);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&button, pick, title, timer] {
        auto *dialog = button.findChild<QColorDialog *>();
        // Early ticks may find no dialog, or one not yet shown; the timer keeps running and tries
        // again 10 ms later.
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        // Deleted later because this code still runs inside the timer's own signal.
        timer->deleteLater();
        *title = dialog->windowTitle();
        if (pick.isValid()) {
            dialog->setCurrentColor(pick);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    timer->start();
}

} // namespace

class TestStaticColorBtn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pickOrCancel_data();
    void pickOrCancel();
    void setColorShowsColourAndKeepsEditIcon();
    void whiteSwatchShowsOnTheWhiteButton();
};

// Keeps QColorDialog a Qt widget on every platform, so answerDialog() can see it and steer it.
void TestStaticColorBtn::initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

void TestStaticColorBtn::pickOrCancel_data()
{
    QTest::addColumn<QColor>("pick");
    QTest::newRow("picked") << QColor(12, 200, 56);
    // A default QColor is invalid, which answerDialog() takes as the order to reject.
    QTest::newRow("cancelled") << QColor();
}

void TestStaticColorBtn::pickOrCancel()
{
    QFETCH(QColor, pick);
    StaticColorBtn button;
    button.setLabelText(QStringLiteral("颜色3"));
    button.setIndex(9);
    // The second index must replace the first: colorChanged has to carry 2, not 9.
    button.setIndex(2);
    button.resize(100, 40);
    button.show();
    QToolButton *swatch = swatchOf(button);
    QVERIFY(swatch);
    const QColor before = swatchColour(swatch);
    QCOMPARE(before, QColor(227, 229, 232));

    QSignalSpy changed(&button, &StaticColorBtn::colorChanged);
    QSignalSpy clicked(&button, &QToolButton::clicked);
    QString title;
    answerDialog(button, pick, &title);
    QTest::mouseClick(swatch, Qt::LeftButton);

    QCOMPARE(title, QStringLiteral("选择颜色"));
    QCOMPARE(clicked.count(), 0);
    if (pick.isValid()) {
        QCOMPARE(changed.count(), 1);
        // Index first, then the channels: the picked row gives 2, 12, 200, 56.
        QCOMPARE(changed.at(0), (QVariantList{2, pick.red(), pick.green(), pick.blue()}));
        QCOMPARE(swatchColour(swatch), pick);
        QVERIFY(swatchColour(swatch, true) != pick);
    } else {
        QCOMPARE(changed.count(), 0);
        QCOMPARE(swatchColour(swatch), before);
    }
}

void TestStaticColorBtn::setColorShowsColourAndKeepsEditIcon()
{
    StaticColorBtn button;
    button.resize(100, 40);
    button.show();
    QToolButton *swatch = swatchOf(button);
    QSignalSpy changed(&button, &StaticColorBtn::colorChanged);
    button.setColor(250, 10, 60);
    QCOMPARE(swatchColour(swatch), QColor(250, 10, 60));
    // The edit icon darkens the swatch under the pointer.
    const QColor hovered = swatchColour(swatch, true);
    // value() is the largest channel, 250 without hovering, so a result below 200 proves clear
    // darkening.
    QVERIFY2(hovered.value() < 200, qPrintable(hovered.name()));
    // Setting a colour from code stays silent, unlike a pick in the dialog.
    QCOMPARE(changed.count(), 0);

    button.setEditHidden(true);
    QVERIFY(!swatch->isVisible());
    button.setEditHidden(false);
    QVERIFY(swatch->isVisible());
}

// The button is white: a white colour's swatch still shows, by its frame.
void TestStaticColorBtn::whiteSwatchShowsOnTheWhiteButton()
{
    StaticColorBtn button;
    button.setStyleSheet(QStringLiteral("StaticColorBtn{background:white;}"));
    button.resize(100, 40);
    button.show();
    button.setColor(255, 255, 255);
    QToolButton *swatch = swatchOf(button);
    QCOMPARE(swatchColour(swatch), QColor(255, 255, 255));
    const QImage image = swatch->grab().toImage();
    int darkest = 255;
    // Scans the middle half of the top row, leaving out the corners; with no edge drawn, darkest
    // would stay near 255.
    for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x)
        darkest = qMin(darkest, qGray(image.pixel(x, 0)));
    QVERIFY2(darkest < 220, "no edge between the white swatch and the white button");
}

TANDRY_TEST_MAIN(TestStaticColorBtn)
#include "tst_staticcolorbtn.moc"
