// Per-key travel and rapid trigger on the keyboard view: what the checked
// keys become, the per-key records that reach the data model, and the
// profile's "KeyTouchDB" entries.

#include "KeyboardTestKit.h"
#include "ResetEachCase.h"
#include "TestKeyIds.h"
#include "TestWaits.h"
#include "TravelUnits.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QColor kFace(245, 247, 250);

// The four edits of the checked keys. As a data column each value picks the signal a row emits.
enum class Action {
    Travel,
    RapidOn,
    RapidOff,
    Distances
};

// Handlers a guard may let act.
enum class Handler {
    Travel,
    RapidOn,
    RapidOff,
    Distances,
    RapidSetCommitted,
    GlobalTravelChanged,
    RapidPopupOpened,
    SettingsTint,
    TravelTint
};

// A stored entry, with travel and distances in micrometres. mode is 0 for a key at the global
// travel, 1 for one with its own and 2 for rapid trigger, which hides whether the travel is its
// own.
QJsonObject touchJson(int mode, int travel, int press, int release)
{
    return {{QStringLiteral("work-mode"), mode},
            {QStringLiteral("keyTouchDis"), travel},
            {QStringLiteral("quickTouchPressDis"), press},
            {QStringLiteral("quickTouchUpDis"), release}};
}

QJsonObject storedTouch(const ProfileManager &profiles)
{
    return profiles.currentProfile().value(QStringLiteral("KeyTouchDB")).toObject();
}

// A key in the state a test starts from: travel, rapid trigger and its
// distances, in mm.
void prepare(KeyboardBtn *key, int bindType, double travel, bool rapid, double press, double release)
{
    // The copy is taken and written back before the setters run; it still holds the old travel and
    // distances, so it must not be written after them.
    KeyInfo info = key->getKeyInfo();
    info.bindType = bindType;
    key->setKeyInfo(info);
    key->setKeyTouchDis(travel);
    key->setQuickTouch(rapid);
    key->setQuickTouchDis(press, release);
}

} // namespace

// Needed before QTest::addColumn and QFETCH can carry these enums in a data table.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Handler)

class TestKeyboardTravel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initKeyNameMap(); }

    void checkedKeyRecords_data();
    void checkedKeyRecords();
    void editEndsOnTheKeyboardsAnswer_data();
    void editEndsOnTheKeyboardsAnswer();
    void guards_data();
    void guards();
    void labelsOfOwnTravel();
    void rapidSetCommitted();
    void globalTravelFollowed();
    void rapidPopupChecksRapidKeys();
    void tints();
};

