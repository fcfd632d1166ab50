/*
 * Drives keyboard views through the signals of a shared hub and through real mouse clicks, then
 * looks at the keys, at the signals the views send back and at what a recording data model would
 * have sent. A view returned by the fixture already listens to the hub; setConnect() turns that on
 * and off. What a click leads to depends on global state such as the configuration page and the
 * lighting mode, so the tests set that before they click. The last tests cover lookup by key id,
 * the key value table and the two ways a view can be laid out.
 */
#include "AdvanceTypeChooseWindow.h"
#include "AdvanceTypeItemWgt.h"
#include "KB2KeyTables.h"
#include "KeyboardTestKit.h"
#include "LightingModes.h"
#include "ResetEachCase.h"
#include "TestKeyIds.h"
#include "TestWaits.h"

#include <QGridLayout>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Counts by the state of the buttons, not by signals, so a check that was never announced on the
// hub is counted too.
int checkedKeys(const KeyboardBaseWgt &view)
{
    int n = 0;
    for (const KeyboardBtn *key : view.keyButtons())
        n += key->isKeyChecked() ? 1 : 0;
    return n;
}

// The types come in the order of keyButtons(), the group order, and not in the order in which the
// keys were checked.
QList<int> checkedTypes(const KeyboardBaseWgt &view)
{
    QList<int> types;
    for (const KeyboardBtn *key : view.keyButtons()) {
        if (key->isKeyChecked())
            types << key->firstType();
    }
    return types;
}

void click(KeyboardBaseWgt &view, int firstType)
{
    QTest::mouseClick(view.keyButton(firstType), Qt::LeftButton);
}

// Handlers a guard may let act, and how a view shows that it acted.
enum class Handler {
    ChooseAll,
    ChooseWasd,
    KeyOptional,
    ResetKeyText,
    ResetTouchDis
};

} // namespace

// QtTest keeps data columns as QVariant, so addColumn and QFETCH need the enum registered as a
// metatype. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Handler)

class TestKeyboardBaseWgt : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test, so the key names are set up before any view is
    // built.
    void initTestCase() { initKeyNameMap(); }

    void guardsPickTheActingViews_data();
    void guardsPickTheActingViews();
    void connectsOnce();
    void dispatcherByPage_data();
    void dispatcherByPage();
    void chooserOpensUnderTheKey();
    void wasdChecksOnlyItsKeys();
    void resetAllKeyTouchDis_data();
    void resetAllKeyTouchDis();
    void keyHashFollowsIdentity();
    void keyValueTable();
    void buildsPictureFromDescription();
    void gridOnViewArrangement();
};

void TestKeyboardBaseWgt::guardsPickTheActingViews_data()
{
    // The lists name layers, not view indexes: the test adds the condition that the view belongs
    // to the connected model. Selecting keys is left to layer 0, so that one signal does not check
    // the keys of four views.
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<QList<int>>("actingLayers"); // of the connected model
    QTest::newRow("select all: layer 0") << Handler::ChooseAll << QList<int>{0};
    QTest::newRow("W A S D: layer 0") << Handler::ChooseWasd << QList<int>{0};
    QTest::newRow("selection mode: every view") << Handler::KeyOptional << QList<int>{0, 1, 2, 3};
    QTest::newRow("labels again: every view") << Handler::ResetKeyText << QList<int>{0, 1, 2, 3};
    QTest::newRow("travel reset: every view") << Handler::ResetTouchDis << QList<int>{0, 1, 2, 3};
}

