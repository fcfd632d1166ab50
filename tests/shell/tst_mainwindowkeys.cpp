// The real main window against the simulated keyboard, driven through its
// widgets: per-key travel and rapid trigger on the performance page, a key
// colour on the lighting page, remaps on the custom-key page by click and by
// drag from the key picker, and the factory reset of the shown layer. Each
// change must reach the keyboard and the profile, also with late and lost
// replies, and a fresh read-out must show it again.

#include "ColorConfigWgt.h"
#include "CustomKeySetPageWgt.h"
#include "MainWindowTestKit.h"
#include "PickerTestKit.h"
#include "ResetEachCase.h"
#include "SwitchControl.h"
#include "TestKeyIds.h"
#include "TestWaits.h"
#include "TravelUnits.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

// A helper's check failed: the test stops there.
#define STEP(call)                                                                                           \
    do {                                                                                                     \
        call;                                                                                                \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

namespace {

constexpr int kPerKeyColourMode = 3; // the lighting page's mode button
constexpr int kSwatch = 5;
constexpr int kFactoryResetItem = 0x11;

const QString kRefusedFn1 = QStringLiteral("Fn2 层不能放置 Fn1 键，按键未更改。");

int type(const char *label) { return getKeyType(QString::fromLatin1(label)); }
// What the keyboard holds for a key (by its own key type) in a parameter;
// parameters 0-3 are the key values of the Fn layers.
int held(int keyType, int param)
{
    return SimKbdControl::keyParam(SimKeyboardWriter::indexOf(keyType), param);
}
QStringList toastTexts(const QSignalSpy &toasts)
{
    QStringList texts;
    for (const QList<QVariant> &toast : toasts)
        texts << toast.at(2).toString();
    return texts;
}
int valueOf(int keyType) { return kb2DefaultKeyValueMap().value(keyType); }
int heldColour(int keyType) { return SimKbdControl::keyColour(SimKeyboardWriter::indexOf(keyType)); }
int rgb(const QColor &c) { return (c.red() << 16) | (c.green() << 8) | c.blue(); }

QJsonObject profileSection(const MainWindowTestKit &kit, const char *section)
{
    return kit.profiles()->currentProfile().value(QLatin1String(section)).toObject();
}

int profileRemap(const MainWindowTestKit &kit, int layer, int keyType)
{
    return profileSection(kit, "KeyCustom")
        .value(QStringLiteral("fn%1-layout").arg(layer))
        .toObject()
        .value(QString::number(keyType))
        .toInt(-1);
}

// Per-key parameter writes sent to the keyboard, in order; the system items
// sent appear as {-1, item, 0}.
struct Sent {
    int key;
    int param;
    int value;
};

QList<Sent> sentWrites()
{
    constexpr int kEntryBytes = 4;
    QList<Sent> sent;
    for (const std::string &hex : SimKbdControl::frames('>')) {
        const QByteArray f = QByteArray::fromHex(QByteArray::fromStdString(hex));
        if (f.size() < 6)
            continue;
        if (uint8_t(f[2]) == KB2CmdSystem) {
            sent.append({-1, uint8_t(f[4]), 0});
            continue;
        }
        if (uint8_t(f[2]) != KB2CmdKeyParams || f[4] != 1)
            continue;
        for (int at = 5; at + kEntryBytes <= f.size() && at < 5 + kEntryBytes * STU_BoardFromKey::kEntries;
             at += kEntryBytes) {
            if (uint8_t(f[at]) != kKB2NoKey)
                sent.append(
                    {uint8_t(f[at]), uint8_t(f[at + 1]), uint8_t(f[at + 2]) | uint8_t(f[at + 3]) << 8});
        }
    }
    return sent;
}

bool sentKeyValue(int layer, int keyValue)
{
    const QList<Sent> sent = sentWrites();
    return std::any_of(sent.cbegin(), sent.cend(),
                       [&](const Sent &s) { return s.key >= 0 && s.param == layer && s.value == keyValue; });
}

// Late replies and the reply of the first write of each kind lost: the
// keyboard carries the write out, the worker does not hear of it.
void applyFaults(bool faults)
{
    if (!faults)
        return;
    SimKbdControl::setLatency(20);
    SimKbdControl::addFault(KB2CmdKeyParams, SimKbdControl::NoReply);
    SimKbdControl::addFault(KB2CmdKeyColours, SimKbdControl::NoReply);
}

void clearFaults()
{
    SimKbdControl::clearFaults();
    SimKbdControl::setLatency(0);
}

// --- the window's widgets --------------------------------------------------------

QToolButton *toolButton(QWidget *in, const QString &objectName, const QString &text)
{
    for (QToolButton *b : in->findChildren<QToolButton *>(objectName)) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

void click(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void choosePage(const MainWindowTestKit &kit, const char *text, int page)
{
    STEP(click(toolButton(kit.window(), QStringLiteral("menuBtn"), QString::fromUtf8(text))));
    QCOMPARE(getKeyConfigPage(), page);
}

QToolButton *fnButton(const MainWindowTestKit &kit, int layer)
{
    return toolButton(kit.window(), QStringLiteral("fnMenuBtn"), QStringLiteral("Fn%1").arg(layer));
}

// The window offers the Fn layers in a bar below the keyboard on the
// custom-key page.
bool fnBarShown(const MainWindowTestKit &kit)
{
    const QToolButton *fn = fnButton(kit, 0);
    return fn && fn->isVisible();
}

void selectLayer(const MainWindowTestKit &kit, int layer)
{
    STEP(click(fnButton(kit, layer)));
    QCOMPARE(kit.window()->findChild<QStackedWidget *>(QStringLiteral("keyboardStack"))->currentIndex(),
             layer);
    QVERIFY(kit.view(layer)->isVisible());
}

// The button of that id in the group of the first button of that name.
QAbstractButton *groupButton(QWidget *in, const char *objectName, int id)
{
    auto *first = in->findChild<QToolButton *>(objectName ? QLatin1String(objectName) : QString());
    return first && first->group() ? first->group()->button(id) : nullptr;
}

KeyboardBtn *key(const MainWindowTestKit &kit, int layer, const char *label)
{
    return kit.view(layer)->keyButton(type(label));
}

KeyChooseWgt *picker(const MainWindowTestKit &kit) { return kit.pages()->findChild<KeyChooseWgt *>(); }

// The picker's key of that label, on the tab that holds it, the tab shown.
QToolButton *pickerKey(const MainWindowTestKit &kit, const QString &label)
{
    KeyChooseWgt *p = picker(kit);
    for (const auto page : {KeyChooseWgt::BasicPage, KeyChooseWgt::ExtendPage, KeyChooseWgt::LightPage,
                            KeyChooseWgt::ControlPage}) {
        if (QToolButton *b = keyButton(*p, page, label)) {
            p->menuButton(page)->click();
            return b;
        }
    }
    return nullptr;
}

// A key of the view clicked, then a key of the picker: the pick.
void pick(const MainWindowTestKit &kit, int layer, const char *target, const char *label)
{
    KeyboardBtn *k = key(kit, layer, target);
    QVERIFY(k);
    STEP(click(k));
    QVERIFY2(k->getKeyText().isEmpty(), "the clicked key waits for a pick");
    click(pickerKey(kit, QString::fromLatin1(label)));
}

// A drag from the picker's key onto a key of the view. The offscreen
// platform's drag ends at once, so the drag's own payload is dropped on the
// target as the platform would.
void drag(const MainWindowTestKit &kit, int layer, const char *target, const char *label)
{
    KeyChooseWgt *p = picker(kit);
    QToolButton *source = pickerKey(kit, QString::fromLatin1(label));
    QVERIFY(source);
    const QPoint from = source->rect().center();
    press(source, from);
    move(source, from + QPoint(QApplication::startDragDistance() + 5, 0));
    QDrag *started = lastDrag(*p);
    QVERIFY2(started, "the picker started a drag");
    KeyboardBtn *k = key(kit, layer, target);
    QVERIFY(k);
    const QPoint at = k->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, started->mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(k, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::MoveAction, started->mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(k, &drop);
    release(source, from);
    dropDeleted();
}

void typeInto(QWidget *in, const char *objectName, const char *text)
{
    auto *edit = in->findChild<QLineEdit *>(QLatin1String(objectName));
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, QLatin1String(text));
    QTest::keyClick(edit, Qt::Key_Return);
}

void startShown(MainWindowTestKit &kit, int model)
{
    SimKbdControl::setModel(model);
    kit.start()->show();
    QVERIFY(QTest::qWaitForWindowExposed(kit.window(), kWaitMs));
    QVERIFY(kit.waitForReadOut());
    QVERIFY(!kit.readOutFailed());
    QCOMPARE(kit.window()->shownKeyboardModel(), model);
}

void readAgain(MainWindowTestKit &kit)
{
    kit.replug();
    QVERIFY(kit.waitForReadOut());
    QVERIFY(!kit.readOutFailed());
}

} // namespace

class tst_MainWindowKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard (LD_LIBRARY_PATH)");
        initKeyNameMap();
        QApplication::setStartDragDistance(kDragDistance);
    }

    void travelRemapAndColourReadBack_data();
    void travelRemapAndColourReadBack();
    void remapByClickAndDrag_data();
    void remapByClickAndDrag();
    void chosenLayerStaysShownForAnotherModel();
    void factoryResetRestoresTheShownLayer_data();
    void factoryResetRestoresTheShownLayer();
    void bindingGoneFromTheKeyboardLeavesEveryLayer_data();
    void bindingGoneFromTheKeyboardLeavesEveryLayer();
};

void tst_MainWindowKeys::travelRemapAndColourReadBack_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("layer");
    QTest::addColumn<bool>("faults");
    QTest::newRow("87 keys, Mute on layer 2") << 2 << 2 << false;
    QTest::newRow("87 keys, late and lost replies") << 2 << 0 << true;
    QTest::newRow("104 keys, layer 2, late and lost replies") << 0 << 2 << true;
}