// In the writes, parameter 8 is the mode, 4 the travel, 20 the press and 21 the release distance.
// Within the mode, 0x10 marks a travel of its own, 0x20 rapid trigger, and the low digit is
// bindType plus one: bindType 8 with own travel gives 0x10 + 9 = 0x19, and -1 adds 0.
void TestKeyboardTravel::checkedKeyRecords_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<double>("global");
    QTest::addColumn<int>("bindType");
    QTest::addColumn<double>("travel"); // the key's, before
    QTest::addColumn<bool>("rapid");
    QTest::addColumn<double>("press");
    QTest::addColumn<double>("release");
    QTest::addColumn<double>("arg1");
    QTest::addColumn<double>("arg2");
    QTest::addColumn<QList<int>>("writes"); // parameter, value
    QTest::addColumn<QList<int>>("entry");  // work mode, travel, press, release (um)
    const double none = 0.0;
    // Travel: rapid trigger off/on x own travel off/on.
    QTest::newRow("travel of its own: 0x10")
        << Action::Travel << 1.5 << -1 << 1.5 << false << 0.25 << 0.4 << 1.23 << none
        << QList<int>{8, 0x10, 4, 1230} << QList<int>{1, 1230, 250, 400};
    // 2.01 * 1000 in double precision is just under 2010, so cutting off the fraction would give
    // 2009; the conversion has to round.
    QTest::newRow("2.01 mm is 2010 um")
        << Action::Travel << 1.5 << -1 << 1.5 << false << 0.25 << 0.4 << 2.01 << none
        << QList<int>{8, 0x10, 4, 2010} << QList<int>{1, 2010, 250, 400};
    QTest::newRow("the global travel again: mode 0")
        << Action::Travel << 1.5 << -1 << 2.2 << false << 0.25 << 0.4 << 1.5 << none
        << QList<int>{8, 0, 4, 1500} << QList<int>{0, 1500, 250, 400};
    QTest::newRow("RS key with a travel of its own: 0x19")
        << Action::Travel << 1.5 << 8 << 1.5 << false << 0.25 << 0.4 << 1.8 << none
        << QList<int>{8, 0x19, 4, 1800} << QList<int>{1, 1800, 250, 400};
    // The mode is left out of the writes: rapid trigger stays on and the stored work mode stays 2,
    // though the travel is now the key's own.
    QTest::newRow("rapid-trigger key, own travel: travel only")
        << Action::Travel << 1.5 << -1 << 1.5 << true << 0.25 << 0.4 << 1.8 << none << QList<int>{4, 1800}
        << QList<int>{2, 1800, 250, 400};
    // The edit reaches the view and the profile without a record for the keyboard.
    QTest::newRow("rapid-trigger key at the global travel: nothing sent")
        << Action::Travel << 1.5 << -1 << 2.2 << true << 0.25 << 0.4 << 1.5 << none << QList<int>{}
        << QList<int>{2, 1500, 250, 400};
    // 5.0 mm is cut to the 4000 um limit, and the view, the profile and the record all carry the
    // cut value.
    QTest::newRow("travel beyond the keyboard's maximum")
        << Action::Travel << 1.5 << -1 << 1.5 << false << 0.25 << 0.4 << 5.0 << none
        << QList<int>{8, 0x10, 4, 4000} << QList<int>{1, 4000, 250, 400};
    // Rapid trigger on: the own-travel flag stays out of the mode.
    QTest::newRow("rapid trigger on, MPT key: 0x22")
        << Action::RapidOn << 1.5 << 1 << 1.5 << false << 0.25 << 0.4 << none << none
        << QList<int>{8, 0x22, 20, 250, 21, 400} << QList<int>{2, 1500, 250, 400};
    // The mode is 0x20 and not 0x30, while the 2200 um of own travel stay in the view and the
    // profile.
    QTest::newRow("rapid trigger on, key with own travel: 0x20")
        << Action::RapidOn << 1.5 << -1 << 2.2 << false << 0.25 << 0.4 << none << none
        << QList<int>{8, 0x20, 20, 250, 21, 400} << QList<int>{2, 2200, 250, 400};
    // The 100 um minimum applies to travel, not to these distances: 50 passes unchanged, and 0 is
    // raised to 1.
    QTest::newRow("rapid trigger on, distances below the minimum travel and 0")
        << Action::RapidOn << 1.5 << -1 << 1.5 << false << 0.05 << 0.0 << none << none
        << QList<int>{8, 0x20, 20, 50, 21, 1} << QList<int>{2, 1500, 50, 1};
    // Rapid trigger off: own travel decided in micrometres.
    QTest::newRow("rapid trigger off, MT key with own travel: 0x13")
        << Action::RapidOff << 1.5 << 2 << 2.2 << true << 0.25 << 0.4 << none << none
        << QList<int>{8, 0x13, 4, 2200} << QList<int>{1, 2200, 250, 400};
    // double(1.2f) is about 1.20000005, unequal to 1.2 as a double. Both are 1200 um, so the key
    // counts as following the global travel and gets mode 0.
    QTest::newRow("rapid trigger off, single-precision copy of the global travel")
        << Action::RapidOff << 1.2 << -1 << double(1.2f) << true << 0.25 << 0.4 << none << none
        << QList<int>{8, 0, 4, 1200} << QList<int>{0, 1200, 250, 400};
    // New distances.
    QTest::newRow("distances, DKS key: 0x21")
        << Action::Distances << 1.5 << 0 << 1.5 << false << 0.25 << 0.4 << 0.15 << 0.35
        << QList<int>{8, 0x21, 20, 150, 21, 350} << QList<int>{2, 1500, 150, 350};
    // Setting distances also turns rapid trigger on for a key that had it off, hence mode 0x20.
    // The two values are held between 1 and 4000 um.
    QTest::newRow("distances of 0 and beyond the maximum travel")
        << Action::Distances << 1.5 << -1 << 1.5 << false << 0.25 << 0.4 << 0.0 << 9.0
        << QList<int>{8, 0x20, 20, 1, 21, 4000} << QList<int>{2, 1500, 1, 4000};
}