// Two models of four layers; only the first model's views are connected.
void TestKeyboardBaseWgt::guardsPickTheActingViews()
{
    QFETCH(Handler, handler);
    QFETCH(QList<int>, actingLayers);
    ViewFixture f;
    std::vector<std::unique_ptr<TestKeyboardWgt>> views;
    for (int model = 0; model < 2; ++model) {
        for (int layer = 0; layer < 4; ++layer) {
            views.push_back(f.shownView(layer));
            views.back()->setKeyboardModel(model);
            // The views listen as soon as the fixture hands them out, so all eight are
            // disconnected here and the first four connected again below. Without this the second
            // model would act as well.
            views.back()->setConnect(false);
        }
    }
    for (int layer = 0; layer < 4; ++layer)
        views[size_t(layer)]->setConnect(true);
    // Every view starts in selection mode with Esc checked and F blank.
    for (auto &view : views) {
        // This common start makes each handler visible: one checked key is neither all keys nor
        // five, F has a label to get back, and Esc has a travel of its own to lose.
        view->setKeyOptional(true);
        view->keyButton(kEsc)->setKeyChecked(true);
        view->keyButton(kF)->setKeyText(QString());
        view->keyButton(kEsc)->setKeyTouchDis(0.5);
    }

    switch (handler) {
    case Handler::ChooseAll: emit f.hub.sigChooseAllKey(true); break;
    case Handler::ChooseWasd: emit f.hub.sigChooseASDWKey(); break;
    case Handler::KeyOptional: emit f.hub.sigKeyOptional(true); break;
    case Handler::ResetKeyText: emit f.hub.sigResetKeyText(); break;
    case Handler::ResetTouchDis: emit f.hub.sigResetAllKeyTouchDis(); break;
    }

    for (size_t i = 0; i < views.size(); ++i) {
        const KeyboardBaseWgt &view = *views[i];
        bool acted = false;
        switch (handler) {
        case Handler::ChooseAll: acted = checkedKeys(view) == TestKeyboardWgt::KeyCount; break;
        // Five are the W, A, S and D keys plus Esc, which was checked beforehand and has to stay
        // so.
        case Handler::ChooseWasd: acted = checkedKeys(view) == 5; break;
        // A sigKeyOptional(true) unchecks the keys even when the view is in selection mode
        // already, so the lost check on Esc shows that the handler ran.
        case Handler::KeyOptional: acted = !view.keyButton(kEsc)->isKeyChecked(); break;
        case Handler::ResetKeyText: acted = view.keyButton(kF)->getKeyText() == QStringLiteral("F"); break;
        case Handler::ResetTouchDis: acted = !view.keyButton(kEsc)->getKeyInfo().isTouchDisSet; break;
        }
        const bool connectedModel = i < 4;
        QCOMPARE(acted, connectedModel && actingLayers.contains(view.layerType()));
    }
    // Each acting view sends the reset of its own checked key.
    QList<Entry> sent;
    // For the other handlers the list stays empty, which also proves that they send no key
    // entries. The four acting views send two entries each, with the global travel of 1500 um in
    // place of the 0.5 mm set on Esc.
    if (handler == Handler::ResetTouchDis) {
        for (int i = 0; i < actingLayers.size(); ++i)
            sent << expectedKeyEntries({{kEsc, 8, 0}, {kEsc, 4, 1500}});
    }
    QCOMPARE(sentKeyEntries(f.device), sent);
}

void TestKeyboardBaseWgt::connectsOnce()
{
    ViewFixture f;
    auto view = f.shownView();
    view->setKeyOptional(true);
    // The view is connected already, so these two calls are repeats. A second connection would
    // show below as two colour updates and two commits for a single click on Q.
    view->setConnect(true);
    view->setConnect(true);
    QVERIFY(view->isConnected());
    QSignalSpy checks(&f.hub, &SignalObject::sigHasKeyCheck);
    QSignalSpy colours(&f.hub, &SignalObject::sigUpdateKeyColorCache);
    setKeyConfigPage(0);
    setLightingMode(LightingModes::kPerKeyShown);

    emit f.hub.sigChooseASDWKey();
    click(*view, kQ);
    QCOMPARE(checks.count(), 4 + 1); // W A S D, then Q by its own click
    // Just the click colours a key; the four keys checked through the hub signal add nothing to
    // this count.
    QCOMPARE(colours.count(), 1);
    QCOMPARE(f.device.committed<STU_BoardFromKRGB>().size(), 1);

    view->setConnect(false);
    view->setConnect(false);
    emit f.hub.sigChooseAllKey(false);
    // A button still toggles itself while the view is disconnected, so Esc becomes the sixth
    // checked key after W, A, S, D and Q. No colour follows, and the ignored
    // sigChooseAllKey(false) has cleared nothing.
    click(*view, kEsc);
    QCOMPARE(colours.count(), 1);
    QCOMPARE(checkedKeys(*view), 6);

    view->setConnect(true);
    emit f.hub.sigChooseAllKey(false);
    click(*view, kEsc);
    // Once connected again, the signal clears all six keys and the click then checks Esc alone.
    QCOMPARE(checkedKeys(*view), 1);
    QCOMPARE(colours.count(), 2);
}

