/*
 * Plays the part of Qt's drag machinery for a key slot widget and checks the key number, caption
 * and tooltip that the slot ends up with. Enter and drop events are built on the stack and handed
 * over with sendEvent(), which returns after they are handled, so results can be read at once
 * without a real drag. Mime data comes from the picker's own factory where a drop should set a
 * key, and is built by hand where it should be refused or change nothing. Key names are
 * initialised once, before the first case.
 */
#include "KeyChooseWgt.h"
#include "KeyDragBtn.h"
#include "KeyType.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QMimeData>
#include <QtTest>

#include <memory>

namespace {

// Offers the mime data to the slot as a drag would: enter, then drop.
// Returns whether the enter was accepted; drops only then, as Qt does.
bool dragOnto(KeyDragBtn &slot, const QMimeData *mime)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slot, &enter);
    if (!enter.isAccepted())
        return false;
    // Sent after an accepted enter, so a true result says that the drop was delivered, not that it
    // changed the slot.
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slot, &drop);
    return true;
}

std::unique_ptr<QMimeData> pickerDrag(const QString &label)
{
    // No QDrag exists here to take over the raw pointer and delete it, so the caller's unique_ptr
    // does.
    return std::unique_ptr<QMimeData>(KeyChooseWgt::createKeyMimeData(label));
}

} // namespace

class TestKeyDragBtn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsEmpty();
    void dropShowsTheKey_data();
    void dropShowsTheKey();
    void refusesForeignDrags();
    void dropWithoutTextChangesNothing();
    void rightReleaseEmpties();
};

void TestKeyDragBtn::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    initKeyNameMap();
}

void TestKeyDragBtn::startsEmpty()
{
    KeyDragBtn slot;
    // Empty is -1 because 0 is a real key, Esc.
    QCOMPARE(slot.keyType(), -1);
    QVERIFY(slot.text().isEmpty());
    QVERIFY(slot.acceptDrops());
    QVERIFY(!slot.parent());
}

void TestKeyDragBtn::dropShowsTheKey_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "A" << 51 << "A";
    QTest::newRow("Fn1 is not Fn") << "Fn1" << 137 << "Fn1";
    QTest::newRow("two-line label") << "RGB\nON/OFF" << 141 << "RGB\nON/OFF";
    QTest::newRow("backslash") << "\\" << 46 << "\\";
    QTest::newRow("keypad") << "Num+" << 102 << "Num+";
    QTest::newRow("unknown label reads as Esc") << "Foo" << 0 << "Esc";
}

void TestKeyDragBtn::dropShowsTheKey()
{
    QFETCH(QString, label);
    QFETCH(int, type);
    QFETCH(QString, shown);
    KeyDragBtn slot;
    slot.setKeyType(35); // a filled slot is replaced
    const auto mime = pickerDrag(label);
    // The events are sent by hand and not through dragOnto(), because the checks need the state of
    // both.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slot, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::MoveAction);
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slot, &drop);
    // The slot takes the key yet leaves the drop unaccepted, so acceptance is no sign of a
    // successful drop.
    QVERIFY(!drop.isAccepted());
    QCOMPARE(slot.keyType(), type);
    QCOMPARE(slot.text(), shown);
    QCOMPARE(slot.toolTip(), shown);
}

void TestKeyDragBtn::refusesForeignDrags()
{
    KeyDragBtn slot;
    QMimeData text;
    text.setText(QStringLiteral("A"));
    QMimeData other;
    other.setData(QStringLiteral("widget/other"), QByteArray());
    // The text is a valid label, so a refusal must come from the format.
    other.setText(QStringLiteral("A"));
    for (const QMimeData *mime :
         {static_cast<const QMimeData *>(&text), static_cast<const QMimeData *>(&other)})
        QVERIFY(!dragOnto(slot, mime));
    QCOMPARE(slot.keyType(), -1);
    QVERIFY(slot.text().isEmpty());
}

void TestKeyDragBtn::dropWithoutTextChangesNothing()
{
    KeyDragBtn slot;
    slot.setKeyType(52);
    QMimeData bare;
    bare.setData(QLatin1String(KeyChooseWgt::DragFormat), QByteArray());
    // The right format is enough for the enter to be accepted; without text the drop must leave
    // key 52, "S", in place.
    QVERIFY(dragOnto(slot, &bare));
    QCOMPARE(slot.keyType(), 52);
    QCOMPARE(slot.text(), QStringLiteral("S"));
}

void TestKeyDragBtn::rightReleaseEmpties()
{
    KeyDragBtn slot;
    slot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slot, kWaitMs));
    // The temporary mime data lives until the end of this statement, which covers both events sent
    // inside dragOnto().
    QVERIFY(dragOnto(slot, pickerDrag(QStringLiteral("Enter")).get()));
    QCOMPARE(slot.keyType(), 62);

    QSignalSpy clicked(&slot, &QAbstractButton::clicked);
    QTest::mouseClick(&slot, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1); // the release still reaches the button
    QCOMPARE(slot.keyType(), 62);
    QCOMPARE(slot.toolTip(), QStringLiteral("Enter"));

    QTest::mouseClick(&slot, Qt::RightButton);
    QCOMPARE(slot.keyType(), -1);
    QVERIFY(slot.text().isEmpty());
    QVERIFY(slot.toolTip().isEmpty());
}

TANDRY_TEST_MAIN(TestKeyDragBtn)
#include "tst_keydragbtn.moc"