void TestKeyboardTravel::checkedKeyRecords()
{
    QFETCH(Action, action);
    QFETCH(double, global);
    QFETCH(int, bindType);
    QFETCH(double, travel);
    QFETCH(bool, rapid);
    QFETCH(double, press);
    QFETCH(double, release);
    QFETCH(double, arg1);
    QFETCH(double, arg2);
    QFETCH(QList<int>, writes);
    QFETCH(QList<int>, entry);
    ViewFixture f;
    // The global travel and the limits are set before the key is prepared and edited, because own
    // travel is judged against the one and values are cut to the other.
    setGlobalTouchDis(global);
    QVERIFY(applyTouchDisPrecision(10, 100, 4000));
    auto view = f.shownView();
    KeyboardBtn *key = view->keyButton(kA);
    prepare(key, bindType, travel, rapid, press, release);
    // The signals act on checked keys, so no record or profile entry for S may appear, and it must
    // still be in rapid trigger at the end, even when the edit turns rapid trigger off.
    prepare(view->keyButton(kS), -1, 2.2, true, 0.25, 0.4); // not checked
    view->setKeyOptional(true);
    key->setKeyChecked(true);

    switch (action) {
    case Action::Travel: emit f.hub.sigModifyChoosedKeyTouch(arg1); break;
    case Action::RapidOn: emit f.hub.sigOpenQuickTouchMode(); break;
    case Action::RapidOff: emit f.hub.sigCloseQuickTouchMode(); break;
    case Action::Distances: emit f.hub.sigUpdateChooseKeyQuickTouchDis(arg1, arg2); break;
    }

    QList<KeyParamCmd> params;
    // writes is read in pairs, so {8, 0x10, 4, 1230} becomes two commands for A, in that order; an
    // empty list expects no records.
    for (int i = 0; i < writes.size(); i += 2)
        params << KeyParamCmd{kA, writes[i], writes[i + 1]};
    QCOMPARE(sentKeyEntries(f.device), expectedKeyEntries(params));
    QCOMPARE(storedTouch(f.profiles),
             (QJsonObject{{QStringLiteral("51"), touchJson(entry[0], entry[1], entry[2], entry[3])}}));
    // The key shows what was sent and stored.
    const KeyInfo shown = key->getKeyInfo();
    QCOMPARE(mmToUm(shown.keyTouchDis), entry[1]);
    QCOMPARE(mmToUm(shown.quickTouchPressDis), entry[2]);
    QCOMPARE(mmToUm(shown.quickTouchUpDis), entry[3]);
    QCOMPARE(shown.isQuickTouch, entry[0] == 2);
    // Mode 2 is stored with and without a travel of the key's own, so the flag is checked for
    // modes 0 and 1 alone.
    if (entry[0] != 2)
        QCOMPARE(shown.isTouchDisSet, entry[0] == 1);
    QVERIFY(view->keyButton(kS)->isQuickTouch());
}

void TestKeyboardTravel::editEndsOnTheKeyboardsAnswer_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("outcome");
    // Three edits by three outcomes give nine rows. The outcome travels as an int and is cast back
    // when the commits are answered.
    const struct {
        const char *name;
        Action action;
    } actions[] = {{"travel", Action::Travel}, {"rapid trigger on", Action::RapidOn},
                   {"distances", Action::Distances}};
    for (const auto &a : actions) {
        QTest::addRow("%s, taken", a.name) << a.action << int(KB2ChangeResult::Acknowledged);
        QTest::addRow("%s, refused", a.name) << a.action << int(KB2ChangeResult::Refused);
        QTest::addRow("%s, unanswered", a.name) << a.action << int(KB2ChangeResult::NoReply);
    }
}