void TestKeyboardBaseWgt::dispatcherByPage_data()
{
    // The first four columns set the scene and the rest say what one click on S must cause. A full
    // list stops new bindings only: a bound key still opens its binding, and no message box
    // appears.
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("perKeyColour");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<bool>("listFull");
    QTest::addColumn<bool>("coloured");
    QTest::addColumn<bool>("othersRelabelled");
    QTest::addColumn<bool>("chooserShown");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("bindingOpened");
    // A box is written as window title, a bar and text, the form messageBoxesDuring() returns.
    const QStringList none;
    const QStringList full{QStringLiteral("提示|高级键最多绑定100个")};
    QTest::newRow("lighting, per-key colour")
        << 0 << true << false << false << true << false << false << none << false;
    QTest::newRow("lighting, effects")
        << 0 << false << false << false << false << false << false << none << false;
    QTest::newRow("performance") << 1 << true << false << false << false << false << false << none << false;
    QTest::newRow("custom keys") << 2 << true << false << false << false << true << false << none << false;
    QTest::newRow("advanced, free key")
        << 3 << true << false << false << false << false << true << none << false;
    QTest::newRow("advanced, free key, list full")
        << 3 << true << false << true << false << false << false << full << false;
    QTest::newRow("advanced, bound key")
        << 3 << true << true << false << false << false << false << none << true;
    QTest::newRow("advanced, bound key, list full")
        << 3 << true << true << true << false << false << false << none << true;
}

void TestKeyboardBaseWgt::dispatcherByPage()
{
    QFETCH(int, page);
    QFETCH(bool, perKeyColour);
    QFETCH(bool, bound);
    QFETCH(bool, listFull);
    QFETCH(bool, coloured);
    QFETCH(bool, othersRelabelled);
    QFETCH(bool, chooserShown);
    QFETCH(QStringList, boxes);
    QFETCH(bool, bindingOpened);
    ViewFixture f;
    auto view = f.shownView();
    setKeyConfigPage(page);
    setKRGBMode(perKeyColour);
    // The lighting mode has to agree with the per-key flag, so both are set from the same column.
    setLightingMode(perKeyColour ? LightingModes::kPerKeyShown : LightingModes::kNoPerKeyShown);
    g_bindItemListFull = listFull;
    const QColor picked(12, 34, 56);
    setCurrentColor(picked);
    KeyboardBtn *key = view->keyButton(kS);
    // The info is read, changed and written back whole, so that the key keeps its identity and its
    // other settings.
    KeyInfo info = key->getKeyInfo();
    info.bindType = bound ? BindDKS : BindNone;
    key->setKeyInfo(info);
    view->keyButton(kQ)->setKeyText(QString()); // an earlier key still waiting
    QList<QPair<int, QColor>> cached;
    connect(&f.hub, &SignalObject::sigUpdateKeyColorCache, this, [&](int type, const QColor &c) {
        cached.append({type, c});
    });
    QList<int> opened;
    connect(&f.hub, &SignalObject::sigModifyBindInfo, this, [&](const KeyInfo &k) { opened << k.firstType; });

    // A modal box would hold up the click until somebody closes it, so the click runs inside the
    // helper, whose timer presses OK.
    const QStringList shownBoxes = messageBoxesDuring([&] { click(*view, kS); });

    QCOMPARE(shownBoxes, boxes);
    QCOMPARE(key->bgColor() == picked, coloured);
    const QList<QPair<int, QColor>> expectedCache =
        coloured ? QList<QPair<int, QColor>>{{kS, picked}} : QList<QPair<int, QColor>>();
    QCOMPARE(cached, expectedCache);
    const QList<STU_BoardFromKRGB> sent = f.device.committed<STU_BoardFromKRGB>();
    QCOMPARE(sent.size(), coloured ? 1 : 0);
    if (coloured) {
        // A second recorder is given the same key and colour, so the expected fields come from the
        // model's own encoding and are not repeated here.
        RecordingModel reference;
        reference.setKeyRgb(kS, 12, 34, 56);
        const STU_BoardFromKRGB expected = reference.committed<STU_BoardFromKRGB>().first();
        QVERIFY(sent.first().key == expected.key);
        QVERIFY(sent.first().red == expected.red && sent.first().green == expected.green
                && sent.first().blue == expected.blue);
    }
    QCOMPARE(view->keyButton(kQ)->getKeyText().isEmpty(), !othersRelabelled);
    QCOMPARE(view->typeChooser()->isVisible(), chooserShown);
    QCOMPARE(opened, bindingOpened ? QList<int>{kS} : QList<int>());
    // Outside the lighting page a click must commit nothing at all, not merely no colour.
    if (page != 0)
        QVERIFY(f.device.commits.isEmpty());
}

