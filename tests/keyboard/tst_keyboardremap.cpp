// Remapping keys by pick, drop and preset table, the layer-0 export, tints,
// per-key colours shown and sent, and bindings shown and cleared: records
// captured at the data model's commit seam, the profile read back.

#include "Keyboard87Wgt.h"
#include "KeyboardLayoutTables.h"
#include "KeyboardTestKit.h"
#include "ResetEachCase.h"
#include "SoftwareConfig.h"
#include "TestKeyIds.h"
#include "TestWaits.h"

#include <QJsonObject>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QColor kFace(245, 247, 250);

// What a full read-out leaves in the data model: every key on every layer,
// so that remaps of them are sent.
void readOut(RecordingModel &device, const KeyboardBaseWgt &view)
{
    // Each key is entered with its own value as its assignment, so the model starts from an
    // unremapped board and a later remap differs from what it holds.
    for (int layer = 0; layer < 4; ++layer) {
        for (const KeyboardBtn *key : view.keyButtons())
            device.addBoardKeyBase(view.keyValueOf(key->firstType()), layer,
                                   view.keyValueOf(key->firstType()));
    }
}

// Expected records for one remap, made by a second model given the same read-out and the same
// call. The comparison therefore checks what the view asked of the model, without spelling out the
// record layout here.
QList<Entry> layerKeyRecords(int layer, int keyId, int assigned, const KeyboardBaseWgt &view)
{
    RecordingModel reference;
    readOut(reference, view);
    reference.setLayerKey(layer, keyId, assigned);
    return sentKeyEntries(reference);
}

// Layer 2 reads "fn2-layout". A missing section comes back as an empty object, because toObject()
// of an absent value is empty, so cases compare with QJsonObject() to say that nothing was stored.
QJsonObject layerProfile(const ProfileManager &profiles, int layer)
{
    return profiles.currentProfile()
        .value(QStringLiteral("KeyCustom"))
        .toObject()
        .value(QStringLiteral("fn%1-layout").arg(layer))
        .toObject();
}

// Plays a drag by sending the enter and then the drop straight to the key. sendEvent returns after
// the event is handled, so the mime data can live on the stack. The drop goes out even when the
// enter was not accepted; the result tells about the enter alone.
bool dropLabel(KeyboardBtn *key, const QString &label)
{
    QMimeData data;
    data.setData(QStringLiteral("widget/text"), QByteArray());
    data.setText(label);
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(key, &enter);
    QDropEvent dropped(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(key, &dropped);
    return enter.isAccepted();
}

// The record expected for the given key ids, in that order. ids must not be longer than Slots;
// slots past its end stay 0 because the arrays are value-initialised.
STU_BoardFromKRGB colourRecord(const QList<int> &ids, const QMap<int, QColor> &table)
{
    KB2ActionData::Slots keys{};
    KB2ActionData::Slots red{};
    KB2ActionData::Slots green{};
    KB2ActionData::Slots blue{};
    for (size_t i = 0; i < size_t(ids.size()); ++i) {
        const int id = ids.at(int(i));
        // A key without a colour in the table is sent black, while id 254 takes 254 in all three
        // channels and is not looked up.
        const QColor c = id == 254 ? QColor(254, 254, 254) : table.value(id, QColor(0, 0, 0));
        keys[i] = id;
        red[i] = c.red();
        green[i] = c.green();
        blue[i] = c.blue();
    }
    RecordingModel reference;
    reference.setKeyRgbs(keys, red, green, blue);
    return reference.committed<STU_BoardFromKRGB>().first();
}

bool sameRecord(const STU_BoardFromKRGB &a, const STU_BoardFromKRGB &b)
{
    return a.key == b.key && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

// A case builds its own views and recording model, acts on them, mainly through signals of the
// hub, then checks the keys shown, the records committed or the profile. A slot ending in _data
// supplies the rows for the slot of the same name.
class TestKeyboardRemap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initKeyNameMap(); }

    void pick_data();
    void pick();
    void twoPicksAfterOneClick();
    void drop();
    void presetTable_data();
    void presetTable();
    void remapEndsOnTheKeyboardsAnswer_data();
    void remapEndsOnTheKeyboardsAnswer();
    void layer0Export();
    void functionTint();
    void perKeyColoursShown();
    void colourTableOf87Keys();
    void pairShownAndCleared_data();
    void pairShownAndCleared();
};