// The key keeps what was asked only when the keyboard takes it; else it
// shows its travel and rapid trigger from before, so does the profile, and
// the user is told once.
void TestKeyboardTravel::editEndsOnTheKeyboardsAnswer()
{
    QFETCH(Action, action);
    QFETCH(int, outcome);
    ViewFixture f;
    setGlobalTouchDis(1.5);
    QVERIFY(applyTouchDisPrecision(10, 100, 4000));
    auto view = f.shownView();
    KeyboardBtn *key = view->keyButton(kA);
    // The starting state equals what a failed edit must restore: the global travel, rapid trigger
    // off, distances of 250 and 400 um.
    prepare(key, -1, 1.5, false, 0.25, 0.4);
    view->setKeyOptional(true);
    key->setKeyChecked(true);
    QSignalSpy toast(&f.hub, &SignalObject::sigShowToastTip);

    switch (action) {
    case Action::Travel: emit f.hub.sigModifyChoosedKeyTouch(1.8); break;
    case Action::RapidOn: emit f.hub.sigOpenQuickTouchMode(); break;
    case Action::Distances: emit f.hub.sigUpdateChooseKeyQuickTouchDis(0.15, 0.35); break;
    default: break;
    }
    // Taken between the edit and the answer: view and profile already hold the new values here,
    // and an accepted edit must leave them so.
    const KeyInfo edited = key->getKeyInfo();
    const QJsonObject storedEdited = storedTouch(f.profiles);
    QVERIFY(!sentKeyEntries(f.device).isEmpty());

    f.device.answerCommits(KB2ChangeResult::Outcome(outcome));
    const KeyInfo shown = key->getKeyInfo();
    if (outcome == KB2ChangeResult::Acknowledged) {
        QCoreApplication::processEvents();
        QCOMPARE(toast.size(), 0);
        QCOMPARE(shown.keyTouchDis, edited.keyTouchDis);
        QCOMPARE(shown.isQuickTouch, edited.isQuickTouch);
        QCOMPARE(storedTouch(f.profiles), storedEdited);
        return;
    }
    // After a refusal or no reply the toast may come through the event loop, so the key is read
    // again once it has arrived.
    QTRY_COMPARE_WITH_TIMEOUT(toast.size(), 1, kWaitMs);
    const KeyInfo restored = key->getKeyInfo();
    QCOMPARE(mmToUm(restored.keyTouchDis), 1500);
    QVERIFY(!restored.isTouchDisSet);
    QVERIFY(!restored.isQuickTouch);
    QCOMPARE(mmToUm(restored.quickTouchPressDis), 250);
    QCOMPARE(mmToUm(restored.quickTouchUpDis), 400);
    // The entry is put back with the old values and mode 0 rather than removed.
    QCOMPARE(storedTouch(f.profiles), (QJsonObject{{QStringLiteral("51"), touchJson(0, 1500, 250, 400)}}));
    QCoreApplication::processEvents();
    QCOMPARE(toast.size(), 1);
}

// acting lists the layers whose view must respond. The four edits belong to layer 0 although layer
// 2 is current, committing the rapid set follows the current layer, and the remaining four
// handlers reach all the views.
void TestKeyboardTravel::guards_data()
{
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<QList<int>>("acting");
    const QList<int> every{0, 1, 2, 3};
    QTest::newRow("travel: layer 0") << Handler::Travel << QList<int>{0};
    QTest::newRow("rapid trigger on: layer 0") << Handler::RapidOn << QList<int>{0};
    QTest::newRow("rapid trigger off: layer 0") << Handler::RapidOff << QList<int>{0};
    QTest::newRow("distances: layer 0") << Handler::Distances << QList<int>{0};
    QTest::newRow("rapid set committed: current layer") << Handler::RapidSetCommitted << QList<int>{2};
    QTest::newRow("global travel changed: every view") << Handler::GlobalTravelChanged << every;
    QTest::newRow("rapid-trigger popup opened: every view") << Handler::RapidPopupOpened << every;
    QTest::newRow("tint of keys with settings: every view") << Handler::SettingsTint << every;
    QTest::newRow("two-colour tint: every view") << Handler::TravelTint << every;
}