void TestKeyboardBaseWgt::chooserOpensUnderTheKey()
{
    ViewFixture f;
    auto view = f.shownView();
    setKeyConfigPage(3);
    QList<QPair<int, int>> chosen;
    connect(&f.hub, &SignalObject::sigAddAdvanceBind, this, [&](const KeyInfo &k, BindKeyType t) {
        chosen.append({k.firstType, int(t)});
    });

    // The second click comes while the chooser is open for A. The same window must move to the
    // space key and take over its identity, which the checks on the window count, the position and
    // the chosen key confirm.
    click(*view, kA);
    click(*view, kSpace);

    AdvanceTypeChooseWindow *chooser = view->typeChooser();
    QCOMPARE(view->findChildren<AdvanceTypeChooseWindow *>().size(), 1);
    QVERIFY(chooser->isVisible());
    // The offset is taken from the key's top left corner: 10 pixels to the left and 40 down, which
    // is the height of the key, so the window starts at its lower edge.
    QCOMPARE(chooser->pos(), view->keyButton(kSpace)->mapToGlobal(QPoint(-10, 40)));
    QTest::mouseClick(chooser->findChildren<AdvanceTypeItemWgt *>().at(5), Qt::LeftButton);
    QCOMPARE(chosen, (QList<QPair<int, int>>{{kSpace, int(BindSOCD)}}));
    QVERIFY(chooser->isHidden());
}

void TestKeyboardBaseWgt::wasdChecksOnlyItsKeys()
{
    ViewFixture f;
    auto view = f.shownView();
    // Selection mode is still off here, so the signal must check nothing.
    emit f.hub.sigChooseASDWKey();
    QCOMPARE(checkedKeys(*view), 0);

    emit f.hub.sigKeyOptional(true);
    view->keyButton(kEsc)->setKeyChecked(true);
    view->keyButton(kS)->setKeyChecked(true);
    QSignalSpy checks(&f.hub, &SignalObject::sigHasKeyCheck);
    // S is checked already and is not announced again, so the spy sees three signals, for W, A and
    // D. Esc stays checked because the handler only adds keys.
    emit f.hub.sigChooseASDWKey();
    QCOMPARE(checkedTypes(*view), (QList<int>{kEsc, kW, kA, kS, kD}));
    QCOMPARE(checks.count(), 3);

    QSignalSpy cancels(&f.hub, &SignalObject::sigHasKeyCancelCheck);
    emit f.hub.sigChooseAllKey(false);
    // Only keys that were checked announce the change: Esc, W, A, S and D.
    QCOMPARE(cancels.count(), 5);
    emit f.hub.sigChooseAllKey(true);
    QCOMPARE(checkedKeys(*view), TestKeyboardWgt::KeyCount);
}

