/*
 * Checks the switch through its state, its signal and its painted picture. A click with the left
 * button changes the state and emits toggled(), while setToggle() and onToggled() change it
 * silently. The knob's place is measured in the grabbed picture, and the child timer tells whether
 * it is still moving. The cases that measure colours or the knob fix the size at 50 x 32, because
 * the end point depends on the width.
 */
#include "ResetEachCase.h"
#include "SwitchControl.h"
#include "TestWaits.h"

#include <QImage>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Centre of the white knob along the middle row of the painted switch, in
// pixel indices: a knob drawn from x + 2, 20 px wide, covers pixels x + 2 to
// x + 21, so its centre is x + 11.5.
double knobAt(double x) { return x + 11.5; }

// Takes the middle between the first and last white pixel of the row. A knob drawn from x = 4
// covers pixels 6 to 25, which gives 15.5, the same as knobAt(4). Without any white pixel the
// result is -1, which matches no knob position used here.
double knobCentre(SwitchControl &control)
{
    const QImage image = control.grab().toImage();
    const int y = image.height() / 2;
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Neither track colour passes: the grey is dark throughout, and the yellow (254, 187, 36)
        // fails on green and blue.
        if (c.red() >= 250 && c.green() >= 250 && c.blue() >= 250) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return first < 0 ? -1 : (first + last) / 2.0;
}

// As the sampled point lies clear of the knob, the colour can be read while the knob is still
// moving.
QColor trackColour(SwitchControl &control)
{
    // Just inside the top edge of the track, above the knob.
    return control.grab().toImage().pixelColor(control.width() / 2, 5);
}

} // namespace

class TestSwitchControl : public QObject
{
    Q_OBJECT

private slots:
    void sizeHints();
    void leftReleaseToggles();
    void otherInputIgnored_data();
    void otherInputIgnored();
    void onToggledSetsWithoutSignal();
    void knobEndPoints();
};

void TestSwitchControl::sizeHints()
{
    SwitchControl control;
    QCOMPARE(control.sizeHint(), QSize(56, 32));
    QCOMPARE(control.minimumSizeHint(), QSize(56, 32));
    QCOMPARE(control.cursor().shape(), Qt::PointingHandCursor);
}

void TestSwitchControl::leftReleaseToggles()
{
    SwitchControl control;
    control.resize(50, 32);
    QSignalSpy toggled(&control, &SwitchControl::toggled);
    QVERIFY(!control.isToggled());
    QCOMPARE(trackColour(control), QColor(70, 74, 92));

    QTest::mouseClick(&control, Qt::LeftButton);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.last().first().toBool(), true);
    QVERIFY(control.isToggled());
    // Read straight after the click: the track takes its new colour without waiting for the knob
    // to arrive.
    QCOMPARE(trackColour(control), QColor(254, 187, 36));

    QTest::mouseClick(&control, Qt::LeftButton);
    QCOMPARE(toggled.last().first().toBool(), false);
    QVERIFY(!control.isToggled());
}

void TestSwitchControl::otherInputIgnored_data()
{
    QTest::addColumn<bool>("enabled");
    // The button travels as an int and is cast back in the test, so the column needs no metatype
    // for Qt::MouseButton.
    QTest::addColumn<int>("button");
    QTest::newRow("right button") << true << int(Qt::RightButton);
    QTest::newRow("middle button") << true << int(Qt::MiddleButton);
    QTest::newRow("disabled, left button") << false << int(Qt::LeftButton);
}

void TestSwitchControl::otherInputIgnored()
{
    QFETCH(bool, enabled);
    QFETCH(int, button);
    SwitchControl control;
    control.resize(50, 32);
    control.setEnabled(enabled);
    QSignalSpy toggled(&control, &SwitchControl::toggled);
    QTest::mouseClick(&control, Qt::MouseButton(button));
    QCOMPARE(toggled.count(), 0);
    QVERIFY(!control.isToggled());

    // The program can still move it.
    control.setToggle(true);
    QVERIFY(control.isToggled());
    // Only user input is announced; a change made by the program stays silent.
    QCOMPARE(toggled.count(), 0);
}

void TestSwitchControl::onToggledSetsWithoutSignal()
{
    SwitchControl control;
    control.resize(50, 32);
    QSignalSpy toggled(&control, &SwitchControl::toggled);
    control.onToggled(true);
    QVERIFY(control.isToggled());
    // Unlike setToggle(), this call starts no animation: the state is on while the knob is still
    // drawn at its starting x of 4.
    QVERIFY(!control.findChild<QTimer *>()->isActive());
    QCOMPARE(knobCentre(control), knobAt(4));
    QCOMPARE(toggled.count(), 0);
}

void TestSwitchControl::knobEndPoints()
{
    SwitchControl control;
    control.resize(50, 32);
    QTimer *animation = control.findChild<QTimer *>();
    QVERIFY(animation);
    QCOMPARE(knobCentre(control), knobAt(4));

    control.setToggle(true);
    QVERIFY(animation->isActive());
    QCOMPARE(animation->interval(), 10);
    // The knob moves only on timer ticks, so the event loop has to run until the timer stops
    // before the picture is measured.
    QTRY_VERIFY_WITH_TIMEOUT(!animation->isActive(), kWaitMs);
    // Stops at the first x beyond 50 - 4 - 24.
    QCOMPARE(knobCentre(control), knobAt(23));

    control.setToggle(false);
    QTRY_VERIFY_WITH_TIMEOUT(!animation->isActive(), kWaitMs);
    // Comes to rest one pixel right of where it started.
    QCOMPARE(knobCentre(control), knobAt(5));
}

TANDRY_TEST_MAIN(TestSwitchControl)
#include "tst_switchcontrol.moc"