// Four views, each shown on its own so that each has a checked key; layer 2
// is the current layer.
void TestKeyboardTravel::guards()
{
    QFETCH(Handler, handler);
    QFETCH(QList<int>, acting);
    ViewFixture f;
    std::vector<std::unique_ptr<TestKeyboardWgt>> views;
    for (int layer = 0; layer < 4; ++layer) {
        views.push_back(f.shownView(layer));
        TestKeyboardWgt &view = *views.back();
        view.setKeyOptional(true);
        // Esc starts with rapid trigger on just for RapidOff, and F just for the popup, so the
        // change looked for is not already there. W has the travel of its own that both tints are
        // checked on.
        prepare(view.keyButton(kEsc), -1, 1.5, handler == Handler::RapidOff, 0.25, 0.4);
        prepare(view.keyButton(kF), -1, 1.5, handler == Handler::RapidPopupOpened, 0.25, 0.4);
        prepare(view.keyButton(kW), -1, 2.2, false, 0.25, 0.4);
        view.keyButton(kEsc)->setKeyChecked(true);
    }
    // Not 0, so a handler bound to layer 0 can be told from one bound to the current layer.
    g_currentLayer = 2;

    switch (handler) {
    case Handler::Travel: emit f.hub.sigModifyChoosedKeyTouch(2.0); break;
    case Handler::RapidOn: emit f.hub.sigOpenQuickTouchMode(); break;
    case Handler::RapidOff: emit f.hub.sigCloseQuickTouchMode(); break;
    case Handler::Distances: emit f.hub.sigUpdateChooseKeyQuickTouchDis(0.5, 0.6); break;
    case Handler::RapidSetCommitted: emit f.hub.sigSetChoosedKeyQuickTouck(); break;
    case Handler::GlobalTravelChanged:
        // The signal carries no value, so the new global travel must be in place before it.
        setGlobalTouchDis(1.8);
        emit f.hub.sigUpdateOherKeyTouch();
        break;
    case Handler::RapidPopupOpened: emit f.hub.sigSetQuickTouchKeyChoosed(); break;
    case Handler::SettingsTint: emit f.hub.sigShowQuickTouchKeyBorder(true); break;
    case Handler::TravelTint: emit f.hub.sigShowTouchDisKeyBorder(true); break;
    }

    for (int layer = 0; layer < 4; ++layer) {
        const KeyboardBtn &esc = *views[size_t(layer)]->keyButton(kEsc);
        const KeyInfo k = esc.getKeyInfo();
        // acted looks for a value the preparation did not leave: 2000 against 1500 um of travel,
        // or 500 against 250 um of press distance.
        bool acted = false;
        switch (handler) {
        case Handler::Travel: acted = mmToUm(k.keyTouchDis) == 2000; break;
        case Handler::RapidOn: acted = k.isQuickTouch; break;
        case Handler::RapidOff: acted = !k.isQuickTouch; break;
        case Handler::Distances: acted = mmToUm(k.quickTouchPressDis) == 500; break;
        case Handler::RapidSetCommitted: acted = k.isQuickTouch; break;
        case Handler::GlobalTravelChanged: acted = mmToUm(k.keyTouchDis) == 1800; break;
        case Handler::RapidPopupOpened: acted = views[size_t(layer)]->keyButton(kF)->isKeyChecked(); break;
        case Handler::SettingsTint:
            acted = views[size_t(layer)]->keyButton(kW)->bgColor() == QColor(32, 190, 225);
            break;
        case Handler::TravelTint:
            acted =
                views[size_t(layer)]->keyButton(kW)->bgColor() == QColor(139, 58, 58) && esc.isHighlighted();
            break;
        }
        // Compared both ways, so a view that acts outside the list fails just as one in the list
        // that stays still.
        QVERIFY2(acted == acting.contains(layer), qPrintable(QStringLiteral("layer %1").arg(layer)));
    }
}