void TestKeyboardBaseWgt::resetAllKeyTouchDis_data()
{
    // The third column is a flat list of triples. {kA, 3, 1500} means that A gets mode 3, as an MT
    // key, and 1500 um, the global 1.5 mm. In the last row the keys are checked as space, Esc, A
    // but expected as Esc, A, space.
    QTest::addColumn<double>("global");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QList<int>>("expected"); // key, mode, travel um per checked key, group order
    QTest::newRow("nothing checked") << 1.5 << QList<int>{} << QList<int>{};
    QTest::newRow("an MT key with own travel and rapid trigger")
        << 1.5 << QList<int>{kA} << QList<int>{kA, 3, 1500};
    QTest::newRow("keys in group order, nearest micrometre")
        << 1.23 << QList<int>{kSpace, kEsc, kA} << QList<int>{kEsc, 0, 1230, kA, 3, 1230, kSpace, 0, 1230};
}

void TestKeyboardBaseWgt::resetAllKeyTouchDis()
{
    QFETCH(double, global);
    QFETCH(QList<int>, checked);
    QFETCH(QList<int>, expected);
    ViewFixture f;
    setGlobalTouchDis(global);
    auto view = f.shownView();
    // A is an MT key in every row, and its binding has to survive the reset whether it is checked
    // or not.
    KeyboardBtn *mt = view->keyButton(kA);
    KeyInfo info = mt->getKeyInfo();
    info.bindType = BindMT;
    mt->setKeyInfo(info);
    view->setKeyOptional(true);
    // All keys get their own travel and rapid trigger, not just the checked ones, so a reset that
    // reaches too far is noticed at the end.
    for (KeyboardBtn *key : view->keyButtons()) {
        key->setKeyTouchDis(2.2);
        key->setQuickTouch(true);
        key->setQuickTouchDis(0.5, 0.6);
        key->setKeyChecked(checked.contains(key->firstType()));
    }

    emit f.hub.sigResetAllKeyTouchDis();

    QList<KeyParamCmd> params;
    QJsonObject touch;
    // Steps through the triples and builds both results from them: two commands per key, mode
    // before travel, and one profile entry. The stored work-mode is 0 even for the MT key, whose
    // command carries 3.
    for (int i = 0; i < expected.size(); i += 3) {
        params << KeyParamCmd{expected[i], 8, expected[i + 1]}
               << KeyParamCmd{expected[i], 4, expected[i + 2]};
        touch.insert(QString::number(expected[i]),
                     QJsonObject{{QStringLiteral("work-mode"), 0},
                                 {QStringLiteral("keyTouchDis"), expected[i + 2]},
                                 // The distances the user set stay stored.
                                 {QStringLiteral("quickTouchPressDis"), 500},
                                 {QStringLiteral("quickTouchUpDis"), 600}});
    }
    QCOMPARE(sentKeyEntries(f.device), expectedKeyEntries(params));
    const QJsonObject profile = f.profiles.currentProfile();
    // With nothing checked the profile must not gain even an empty KeyTouchDB object.
    QCOMPARE(profile.contains(QStringLiteral("KeyTouchDB")), !touch.isEmpty());
    QCOMPARE(profile.value(QStringLiteral("KeyTouchDB")).toObject(), touch);
    for (KeyboardBtn *key : view->keyButtons()) {
        const KeyInfo k = key->getKeyInfo();
        const bool reset = checked.contains(k.firstType);
        QCOMPARE(k.isQuickTouch, !reset);
        QCOMPARE(k.isTouchDisSet, !reset);
        // The reset writes the global travel into the key as well as clearing its flags, while
        // unchecked keys keep their 2.2.
        QCOMPARE(k.keyTouchDis, reset ? global : 2.2);
        QCOMPARE(k.bindType, k.firstType == kA ? int(BindMT) : int(BindNone));
    }
}