// A pick needs a key waiting on the layer shown, and that layer must allow the picked key. The Fn2
// row differs from the first in the picked key alone, so its refusal comes from the key and not
// from the waiting.
void TestKeyboardRemap::pick_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("waitingOn"); // layer of the blank key, -1 none
    QTest::addColumn<int>("picked");
    QTest::addColumn<bool>("remapped");
    QTest::newRow("waiting on the current layer") << 2 << 2 << kMute << true;
    QTest::newRow("waiting on another layer") << 2 << 1 << kMute << false;
    QTest::newRow("nothing waiting") << 2 << -1 << kMute << false;
    QTest::newRow("Fn2 on layer 2 is refused") << 2 << 2 << kFn2 << false;
    QTest::newRow("Fn3 on layer 2") << 2 << 2 << kFn3 << true;
    QTest::newRow("Fn1 on layer 0") << 0 << 0 << kFn1 << true;
}

void TestKeyboardRemap::pick()
{
    QFETCH(int, current);
    QFETCH(int, waitingOn);
    QFETCH(int, picked);
    QFETCH(bool, remapped);
    ViewFixture f;
    LayerViews views(f);
    readOut(f.device, views[0]);
    views.showLayer(current);
    // An empty label is what marks a key as waiting for a pick; setting it here does the work of a
    // click.
    if (waitingOn >= 0)
        views[waitingOn].keyButton(kS)->setKeyText(QString());

    QSignalSpy toasts(&f.hub, &SignalObject::sigShowToastTip);
    emit f.hub.sigModifyKeyType(KeyType(picked));

    // A pick the shown layer refuses is told, and its key no longer waits;
    // a key waiting on a hidden layer is left to wait.
    const bool refused = waitingOn == current && !remapped;
    QCOMPARE(toasts.count(), refused ? 1 : 0);
    for (int layer = 0; layer < 4; ++layer) {
        const KeyboardBtn *s = views[layer].keyButton(kS);
        const bool here = remapped && layer == waitingOn;
        QCOMPARE(s->keyType(), here ? picked : kS);
        // The label is blank afterwards just where the key waits on a hidden layer. After a
        // refusal the key has its label back, and with waitingOn at -1 no layer matches.
        QCOMPARE(s->getKeyText().isEmpty(), layer == waitingOn && waitingOn != current);
    }
    // In the remapped rows current equals waitingOn, so current names the layer of the record too.
    // Otherwise the list must be empty: a pick that changes nothing sends nothing.
    QCOMPARE(sentKeyEntries(f.device),
             remapped ? layerKeyRecords(current, kS, picked, views[0]) : QList<Entry>());
    const QJsonObject stored = remapped ? QJsonObject{{QStringLiteral("52"), picked}} : QJsonObject();
    QCOMPARE(layerProfile(f.profiles, current), stored);
}

// The first pick uses up the waiting state, so the second finds no waiting key: Stop must leave no
// mark on the label, the records or the profile.
void TestKeyboardRemap::twoPicksAfterOneClick()
{
    ViewFixture f;
    LayerViews views(f);
    readOut(f.device, views[0]);
    views.showLayer(1);
    setKeyConfigPage(2);
    QTest::mouseClick(views[1].keyButton(kA), Qt::LeftButton);
    QVERIFY(views[1].keyButton(kA)->getKeyText().isEmpty());

    emit f.hub.sigModifyKeyType(KeyType(kMute));
    emit f.hub.sigModifyKeyType(KeyType(kStop));

    QCOMPARE(views[1].keyButton(kA)->getKeyText(), QStringLiteral("Mute"));
    QCOMPARE(sentKeyEntries(f.device), layerKeyRecords(1, kA, kMute, views[0]));
    QCOMPARE(layerProfile(f.profiles, 1), (QJsonObject{{QStringLiteral("51"), kMute}}));
}