// The labels list the keys with a travel of their own, checked or not, and are emitted after a
// travel edit while the view is visible.
void TestKeyboardTravel::labelsOfOwnTravel()
{
    ViewFixture f;
    auto view = f.shownView();
    view->setKeyOptional(true);
    view->keyButton(kQ)->setKeyTouchDis(2.2); // not checked
    QSignalSpy labels(&f.hub, &SignalObject::sigGetTouchDisSetKeyTexts);

    // Nothing checked: an empty hand-over, no entry, the labels all the same.
    emit f.hub.sigModifyChoosedKeyTouch(1.8);
    QVERIFY(f.device.commits.isEmpty());
    QVERIFY(!f.profiles.currentProfile().contains(QStringLiteral("KeyTouchDB")));
    QCOMPARE(labels.count(), 1);
    QCOMPARE(labels.last().first().toString(), QStringLiteral("Q"));

    view->keyButton(kW)->setKeyChecked(true);
    view->keyButton(kEsc)->setKeyChecked(true);
    emit f.hub.sigModifyChoosedKeyTouch(1.8);
    // W was checked before Esc, yet Esc leads, so the list does not follow the order of checking.
    QCOMPARE(labels.last().first().toString(), QStringLiteral("Esc,Q,W"));
    // Q, key 34, appears in the labels but not here, because the edit did not touch it.
    QCOMPARE(storedTouch(f.profiles).keys(), (QStringList{QStringLiteral("0"), QStringLiteral("35")}));

    view->hide();
    // A hidden view ignores the edit, so no third list is emitted.
    emit f.hub.sigModifyChoosedKeyTouch(1.7);
    QCOMPARE(labels.count(), 2);
}

// Committing makes the checked keys the whole rapid-trigger set: A is in it but unchecked, so it
// leaves; D is in it and checked, so it stays; S joins.
void TestKeyboardTravel::rapidSetCommitted()
{
    ViewFixture f;
    auto view = f.shownView();
    // The keyboard reported A and D in rapid trigger.
    for (int key : {kA, kD})
        f.device.addBoardKeyTouch(view->keyValueOf(key), KeyTouchEntry::RapidTrigger);
    prepare(view->keyButton(kA), -1, 1.5, true, 0.25, 0.4);
    prepare(view->keyButton(kD), -1, 1.5, true, 0.2, 0.2);
    prepare(view->keyButton(kS), BindMT, 2.2, false, 0.5, 0.6);
    view->setKeyOptional(true);
    view->keyButton(kS)->setKeyChecked(true);
    view->keyButton(kD)->setKeyChecked(true);

    emit f.hub.sigSetChoosedKeyQuickTouck();

    // S and D are the set now; S left its own travel for the global one.
    QVERIFY(!view->keyButton(kA)->isQuickTouch());
    QVERIFY(view->keyButton(kD)->isQuickTouch());
    const KeyInfo s = view->keyButton(kS)->getKeyInfo();
    QVERIFY(s.isQuickTouch && !s.isTouchDisSet);
    QCOMPARE(mmToUm(s.keyTouchDis), 1500);

    // The reference gets the same two reported keys, because the selection below names S and D
    // alone; what the keyboard reported is its one trace of A, which has to leave.
    RecordingModel reference;
    for (int key : {kA, kD})
        reference.addBoardKeyTouch(view->keyValueOf(key), KeyTouchEntry::RapidTrigger);
    KeyTouchEntry rapid;
    rapid.workMode = KeyTouchEntry::RapidTrigger;
    const MapKB2DockerDB selection{{kS, rapid}, {kD, rapid}};
    reference.setBoardQuickTouch(selection);
    QCOMPARE(sentKeyEntries(f.device), sentKeyEntries(reference));
    // Rules out that the two lists above agree by both being empty.
    QVERIFY(!f.device.commits.isEmpty());
    // A is stored as it now is, not left in rapid trigger.
    QCOMPARE(storedTouch(f.profiles), (QJsonObject{{QStringLiteral("51"), touchJson(0, 1500, 250, 400)},
                                                   {QStringLiteral("52"), touchJson(2, 1500, 500, 600)},
                                                   {QStringLiteral("53"), touchJson(2, 1500, 200, 200)}}));
}