void TestKeyboardBaseWgt::keyHashFollowsIdentity()
{
    ViewFixture f;
    auto view = f.shownView();
    KeyboardBtn *a = view->keyButton(kA);
    KeyboardBtn *s = view->keyButton(kS);
    QVERIFY(a && s && a != s);

    // The keyboard reports other keys at these places.
    KeyInfo info = a->getKeyInfo();
    // Lookup has to follow the id in the key info: the button is found under 110 at once, and its
    // old id leads nowhere.
    info.firstType = 110;
    a->setKeyInfo(info);
    QCOMPARE(view->keyButton(110), a);
    QCOMPARE(view->keyButton(kA), nullptr);

    info = s->getKeyInfo();
    // Two buttons now share id 110. The later one wins, and the earlier one is not lost: it can be
    // found again as soon as it has an id of its own.
    info.firstType = 110;
    s->setKeyInfo(info);
    QCOMPARE(view->keyButton(110), s); // the later key in group order
    // The info still holds the values read from S; for the lookup just the id matters. When A
    // gives up 110, the entry must not be removed along with it, because S still uses that id.
    info.firstType = kA;
    a->setKeyInfo(info);
    QCOMPARE(view->keyButton(kA), a);
    QCOMPARE(view->keyButton(110), s);
}

void TestKeyboardBaseWgt::keyValueTable()
{
    ViewFixture f;
    TestKeyboardWgt view(nullptr, f.links());
    const QMap<int, uint16_t> &device = kb2DefaultKeyValueMap();
    QCOMPARE(device.size(), 159);
    // These three ids have a value of their own in the view, whatever the default map holds. All
    // other ids follow the map, and ids without an entry give 0.
    const QMap<int, quint16> differing{{157, 0x1152}, {158, 0x182C}, {160, 0x1A21}};
    // The range starts at -1 so that an id below the table is covered too and gives 0.
    for (int type = -1; type <= KeyTypeLast; ++type)
        QCOMPARE(view.keyValueOf(type), differing.value(type, device.value(type, 0)));
    // Id 81 has a button in this picture and yet no value, so a 0 does not mean that the key is
    // absent.
    QCOMPARE(view.keyValueOf(81), quint16(0));
    QCOMPARE(view.keyValueOf(110), quint16(0));
}