// Travel on two keys, rapid trigger on two others, a remap and a key colour,
// each through the page a user would use; the keyboard and the profile hold
// them, and after a removal and arrival the views show them again.
void tst_MainWindowKeys::travelRemapAndColourReadBack()
{
    QFETCH(int, model);
    QFETCH(int, layer);
    QFETCH(bool, faults);
    MainWindowTestKit kit;
    STEP(startShown(kit, model));
    applyFaults(faults);

    // Travel 1.23 mm on Q and W.
    STEP(choosePage(kit, "性能设置", 1));
    for (const char *label : {"Q", "W"})
        STEP(click(key(kit, 0, label)));
    STEP(typeInto(kit.pages(), "singleEdit", "1.23"));
    for (const char *label : {"Q", "W"}) {
        QTRY_COMPARE_WITH_TIMEOUT(held(type(label), KB2ParamTravel), 1230, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(held(type(label), KB2ParamKeyMode), 0x10, kWaitMs);
        STEP(click(key(kit, 0, label)));
    }
    // Rapid trigger 0.25 / 0.40 mm on E and R.
    for (const char *label : {"E", "R"})
        STEP(click(key(kit, 0, label)));
    STEP(click(kit.pages()->findChild<SwitchControl *>(QStringLiteral("quickTouchSwitch"))));
    STEP(typeInto(kit.pages(), "pressEdit", "0.25"));
    STEP(typeInto(kit.pages(), "releaseEdit", "0.40"));
    for (const char *label : {"E", "R"}) {
        QTRY_COMPARE_WITH_TIMEOUT(held(type(label), KB2ParamKeyMode), 0x20, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(held(type(label), 20), 250, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(held(type(label), 21), 400, kWaitMs);
    }
    // A write whose reply was lost ends once the keyboard was asked what it
    // holds; the view and the profile then show that.
    const auto storedTravel = [&kit](const char *label) {
        return profileSection(kit, "KeyTouchDB").value(QString::number(type(label))).toObject().value("keyTouchDis").toInt();
    };
    QTRY_COMPARE_WITH_TIMEOUT(storedTravel("Q"), held(type("Q"), KB2ParamTravel), kWaitMs);
    QCOMPARE(storedTravel("Q"), 1230);
    const QJsonObject touch = profileSection(kit, "KeyTouchDB");
    const QJsonObject rapid = touch.value(QString::number(type("E"))).toObject();
    QCOMPARE(rapid.value("work-mode").toInt(), 2);
    QCOMPARE(rapid.value("quickTouchPressDis").toInt(), 250);
    QCOMPARE(rapid.value("quickTouchUpDis").toInt(), 400);

    // K becomes Mute on the layer.
    STEP(choosePage(kit, "自定义键", 2));
    if (layer != 0) {
        QVERIFY2(fnBarShown(kit), "the custom-key page offers no Fn layers");
        STEP(selectLayer(kit, layer));
    }
    STEP(pick(kit, layer, "K", "Mute"));
    QTRY_COMPARE_WITH_TIMEOUT(held(type("K"), layer), valueOf(type("Mute")), kWaitMs);
    QCOMPARE(profileRemap(kit, layer, type("K")), type("Mute"));

    // G takes a colour of the per-key lighting mode.
    STEP(choosePage(kit, "灯光设置", 0));
    QWidget *lighting = kit.pages()->findChild<ColorConfigWgt *>();
    STEP(click(groupButton(lighting, "RGBModeBtn", kPerKeyColourMode)));
    STEP(click(groupButton(lighting, "RGBSetBtn", 0))); // the first scheme
    STEP(click(groupButton(lighting->findChild<QWidget *>(QStringLiteral("swatchPanel")), nullptr, kSwatch)));
    const QColor picked = getCurrentColor();
    QVERIFY(picked.isValid());
    QVERIFY(key(kit, 0, "G")->bgColor() != picked); // the scheme's colour
    STEP(click(key(kit, 0, "G")));
    QTRY_COMPARE_WITH_TIMEOUT(heldColour(type("G")), rgb(picked), kWaitMs);
    QCOMPARE(key(kit, 0, "G")->bgColor(), picked);

    clearFaults();
    STEP(readAgain(kit));
    for (const char *label : {"Q", "W"}) {
        const KeyInfo info = key(kit, 0, label)->getKeyInfo();
        QCOMPARE(mmToUm(info.keyTouchDis), 1230);
        QVERIFY(info.isTouchDisSet);
        QVERIFY(!info.isQuickTouch);
    }
    for (const char *label : {"E", "R"}) {
        const KeyInfo info = key(kit, 0, label)->getKeyInfo();
        QVERIFY(info.isQuickTouch);
        QCOMPARE(mmToUm(info.quickTouchPressDis), 250);
        QCOMPARE(mmToUm(info.quickTouchUpDis), 400);
    }
    QCOMPARE(key(kit, layer, "K")->getKeyText(), QStringLiteral("Mute"));
    for (int other = 0; other < 4; ++other) {
        if (other != layer)
            QCOMPARE(key(kit, other, "K")->getKeyText(), QStringLiteral("K"));
    }
    // The colours were read back because the keyboard is in per-key mode.
    QTRY_COMPARE_WITH_TIMEOUT(key(kit, 0, "G")->bgColor(), picked, kWaitMs);
}

void tst_MainWindowKeys::remapByClickAndDrag_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<bool>("faults");
    QTest::newRow("layer 0") << 0 << false;
    QTest::newRow("layer 2") << 2 << false;
    QTest::newRow("layer 0, late and lost replies") << 0 << true;
    QTest::newRow("layer 2, late and lost replies") << 2 << true;
}

// On the custom-key page of a 104-key keyboard: A remapped by a click on it
// and on the picker, Q by a drag from the picker. Layer 2 may not hold Fn1:
// that pick and that drop are refused with a toast, nothing is sent, and
// the key takes a later pick.
void tst_MainWindowKeys::remapByClickAndDrag()
{
    QFETCH(int, layer);
    QFETCH(bool, faults);
    MainWindowTestKit kit;
    STEP(startShown(kit, 0));
    STEP(choosePage(kit, "自定义键", 2));
    if (layer != 0) {
        QVERIFY2(fnBarShown(kit), "the custom-key page offers no Fn layers");
        STEP(selectLayer(kit, layer));
    }
    applyFaults(faults);
    const bool refusesFn1 = layer == 2;
    QSignalSpy picks(kit.hub(), &SignalObject::sigModifyKeyType);
    QSignalSpy toasts(kit.hub(), &SignalObject::sigShowToastTip);
    SimKbdControl::clearLog();

    if (refusesFn1) {
        // Refused: the key shows what it held, and the user is told why.
        STEP(pick(kit, layer, "A", "Fn1"));
        QCOMPARE(picks.count(), 1);
        QCOMPARE(key(kit, layer, "A")->getKeyText(), QStringLiteral("A"));
        QVERIFY2(kit.toasts().contains(kRefusedFn1), qPrintable(kit.toasts().join('|')));
        QCOMPARE(toastTexts(toasts).count(kRefusedFn1), 1);
    }
    STEP(pick(kit, layer, "A", "B"));
    QTRY_COMPARE_WITH_TIMEOUT(held(type("A"), layer), valueOf(type("B")), kWaitMs);
    QCOMPARE(key(kit, layer, "A")->getKeyText(), QStringLiteral("B"));
    QCOMPARE(profileRemap(kit, layer, type("A")), type("B"));

    picks.clear();
    if (refusesFn1) {
        STEP(drag(kit, layer, "Q", "Fn1"));
        QCOMPARE(key(kit, layer, "Q")->getKeyText(), QStringLiteral("Q"));
        QCOMPARE(toastTexts(toasts).count(kRefusedFn1), 2);
    }
    STEP(drag(kit, layer, "Q", "D"));
    QCOMPARE(picks.count(), 0); // a drag goes to the key, not through the page
    QTRY_COMPARE_WITH_TIMEOUT(held(type("Q"), layer), valueOf(type("D")), kWaitMs);
    QCOMPARE(key(kit, layer, "Q")->getKeyText(), QStringLiteral("D"));
    QCOMPARE(profileRemap(kit, layer, type("Q")), type("D"));

    // The refused Fn1 never went out; only the shown layer changed.
    if (refusesFn1)
        QVERIFY(!sentKeyValue(layer, valueOf(type("Fn1"))));
    for (int other = 0; other < 4; ++other) {
        if (other == layer)
            continue;
        QCOMPARE(held(type("A"), other), valueOf(type("A")));
        QCOMPARE(held(type("Q"), other), valueOf(type("Q")));
    }

    clearFaults();
    STEP(readAgain(kit));
    QCOMPARE(key(kit, layer, "A")->getKeyText(), QStringLiteral("B"));
    QCOMPARE(key(kit, layer, "Q")->getKeyText(), QStringLiteral("D"));
    QCOMPARE(key(kit, layer, "Q")->keyType(), type("D"));
    QCOMPARE(key(kit, (layer + 1) % 4, "A")->getKeyText(), QStringLiteral("A"));
}

// Fn2 chosen on the custom-key page, then a keyboard of another model read
// out: its picture shows layer 2, and a pick changes that layer.
void tst_MainWindowKeys::chosenLayerStaysShownForAnotherModel()
{
    MainWindowTestKit kit;
    STEP(startShown(kit, 0));
    STEP(choosePage(kit, "自定义键", 2));
    STEP(selectLayer(kit, 2));

    kit.unplug();
    SimKbdControl::setModel(2);
    kit.plug();
    QVERIFY(kit.waitForReadOut());
    QVERIFY(!kit.readOutFailed());
    QCOMPARE(kit.window()->shownKeyboardModel(), 2);
    QVERIFY(fnButton(kit, 2)->isChecked());
    QVERIFY2(kit.view(2)->isVisible(), "the chosen layer is not the one shown");

    SimKbdControl::clearLog();
    STEP(pick(kit, 2, "K", "Mute"));
    QTRY_COMPARE_WITH_TIMEOUT(held(type("K"), 2), valueOf(type("Mute")), kWaitMs);
    QCOMPARE(key(kit, 2, "K")->getKeyText(), QStringLiteral("Mute"));
    QCOMPARE(held(type("K"), 0), valueOf(type("K")));
}

void tst_MainWindowKeys::factoryResetRestoresTheShownLayer_data()
{
    QTest::addColumn<int>("layer");
    QTest::newRow("layer 2 shown") << 2;
    QTest::newRow("layer 1 shown: the default table") << 1;
}

// Remaps on layer 0 and on the shown layer; the factory reset sends the
// shown layer's reset assignment before the keyboard's own reset, and
// afterwards the window shows what the keyboard holds.
void tst_MainWindowKeys::factoryResetRestoresTheShownLayer()
{
    QFETCH(int, layer);
    MainWindowTestKit kit;
    STEP(startShown(kit, 0));
    STEP(choosePage(kit, "自定义键", 2));
    QVERIFY2(fnBarShown(kit), "the custom-key page offers no Fn layers");
    STEP(selectLayer(kit, 0));
    STEP(pick(kit, 0, "A", "B"));
    STEP(selectLayer(kit, layer));
    STEP(pick(kit, layer, "S", "C"));
    QTRY_COMPARE_WITH_TIMEOUT(held(type("A"), 0), valueOf(type("B")), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(held(type("S"), layer), valueOf(type("C")), kWaitMs);

    SimKbdControl::clearLog();
    kit.beginReadOut();
    emit kit.hub()->sigBoardReset();
    QVERIFY(kit.waitForReadOut());
    QVERIFY(!kit.readOutFailed());

    // The shown layer's assignment, every key of it, then the reset.
    const QList<Sent> sent = sentWrites();
    const auto reset = std::find_if(sent.cbegin(), sent.cend(),
                                    [](const Sent &s) { return s.key < 0 && s.param == kFactoryResetItem; });
    QVERIFY2(reset != sent.cend(), "the keyboard was reset");
    const QMap<KeyType, KeyType> table =
        layer == 1 ? CustomKeySetPageWgt::defaultPresetMap() : QMap<KeyType, KeyType>();
    QMap<int, int> layerSent; // device index -> key value
    for (auto it = sent.cbegin(); it != reset; ++it) {
        if (it->key >= 0 && it->param == layer)
            layerSent.insert(it->key, it->value);
    }
    int checked = 0;
    for (const KeyboardBtn *k : kit.view(layer)->keyButtons()) {
        const int own = k->firstType();
        if (!kb2DefaultKeyValueMap().contains(own))
            continue;
        const int expected = table.value(KeyType(own), KeyType(own));
        QVERIFY2(layerSent.value(SimKeyboardWriter::indexOf(own), -1) == valueOf(expected),
                 qPrintable(getKeyName(own)));
        ++checked;
    }
    QVERIFY(checked > 100);
    if (layer == 1)
        QVERIFY(!table.isEmpty() && layerSent.value(SimKeyboardWriter::indexOf(0)) != valueOf(0));

    // What the keyboard holds after its reset is what the views show.
    QCOMPARE(held(type("A"), 0), valueOf(type("A")));
    QCOMPARE(held(type("S"), layer), valueOf(type("S")));
    for (int l = 0; l < 4; ++l) {
        for (const KeyboardBtn *k : kit.view(l)->keyButtons()) {
            if (!kb2DefaultKeyValueMap().contains(k->firstType()))
                continue;
            QVERIFY2(valueOf(k->keyType()) == held(k->firstType(), l),
                     qPrintable(QStringLiteral("layer %1 key %2 shows %3")
                                    .arg(l)
                                    .arg(k->firstType())
                                    .arg(k->getKeyText())));
        }
    }
}

void tst_MainWindowKeys::bindingGoneFromTheKeyboardLeavesEveryLayer_data()
{
    QTest::addColumn<int>("layer");
    QTest::newRow("layer 0 shown") << 0;
    QTest::newRow("layer 1 shown") << 1;
}

// Q is bound as MT and every Fn view shows it; another program removes the
// binding, and after the keyboard is unplugged and plugged in again no view
// shows it any longer, whichever layer is shown.
void tst_MainWindowKeys::bindingGoneFromTheKeyboardLeavesEveryLayer()
{
    QFETCH(int, layer);
    MainWindowTestKit kit;
    SimKbdControl::plug();
    QVERIFY(kit.writer().writeModTap(kQ, kLCtrl, kQ, 30));
    kit.start()->show();
    QVERIFY(QTest::qWaitForWindowExposed(kit.window(), kWaitMs));
    QVERIFY(kit.waitForReadOut());
    QVERIFY(!kit.readOutFailed());
    for (int l = 0; l < 4; ++l)
        QCOMPARE(key(kit, l, "Q")->bindType(), int(BindMT));
    STEP(choosePage(kit, "自定义键", 2));
    STEP(selectLayer(kit, layer));

    kit.unplug();
    SimKbdControl::plug();
    QVERIFY(kit.writer().writeKeys({{SimKeyboardWriter::indexOf(kQ), KB2ParamKeyMode, 0}}));
    kit.plug();
    QVERIFY(kit.waitForReadOut());
    QVERIFY(!kit.readOutFailed());
    for (int l = 0; l < 4; ++l)
        QVERIFY2(key(kit, l, "Q")->bindType() == BindNone, qPrintable(QStringLiteral("layer %1").arg(l)));
    QVERIFY(!profileSection(kit, "AdvancedKey").contains(QString::number(kQ)));
}

TANDRY_TEST_MAIN(tst_MainWindowKeys)
#include "tst_mainwindowkeys.moc"