void TestKeyboardRemap::drop()
{
    ViewFixture f;
    LayerViews views(f);
    readOut(f.device, views[0]);
    views.showLayer(3);

    QVERIFY(dropLabel(views[3].keyButton(kS), QStringLiteral("Mute")));
    QCOMPARE(views[3].keyButton(kS)->keyType(), kMute);
    QCOMPARE(views[3].keyButton(kS)->bgColor(), QColor(142, 196, 212)); // tinted after the drop
    QCOMPARE(sentKeyEntries(f.device), layerKeyRecords(3, kS, kMute, views[0]));
    QCOMPARE(layerProfile(f.profiles, 3), (QJsonObject{{QStringLiteral("52"), kMute}}));

    // Disconnected, a drop is shown but not sent; connected again, once.
    views[3].setConnect(false);
    dropLabel(views[3].keyButton(kW), QStringLiteral("Stop"));
    QCOMPARE(views[3].keyButton(kW)->keyType(), kStop);
    QCOMPARE(sentKeyEntries(f.device), layerKeyRecords(3, kS, kMute, views[0]));
    views[3].setConnect(true);
    // Repeating the call must not double the handling of a drop; the Q drop below has to yield one
    // set of records.
    views[3].setConnect(true);
    f.device.commits.clear();
    dropLabel(views[3].keyButton(kQ), QStringLiteral("Stop"));
    QCOMPARE(sentKeyEntries(f.device), layerKeyRecords(3, kQ, kStop, views[0]));
    // W, key 35, is absent: a drop made while disconnected does not reach the profile either, even
    // after the connection is back.
    QCOMPARE(layerProfile(f.profiles, 3),
             (QJsonObject{{QStringLiteral("52"), kMute}, {QStringLiteral("34"), kStop}}));
}

// Whether the table is used depends on the preset and the layer together: preset 0 is applied on
// layer 1 but not on layer 0. Where it is not used the layer still changes, to each key's own
// assignment.
void TestKeyboardRemap::presetTable_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("resetId");
    QTest::addColumn<bool>("applied"); // else every key back to its own
    QTest::newRow("preset 3 on layer 2: own keys") << 2 << 3 << false;
    QTest::newRow("preset 1 on layer 0: applied") << 0 << 1 << true;
    QTest::newRow("preset 5 on layer 1: applied") << 1 << 5 << true;
    QTest::newRow("preset 0 on layer 1: applied") << 1 << 0 << true;
    QTest::newRow("preset 0 on layer 0: own keys") << 0 << 0 << false;
}

void TestKeyboardRemap::presetTable()
{
    QFETCH(int, current);
    QFETCH(int, resetId);
    QFETCH(bool, applied);
    ViewFixture f;
    LayerViews views(f);
    readOut(f.device, views[0]);
    views.showLayer(current);
    // A starts as Mute on all four layers and is missing from the table below. On the current
    // layer it must return to A, which shows that keys outside the table are reset too; elsewhere
    // it must stay Mute.
    for (int layer = 0; layer < 4; ++layer)
        views[layer].keyButton(kA)->updateLayoutKeyType(kMute);
    const QMap<KeyType, KeyType> table{{KeyType(kQ), KeyType(kW)}, {KeyType(kW), KeyType(kQ)}};

    emit f.hub.sigResetCustomKeyType(resetId, table);

    QVariantMap layer;
    for (const KeyboardBtn *key : views[current].keyButtons()) {
        const int first = key->firstType();
        // With the table applied Q expects W, W expects Q and A expects A; without it each key
        // expects itself.
        const int expected = applied && table.contains(KeyType(first)) ? table.value(KeyType(first)) : first;
        QCOMPARE(key->keyType(), expected);
        layer.insert(QString::number(first), expected);
    }
    RecordingModel reference;
    readOut(reference, views[0]);
    reference.setBoardLayerKeys(current, layer);
    QCOMPARE(sentKeyEntries(f.device), sentKeyEntries(reference));
    QCOMPARE(layerProfile(f.profiles, current), QJsonObject::fromVariantMap(layer));
    for (int other = 0; other < 4; ++other) {
        if (other == current)
            continue;
        QCOMPARE(views[other].keyButton(kA)->keyType(), kMute);
        QVERIFY(layerProfile(f.profiles, other).isEmpty());
    }
}