void TestKeyboardBaseWgt::buildsPictureFromDescription()
{
    ViewFixture f;
    auto view = f.shownView();
    QCOMPARE(view->size(), QSize(1100, 330));
    QCOMPARE(view->objectName(), QStringLiteral("KeyboardBaseWgt"));
    const QVector<KeyboardBtn *> &keys = view->keyButtons();
    QCOMPARE(keys.size(), TestKeyboardWgt::KeyCount);

    // Build order, ids and matrix positions: each row's keys take columns
    // 0, 1, 2, ... and the keypad continues them.
    QList<int> order;
    QMap<int, QList<int>> columnsByRow;
    for (int id = 0; id < keys.size(); ++id) {
        order << keys[id]->firstType();
        columnsByRow[keys[id]->getRow()] << keys[id]->getCol();
    }
    QCOMPARE(order.mid(0, 7), (QList<int>{kEsc, 17, 18, 19, 20, 29, 33}));
    // mid(29) runs to the end of the list, so these 17 keys come last and the picture has 29 + 17
    // = 46 keys.
    QCOMPARE(order.mid(29),
             (QList<int>{87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103}));
    for (auto it = columnsByRow.begin(); it != columnsByRow.end(); ++it) {
        // Build order need not be column order, so the columns are sorted first. Each must then
        // equal its index, which rules out gaps and duplicates: 0, 1, 3 fails at index 2.
        std::sort(it->begin(), it->end());
        for (int c = 0; c < it->size(); ++c)
            QCOMPARE(it->at(c), c);
    }
    QCOMPARE(columnsByRow.keys(), (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(view->keyButton(81)->getRow(), 5);
    QCOMPARE(view->keyButton(81)->getCol(), 1);

    QCOMPARE(view->keyButton(29)->size(), QSize(88, 40));
    QCOMPARE(view->keyButton(kSpace)->size(), QSize(120, 40));
    QCOMPARE(view->keyButton(kKeypadZero)->size(), QSize(86, 40));
    QCOMPARE(view->keyButton(kKeypadPlus)->size(), QSize(40, 86));

    // The knob is a plain button outside the key group.
    const QList<QToolButton *> buttons =
        view->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
    int knobs = 0;
    // The cast gives null for a tool button that is not a KeyboardBtn, and those are counted. The
    // search covers direct children only, so buttons inside child widgets do not add to the
    // number.
    for (QToolButton *b : buttons)
        knobs += qobject_cast<KeyboardBtn *>(b) ? 0 : 1;
    QCOMPARE(knobs, 1);

    // Laid out inside the frame without overlaps.
    QVERIFY(QTest::qWaitForWindowExposed(view.get(), kWaitMs));
    // Geometry is final only after the layout has run, hence the wait for the window. Starting j
    // at i + 1 compares each pair once and never a key with itself.
    for (int i = 0; i < keys.size(); ++i) {
        QVERIFY2(view->rect().contains(keys[i]->geometry()), qPrintable(keys[i]->getKeyText()));
        for (int j = i + 1; j < keys.size(); ++j)
            QVERIFY(!keys[i]->geometry().intersects(keys[j]->geometry()));
    }
}

void TestKeyboardBaseWgt::gridOnViewArrangement()
{
    class GridView : public KeyboardBaseWgt
    {
    public:
        explicit GridView(const KeyboardViewLinks &links)
            : KeyboardBaseWgt(nullptr, links)
        {
            // Two key rows go to grid rows 0 and 2 with a spacer in row 1 between them. The number
            // ranges include both ends, so 1 to 4 and 16 to 18 together with Esc make the eight
            // keys expected below.
            KeyboardLayoutPlan plan;
            plan.arrangement = KeyboardLayoutPlan::GridOnView;
            plan.gridSpacing = 8;
            plan.rows = {KeyRowPlan(0, 7).key(kEsc).gap(40).keys(1, 4).stretch().at({0}),
                         KeyRowPlan(1, 6).keys(16, 18).at({2})};
            plan.spacers = {{1}};
            buildLayout(plan);
        }
    };
    ViewFixture f;
    // The ordinary test view serves as the contrast: it has a horizontal box as its own layout,
    // where the grid arrangement puts the grid directly on the view.
    TestKeyboardWgt centred(nullptr, f.links());
    GridView grid(f.links());
    QVERIFY(qobject_cast<QHBoxLayout *>(centred.layout()));
    auto *layout = qobject_cast<QGridLayout *>(grid.layout());
    QVERIFY(layout);
    QCOMPARE(layout->spacing(), 8);
    QCOMPARE(grid.keyButtons().size(), 8);
    // The row comes from the first argument of KeyRowPlan, not from the grid: 16 is in row 1
    // although it sits in grid row 2. Columns count from 0, so 18 is in column 2.
    QCOMPARE(grid.keyButton(16)->getRow(), 1);
    QCOMPARE(grid.keyButton(18)->getCol(), 2);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid, kWaitMs));
    // Grid spacing on both sides of an empty row gives just 2 * 8 = 16 pixels, so a distance of 20
    // shows that the spacer has a height of its own.
    QVERIFY(grid.keyButton(16)->y() >= grid.keyButton(kEsc)->geometry().bottom() + 20);
}

TANDRY_TEST_MAIN(TestKeyboardBaseWgt)
#include "tst_keyboardbasewgt.moc"