// A key follows the global travel unless it has one of its own: Esc and A go to 1800 um, W keeps
// 2200. Following is a matter of the view, so no per-key record is sent and no entry stored.
void TestKeyboardTravel::globalTravelFollowed()
{
    ViewFixture f;
    auto view = f.shownView();
    prepare(view->keyButton(kA), -1, 1.5, true, 0.25, 0.4);
    prepare(view->keyButton(kW), -1, 2.2, false, 0.25, 0.4);
    setGlobalTouchDis(1.8);

    emit f.hub.sigUpdateOherKeyTouch();

    QCOMPARE(mmToUm(view->keyButton(kEsc)->getKeyInfo().keyTouchDis), 1800);
    // Rapid trigger stays on for a key that follows the global travel.
    const KeyInfo a = view->keyButton(kA)->getKeyInfo();
    QVERIFY(a.isQuickTouch && !a.isTouchDisSet);
    QCOMPARE(mmToUm(a.keyTouchDis), 1800);
    QCOMPARE(mmToUm(view->keyButton(kW)->getKeyInfo().keyTouchDis), 2200);
    QVERIFY(f.device.commits.isEmpty());
    QVERIFY(!f.profiles.currentProfile().contains(QStringLiteral("KeyTouchDB")));
}

// The signal alone makes the keys selectable and checks those in rapid trigger; the case does not
// call setKeyOptional itself.
void TestKeyboardTravel::rapidPopupChecksRapidKeys()
{
    ViewFixture f;
    auto view = f.shownView();
    view->keyButton(kA)->setQuickTouch(true);
    view->keyButton(kD)->setQuickTouch(true);
    QSignalSpy checks(&f.hub, &SignalObject::sigHasKeyCheck);

    emit f.hub.sigSetQuickTouchKeyChoosed();

    QVERIFY(view->keyButton(kEsc)->isKeyOptional());
    QList<int> checked;
    for (const KeyboardBtn *key : view->keyButtons()) {
        if (key->isKeyChecked())
            checked << key->firstType();
    }
    QCOMPARE(checked, (QList<int>{kA, kD}));
    QCOMPARE(checks.count(), 2);
    QCOMPARE(checks.first().first().toInt(), 1);
}

// Four keys cover the combinations: W own travel, A rapid trigger, D both, Esc neither. The first
// tint gives one colour to the three with settings; the second splits them, with rapid trigger
// winning for D.
void TestKeyboardTravel::tints()
{
    ViewFixture f;
    auto view = f.shownView();
    view->keyButton(kW)->setKeyTouchDis(2.2);
    view->keyButton(kA)->setQuickTouch(true);
    prepare(view->keyButton(kD), -1, 2.2, true, 0.3, 0.3);
    view->keyButton(kEsc)->setBgColor(Qt::red);
    const auto colourOf = [&](int type) { return view->keyButton(type)->bgColor(); };

    emit f.hub.sigShowQuickTouchKeyBorder(true);
    const QColor settings(32, 190, 225);
    QCOMPARE(colourOf(kW), settings);
    QCOMPARE(colourOf(kA), settings);
    QCOMPARE(colourOf(kD), settings);
    // Esc has no setting, so the red it had gives way to the plain face.
    QCOMPARE(colourOf(kEsc), kFace);
    emit f.hub.sigShowQuickTouchKeyBorder(false);
    for (const KeyboardBtn *key : view->keyButtons())
        QCOMPARE(key->bgColor(), kFace);

    emit f.hub.sigShowTouchDisKeyBorder(true);
    QCOMPARE(colourOf(kW), QColor(139, 58, 58));
    QCOMPARE(colourOf(kA), QColor(46, 139, 87));
    QCOMPARE(colourOf(kD), QColor(46, 139, 87)); // both: the second colour
    QCOMPARE(colourOf(kEsc), kFace);
    // In this tint Esc, without settings, is highlighted rather than coloured.
    QVERIFY(view->keyButton(kEsc)->isHighlighted());
    QVERIFY(!view->keyButton(kW)->isHighlighted());
    emit f.hub.sigShowTouchDisKeyBorder(false);
    QVERIFY(!view->keyButton(kEsc)->isHighlighted());
    QCOMPARE(colourOf(kW), kFace);
}

TANDRY_TEST_MAIN(TestKeyboardTravel)
#include "tst_keyboardtravel.moc"