void TestKeyboardRemap::remapEndsOnTheKeyboardsAnswer_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("taken");
    for (const char *how : {"pick", "drop", "preset"}) {
        QTest::addRow("%s, taken", how) << QString::fromLatin1(how) << true;
        QTest::addRow("%s, refused", how) << QString::fromLatin1(how) << false;
    }
}

// A remap the keyboard refuses leaves the key with the label it had, in the
// view and in the profile, and the user is told once.
void TestKeyboardRemap::remapEndsOnTheKeyboardsAnswer()
{
    QFETCH(QString, how);
    QFETCH(bool, taken);
    ViewFixture f;
    LayerViews views(f);
    readOut(f.device, views[0]);
    views.showLayer(1);
    KeyboardBtn *s = views[1].keyButton(kS);
    QSignalSpy toast(&f.hub, &SignalObject::sigShowToastTip);

    // The three routes make the same change, S to Mute on layer 1. The pick needs the blank label
    // first; the preset table names S alone.
    if (how == QLatin1String("pick")) {
        s->setKeyText(QString());
        emit f.hub.sigModifyKeyType(KeyType(kMute));
    } else if (how == QLatin1String("drop")) {
        QVERIFY(dropLabel(s, QStringLiteral("Mute")));
    } else {
        emit f.hub.sigResetCustomKeyType(1, {{KeyType(kS), KeyType(kMute)}});
    }
    QCOMPARE(s->keyType(), kMute);
    QVERIFY(!f.device.commits.isEmpty());

    f.device.answerCommits(taken ? KB2ChangeResult::Acknowledged : KB2ChangeResult::Refused);
    if (taken) {
        QCoreApplication::processEvents();
        QCOMPARE(toast.size(), 0);
        QCOMPARE(s->keyType(), kMute);
        QCOMPARE(layerProfile(f.profiles, 1).value(QStringLiteral("52")).toInt(), kMute);
        return;
    }
    // The toast can come through the event loop, so it is waited for, and the restored state is
    // read after it.
    QTRY_COMPARE_WITH_TIMEOUT(toast.size(), 1, kWaitMs);
    QCOMPARE(s->keyType(), kS);
    QCOMPARE(s->getKeyText(), getKeyName(kS));
    // The entry stays and holds the key's own id, 52 to 52; toInt() of a missing entry would give
    // 0 and fail.
    QCOMPARE(layerProfile(f.profiles, 1).value(QStringLiteral("52")).toInt(), kS);
    QCoreApplication::processEvents();
    QCOMPARE(toast.size(), 1);
}

// The exported map describes layer 0 even when another layer is shown: layer 1 is current and has
// Esc as Mute, yet the entry must read Esc in layer 0's red.
void TestKeyboardRemap::layer0Export()
{
    ViewFixture f;
    LayerViews views(f);
    views[0].keyButton(kEsc)->setBgColor(Qt::red);
    views[1].keyButton(kEsc)->updateLayoutKeyType(kMute);
    views.showLayer(1);
    // An extra entry under id 500. If the update merged into the map, the size would be KeyCount
    // plus one; the exact count shows a rebuild.
    g_baseLayerKeyInfos.insert(500, KeyInfo(kStop));

    emit f.hub.sigKeyBoardUpdate();

    QCOMPARE(g_baseLayerKeyInfos.size(), TestKeyboardWgt::KeyCount);
    QCOMPARE(g_baseLayerKeyInfos.value(kEsc).keyName, QStringLiteral("Esc"));
    QCOMPARE(g_baseLayerKeyInfos.value(kEsc).keyColor, QColor(Qt::red));
}

void TestKeyboardRemap::functionTint()
{
    ViewFixture f;
    LayerViews views(f);
    // Assigned KeyType -> tint, on layer 1 and layer 3.
    const QList<QPair<int, QColor>> tints{{kMute, QColor(142, 196, 212)},
                                          {160, QColor(142, 196, 212)},
                                          {132, kFace},
                                          {141, QColor(209, 246, 209)},
                                          {161, QColor(209, 246, 209)},
                                          {150, QColor(218, 177, 115)},
                                          {148, kFace},
                                          {KeyNone, kFace}};
    // keys[i] is given tints[i].first, so this list must be at least as long as tints; both hold
    // eight.
    const QList<int> keys{kEsc, kQ, kW, kA, kS, 17, 18, 19};
    for (int layer : {1, 3}) {
        for (int i = 0; i < tints.size(); ++i)
            views[layer].keyButton(keys[i])->updateLayoutKeyType(tints[i].first);
    }
    views[0].keyButton(kQ)->setBgColor(Qt::red);

    emit f.hub.sigShowFnKeyColor();

    for (int layer : {1, 3}) {
        for (int i = 0; i < tints.size(); ++i)
            QCOMPARE(views[layer].keyButton(keys[i])->bgColor(), tints[i].second);
    }
    QCOMPARE(views[0].keyButton(kQ)->bgColor(), kFace);
}

void TestKeyboardRemap::perKeyColoursShown()
{
    ViewFixture f;
    LayerViews views(f);
    // This cache belongs to a process-wide object, so it is emptied at the end to keep these
    // colours out of later cases.
    SoftwareConfig::instance()->setKeyColorCache({{kEsc, Qt::red}, {kW, Qt::black}});
    for (int layer = 0; layer < 4; ++layer)
        views[layer].keyButton(kEsc)->setBgColor(Qt::green);

    emit f.hub.sigShowKRGBColor(true);
    for (int layer = 0; layer < 4; ++layer) {
        const bool shows = layer == 0 || layer == 2;
        QCOMPARE(views[layer].keyButton(kEsc)->bgColor(), shows ? QColor(Qt::red) : QColor(Qt::green));
        QCOMPARE(views[layer].keyButton(kW)->bgColor(), kFace); // black
        QCOMPARE(views[layer].keyButton(kQ)->bgColor(), kFace); // no colour
    }
    emit f.hub.sigShowKRGBColor(false);
    QCOMPARE(views[2].keyButton(kEsc)->bgColor(), kFace);
    QCOMPARE(views[1].keyButton(kEsc)->bgColor(), QColor(Qt::green));
    SoftwareConfig::instance()->setKeyColorCache({});
}

void TestKeyboardRemap::colourTableOf87Keys()
{
    ViewFixture f;
    // Declared before the views so that it is destroyed after them; they are given its address
    // through links.
    KeyboardState state(KeyboardLayoutTables::plan(Keyboard87Wgt::ModelId), f.links());
    state.setConnected(true);
    KeyboardViewLinks links = f.links();
    links.state = &state;
    Keyboard87Wgt layer0(nullptr, links);
    Keyboard87Wgt layer1(nullptr, links);
    // A second view hears the same signal. It must show the colours without sending them again, or
    // twice the eight records would be found.
    layer1.setLayerType(1);
    QList<int> ids; // in group order
    for (const KeyboardBtn *key : layer0.keyButtons())
        ids << key->firstType();
    QCOMPARE(ids.size(), 87);
    QMap<int, QColor> table;
    for (int i = 0; i < 86; ++i) // the last key has no colour
        table.insert(ids[i], QColor(i, 255 - i, (i * 3) % 256));
    setKeyConfigPage(0);

    emit f.hub.sigChangeRGB(table);

    for (const KeyboardBaseWgt *view :
         {static_cast<KeyboardBaseWgt *>(&layer0), static_cast<KeyboardBaseWgt *>(&layer1)}) {
        // For the last key value() gives an invalid QColor, and the key is expected to hold just
        // that rather than black.
        for (const KeyboardBtn *key : view->keyButtons())
            QCOMPARE(key->bgColor(), table.value(key->firstType()));
    }
    // Six full records, one whose last 11 slots repeat the sixth, the end.
    QList<QList<int>> expected;
    for (int r = 0; r < 6; ++r)
        expected << ids.mid(r * 14, 14);
    // The three remaining keys, positions 84 to 86, fill slots 0 to 2. Slots 3 to 13 hold
    // positions 73 to 83, the same as in the sixth record.
    expected << ids.mid(84, 3) + ids.mid(73, 11);
    // The closing record equals the seventh except that slot 0 carries 254 in place of position
    // 84.
    expected << QList<int>{254} + ids.mid(85, 2) + ids.mid(73, 11);
    const QList<STU_BoardFromKRGB> sent = f.device.committed<STU_BoardFromKRGB>();
    QCOMPARE(sent.size(), expected.size());
    for (int i = 0; i < sent.size(); ++i)
        QVERIFY2(sameRecord(sent[i], colourRecord(expected[i], table)), qPrintable(QString::number(i)));
    QCOMPARE(sent.last().key[0], uint8_t(254));
    QCOMPARE(sent.at(6).red[2], uint8_t(0)); // no colour: black

    // Off the lighting page the table is sent, not shown.
    setKeyConfigPage(1);
    // A table of one key still goes out as the full eight records, which makes 16 with the first
    // eight.
    emit f.hub.sigChangeRGB({{ids[0], Qt::blue}});
    QCOMPARE(layer0.keyButton(ids[0])->bgColor(), table.value(ids[0]));
    QCOMPARE(f.device.committed<STU_BoardFromKRGB>().size(), 16);
}

void TestKeyboardRemap::pairShownAndCleared_data()
{
    QTest::addColumn<int>("bindType");
    QTest::newRow("SOCD") << int(BindSOCD);
    QTest::newRow("RS") << int(BindRS);
}

// The first signal must copy the binding to both keys on all four layers and leave each key's own
// label, colour and travel alone. The second clears both keys again.
void TestKeyboardRemap::pairShownAndCleared()
{
    QFETCH(int, bindType);
    ViewFixture f;
    LayerViews views(f);
    views[1].keyButton(kQ)->updateLayoutKeyType(kMute);
    views[0].keyButton(kQ)->setKeyTouchDis(2.2);
    // The record as the advanced-key page has it: another layer's label,
    // colour and travel.
    KeyInfo info(kQ);
    info.keyName = QStringLiteral("Stop");
    info.keyColor = Qt::red;
    info.keyTouchDis = 3.0;
    info.bindType = bindType;
    info.socdInfo = {kQ, kW};
    info.rsInfo = {kQ, kW};

    emit f.hub.sigBindFinished(info);

    for (int layer = 0; layer < 4; ++layer) {
        const KeyInfo q = views[layer].keyButton(kQ)->getKeyInfo();
        const KeyInfo w = views[layer].keyButton(kW)->getKeyInfo();
        QCOMPARE(q.bindType, bindType);
        QCOMPARE(w.bindType, bindType);
        const auto pairOf = [bindType](const KeyInfo &k) {
            return bindType == BindSOCD ? QPair<int, int>(k.socdInfo.key, k.socdInfo.switchType)
                                        : QPair<int, int>(k.rsInfo.key, k.rsInfo.switchType);
        };
        QCOMPARE(pairOf(q), qMakePair(kQ, kW));
        // The partner gets the pair mirrored: Q holds (Q, W), W holds (W, Q).
        QCOMPARE(pairOf(w), qMakePair(kW, kQ));
        QCOMPARE(views[layer].keyButton(kQ)->getKeyText(),
                 layer == 1 ? QStringLiteral("Mute") : QStringLiteral("Q"));
        QCOMPARE(q.keyColor, kFace);
        // Layer 0 has the 2.2 set above; the 3.0 in the record must not turn into a travel of its
        // own on the other layers.
        QCOMPARE(q.isTouchDisSet, layer == 0);
    }

    emit f.hub.sigDeleteKeyBind(info);

    for (int layer = 0; layer < 4; ++layer) {
        QCOMPARE(views[layer].keyButton(kQ)->bindType(), int(BindNone));
        QCOMPARE(views[layer].keyButton(kW)->bindType(), int(BindNone));
    }
    QVERIFY(f.device.commits.isEmpty());
    QVERIFY(f.profiles.currentProfile().value(QStringLiteral("AdvancedKey")).toObject().isEmpty());
}

TANDRY_TEST_MAIN(TestKeyboardRemap)
#include "tst_keyboardremap.moc"
