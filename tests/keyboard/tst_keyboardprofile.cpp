// A profile's sections on the keyboard view: what the four layer views show,
// the records that reach the data model and in which order, the progress
// popup's steps, macros read from their files (and the ones that cannot be),
// the bindings and remaps the keyboard had that the profile does not name,
// the page re-sync, and a read-back that must not rename a profile's macro.

#include "AdvancedKeySetPageWgt.h"
#include "KB2KeyTables.h"
#include "KeyReadBack.h"
#include "KeyboardTestKit.h"
#include "MacroFile.h"
#include "ProfileFile.h"
#include "ProfileProgress.h"
#include "ResetEachCase.h"
#include "SoftwareConfig.h"
#include "TestKeyIds.h"
#include "TestWaits.h"
#include "TravelUnits.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks what the keyboard receives and what the views show when a profile's sections arrive. A
// test builds a ProfileFixture, emits a section signal on its profiles object or selects a whole
// profile through apply(), and then reads the commits kept by the RecordingModel, the key state in
// the four views, the advanced-key page and this progress log. Expected records are either written
// out as entries or made by a second RecordingModel fed the same values. The checks follow
// directly after the emit, so they rely on the receiving slots running inside it. Records that
// wait for a macro to be taken need answerCommits() first.
struct ProgressLog : ProfileProgress {
    QStringList texts;
    QList<int> values;
    void setText(const QString &text) override { texts << text; }
    void setValue(int value) override { values << value; }
};

// The keyboard view's world for one test: four layer views of the test
// picture, the advanced-key page beside them, a data model that has been
// read out, a progress log, and a working directory with "Macro" and
// "LocalProfile".
struct ProfileFixture {
    // Declared first so that it is destroyed last: the destructor body has put the old working
    // directory back before the temporary folder is removed.
    QTemporaryDir dir;
    // Read by the member initialiser, before the constructor body changes the directory. Read any
    // later it would hold the temporary folder, and the destructor would have nothing to go back
    // to.
    QString oldDir = QDir::currentPath();
    ViewFixture f;
    // The views and the page are built on parts of f, so f has to stand above them: members are
    // built in declaration order and torn down in reverse.
    LayerViews views{f};
    AdvancedKeySetPageWgt page{nullptr, KeyboardAction::instance(), &f.profiles, &f.hub, &f.device};
    ProgressLog progress;

    ProfileFixture()
    {
        // Relative paths such as "LocalProfile/p.kb" in apply() resolve inside the temporary
        // folder from here on, so both subfolders have to be made after this line.
        QDir::setCurrent(dir.path());
        QDir().mkdir(QStringLiteral("Macro"));
        QDir().mkdir(QStringLiteral("LocalProfile"));
        // Every key on every layer, as a full read-out leaves the model.
        for (int layer = 0; layer < 4; ++layer) {
            // The same key value is passed as the key and as its assignment, so the model starts
            // with no remap on any layer. The first view supplies the keys for all four layers.
            for (const KeyboardBtn *key : views[0].keyButtons())
                f.device.addBoardKeyBase(views[0].keyValueOf(key->firstType()), layer,
                                         views[0].keyValueOf(key->firstType()));
        }
        f.profiles.setProgress(&progress);
        views.showLayer(0);
    }
    ~ProfileFixture() { QDir::setCurrent(oldDir); }

    // Imports the profile as a file of the folder and makes it current.
    void apply(const QJsonObject &profile)
    {
        QString error;
        QVERIFY(ProfileFile::write(QStringLiteral("LocalProfile/p.kb"), profile, error));
        int id = 0;
        // The import fills in the id that the selection below needs, so the file has to be written
        // and imported first.
        QVERIFY(f.profiles.ImportProfile(QStringLiteral("p.kb"), &id));
        // Empties the record after the import and before the selection, so that what a test finds
        // in commits comes from making the profile current and not from the setup.
        f.device.forgetCommits();
        f.profiles.SelectCurrentProfile(id);
    }

    // A binding as the advanced-key page shows it after a read-out.
    void bindShown(KeyInfo info, BindKeyType type) { emit f.hub.sigDeviceAdvanceBind(info, type); }

    // Recorded entries carry the device index and not the key id of the picture, so expected
    // entries have to go through this conversion: key id to key value, key value to index.
    int index(int keyId) const { return kb2_code_to_index(views[0].keyValueOf(keyId)); }
};

// Removes the padding entries from a record, keeping the order of the rest, so a record that is
// not full compares by its real content. For 20 remaps the second record comes out as 6 entries.
QList<Entry> nonFill(const QList<Entry> &entries)
{
    QList<Entry> out;
    for (const Entry &e : entries) {
        if (e != kFill)
            out << e;
    }
    return out;
}

// Joins the entries of the per-key records in commit order and skips records of other types. The
// borders between records are lost here, so a test that cares about them has to count commits as
// well.
QList<Entry> keyRecordEntries(const RecordingModel &model)
{
    QList<Entry> out;
    for (const QVariant &v : model.commits) {
        if (v.userType() == qMetaTypeId<STU_BoardFromKey>())
            out << nonFill(keyEntries(v));
    }
    return out;
}

// Per-key entries of one key, (parameter, value) in order.
QList<QPair<int, int>> writesOf(const RecordingModel &model, int index)
{
    QList<QPair<int, int>> out;
    for (const Entry &e : keyRecordEntries(model)) {
        // An entry is (index, parameter or layer, value). The index is the same for all matches,
        // so the result keeps the other two.
        if (std::get<0>(e) == index)
            out.append({std::get<1>(e), std::get<2>(e)});
    }
    return out;
}

// The remaps become members named by the key id as text. The order of the list does not survive in
// the JSON object, and a key id given twice keeps its last value.
QJsonObject layout(const QList<QPair<int, int>> &remaps)
{
    QJsonObject layer;
    for (const auto &r : remaps)
        layer.insert(QString::number(r.first), r.second);
    return layer;
}

// Builds one key's entry for the travel section. Distances are whole micrometres, while the global
// travel in these tests is given in millimetres: 1500 here equals a global 1.5.
QJsonObject touch(int mode, int travel, int press, int release)
{
    return {{QStringLiteral("work-mode"), mode},
            {QStringLiteral("keyTouchDis"), travel},
            {QStringLiteral("quickTouchPressDis"), press},
            {QStringLiteral("quickTouchUpDis"), release}};
}

// The binding refers to its macro by name alone; the steps come from the file. An empty name is
// the form expected for a macro that belongs to no file.
QJsonObject macroEntry(const QString &name)
{
    return {{QStringLiteral("bindItem"), QStringLiteral("MACRO")}, {QStringLiteral("macroName"), name}};
}

// Serves the bindings that need no more than a partner key: END, SOCD, RS, and TGL without a
// delay. The item text is passed on unchecked, which lets a test send one that is not known.
QJsonObject switchEntry(const QString &item, int partner)
{
    return {{QStringLiteral("bindItem"), item}, {QStringLiteral("switchType"), partner}};
}

// The bytes are written without text translation, so line ends and a byte order mark arrive in the
// file exactly as the test gives them. The "Macro" folder must exist, so a ProfileFixture has to
// be alive.
void writeMacro(const QString &name, const QByteArray &lines)
{
    QFile file(MacroFile::pathFor(MacroFile::folderPath(), name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines);
}

// Turns the steps into one line of text, so a failed comparison prints them readably. Key A
// pressed for 10 and B released for 1 give "A down 10;B up 1".
QString describe(const QList<MACRO_Key> &steps)
{
    QStringList parts;
    for (const MACRO_Key &s : steps)
        parts << QStringLiteral("%1 %2 %3").arg(s.keyName, s.keyDown ? "down" : "up").arg(s.delay);
    return parts.join(QLatin1Char(';'));
}

// Finds the message box by object name in the window the view belongs to. The result is null while
// no box exists, and the tests use that to check that nothing was refused.
QMessageBox *refusedBox(QWidget *view)
{
    return view->window()->findChild<QMessageBox *>(QStringLiteral("profileBindingsRefused"));
}

} // namespace

// Each test function builds its own ProfileFixture, so commits, bindings and files do not carry
// over from one data row to the next.
class TestKeyboardProfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initKeyNameMap(); }

    void layersSentInRecordsOf14_data();
    void layersSentInRecordsOf14();
    void travelFromProfile_data();
    void travelFromProfile();
    void bindingsSentAndShown();
    void macroFromFile();
    void badMacrosSkipped_data();
    void badMacrosSkipped();
    void keyboardBindingsNotInProfileDropped();
    void noAdvancedSection();
    void wholeProfileInOrder();
    void pageResync_data();
    void pageResync();
    void readBackKeepsProfileMacroName();
};

// The column "records" counts all commits, while "fullRecords" counts the progress reports, which
// come with records that hold 14 entries and not with shorter ones.
void TestKeyboardProfile::layersSentInRecordsOf14_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("named");         // keys remapped to Mute by the profile
    QTest::addColumn<QList<int>>("before"); // keys remapped (to F) before
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("fullRecords");
    // 20 entries split into 14 and 6, which makes two records; the second is not full, so a single
    // progress report is expected.
    QTest::newRow("20 remaps on layer 0: 14 + 6") << 0 << 20 << QList<int>{} << 2 << 1;
    QTest::newRow("exactly 14 on layer 1: one record") << 1 << 14 << QList<int>{} << 1 << 1;
    // The section is present but empty and no key was changed before, so there is nothing to set
    // and nothing to put back.
    QTest::newRow("empty layer 2: nothing sent") << 2 << 0 << QList<int>{} << 0 << 0;
    // Each view sends its own layer back: the section names no layer but 3.
    QTest::newRow("empty layer 3, two keys remapped before on every layer: sent back")
        << 3 << 0 << QList<int>{kQ, kZ} << 4 << 0;
}

void TestKeyboardProfile::layersSentInRecordsOf14()
{
    QFETCH(int, layer);
    QFETCH(int, named);
    QFETCH(QList<int>, before);
    QFETCH(int, records);
    QFETCH(int, fullRecords);
    ProfileFixture t;
    // Changes the four views before the section arrives. Two keys on four layers later give eight
    // entries in four records of two, because a record does not mix the layers of different views.
    for (int l = 0; l < 4; ++l) {
        for (int key : before)
            t.views[l].keyButton(key)->updateLayoutKeyType(kF);
    }
    // The first `named` keys in group order, by ascending key id.
    QList<int> ids;
    for (const KeyboardBtn *key : t.views[0].keyButtons())
        ids << key->firstType();
    // The sorted order matters twice: it is the order in which the entries are expected, and the
    // check at the end takes the first `named` ids as the remapped keys.
    std::sort(ids.begin(), ids.end());
    QList<QPair<int, int>> remaps;
    for (int i = 0; i < named; ++i)
        remaps.append({ids.at(i), kMute});
    remaps.append({999, kMute}); // no such key: skipped
    QJsonObject custom{{QStringLiteral("fn%1-layout").arg(layer), layout(remaps)}};

    emit t.f.profiles.sigUIProfileLayoutKey(custom.toVariantHash());

    QList<Entry> expected;
    // The signal carries a hash, which has no order of its own, so the ascending key order
    // expected here has to be made by the receiver.
    for (int i = 0; i < named; ++i)
        expected << Entry{t.index(ids.at(i)), layer, t.views[0].keyValueOf(kMute)};
    // Keys that were remapped and are not named go back to their own value, layer after layer. No
    // data row has both named and earlier remaps, so the order between the two groups is not
    // covered.
    for (int l = 0; l < 4; ++l) {
        for (int key : before)
            expected << Entry{t.index(key), l, t.views[0].keyValueOf(key)};
    }
    QCOMPARE(keyRecordEntries(t.f.device), expected);
    // Counts commits of any type, so an extra record of another kind would fail here even though
    // the comparison above skips it.
    QCOMPARE(t.f.device.commits.size(), records);
    QCOMPARE(t.progress.values, QVector<int>(fullRecords, 45).toList());
    for (int l = 0; l < 4; ++l) {
        for (const KeyboardBtn *key : t.views[l].keyButtons()) {
            // The ids were taken from the first view. The test needs the four views to show the
            // same keys: a key missing from the list would give -1 and count as remapped.
            const bool remapped = l == layer && ids.indexOf(key->firstType()) < named;
            QCOMPARE(key->keyType(), remapped ? kMute : key->firstType());
        }
    }
}

// "writes" holds parameter and value in turn. Parameter 8 is the key mode, 4 the travel, and 20
// and 21 the press and release distances of rapid trigger. In the mode, 0x10 marks a travel of the
// key's own and 0x20 rapid trigger.
void TestKeyboardProfile::travelFromProfile_data()
{
    QTest::addColumn<double>("global");
    QTest::addColumn<int>("bindType");
    QTest::addColumn<QJsonObject>("entry"); // empty: the key is not named
    QTest::addColumn<QList<int>>("writes"); // parameter, value
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("rapid");
    const QJsonObject none;
    // 1500 micrometres equal the global 1.5 mm, so the key does not count as having its own travel
    // and its mode stays 0, although the entry asks for work mode 1.
    QTest::newRow("own travel equal to the global one")
        << 1.5 << -1 << touch(1, 1500, 0, 0) << QList<int>{8, 0, 4, 1500} << false << false;
    // The 3000 of the entry is ignored in work mode 0. The global 1.2 mm has to arrive as exactly
    // 1200, with no rounding error from the conversion.
    QTest::newRow("work mode 0 takes the global travel, no noise")
        << 1.2 << -1 << touch(0, 3000, 0, 0) << QList<int>{8, 0, 4, 1200} << false << false;
    QTest::newRow("own travel") << 1.5 << -1 << touch(1, 2300, 0, 0) << QList<int>{8, 0x10, 4, 2300} << true
                                << false;
    // With rapid trigger the mode is 0x20 without 0x10, yet the key still reports a travel of its
    // own, since 1800 differs from the global 1500.
    QTest::newRow("rapid trigger 250/400") << 1.5 << -1 << touch(2, 1800, 250, 400)
                                           << QList<int>{8, 0x20, 4, 1800, 20, 250, 21, 400} << true << true;
    // Travel 9000 and release 9000 are both cut to 4000, while the press distance of 20 is still
    // within its range and passes unchanged.
    QTest::newRow("outside the ranges: travel and distances each within its own")
        << 1.5 << -1 << touch(2, 9000, 20, 9000) << QList<int>{8, 0x20, 4, 4000, 20, 20, 21, 4000} << true
        << true;
    // The mode joins two things: 0x10 for the key's own travel and 3 for the MT binding the key
    // already has. Writing the travel must not lose the binding.
    QTest::newRow("MT key with own travel: 0x13")
        << 1.5 << int(BindMT) << touch(1, 2000, 0, 0) << QList<int>{8, 0x13, 4, 2000} << true << false;
    QTest::newRow("key the section does not name: global travel")
        << 1.5 << -1 << none << QList<int>{8, 0, 4, 1500} << false << false;
}

void TestKeyboardProfile::travelFromProfile()
{
    QFETCH(double, global);
    QFETCH(int, bindType);
    QFETCH(QJsonObject, entry);
    QFETCH(QList<int>, writes);
    QFETCH(bool, own);
    QFETCH(bool, rapid);
    ProfileFixture t;
    // Has to be set before the section is sent, since it decides both the value for unnamed keys
    // and whether a named key's travel counts as its own.
    setGlobalTouchDis(global);
    KeyboardBtn *w = t.views[0].keyButton(kW);
    KeyInfo info = w->getKeyInfo();
    info.bindType = bindType;
    w->setKeyInfo(info);
    // A key with settings of its own before, not named by the profile.
    t.views[0].keyButton(kA)->setKeyTouchDis(3.0);
    t.views[0].keyButton(kA)->setQuickTouch(true);
    // 999 is no key of the picture and must produce no write. It also keeps the section from being
    // empty in the row where W is not named.
    QJsonObject section{{QStringLiteral("999"), touch(1, 2000, 0, 0)}};
    if (!entry.isEmpty())
        section.insert(QString::number(kW), entry);

    emit t.f.profiles.sigUIProfileLayoutDB(section.toVariantHash());

    QList<QPair<int, int>> expected;
    for (int i = 0; i < writes.size(); i += 2)
        expected.append({writes.at(i), writes.at(i + 1)});
    QCOMPARE(writesOf(t.f.device, t.index(kW)), expected);
    QCOMPARE(w->hasOwnTouchDis(), own);
    QCOMPARE(w->isQuickTouch(), rapid);
    const int globalUm = mmToUm(global);
    // A had 3.0 mm and rapid trigger before. Not being named resets it to mode 0 and the global
    // travel, for instance 1200 for a global 1.2, instead of leaving it as it was.
    QCOMPARE(writesOf(t.f.device, t.index(kA)), (QList<QPair<int, int>>{{8, 0}, {4, globalUm}}));
    QVERIFY(!t.views[0].keyButton(kA)->isQuickTouch());
    // Every key is written, once each: key mode first.
    QCOMPARE(keyRecordEntries(t.f.device).size() % 2, 0);
    int keyModes = 0;
    for (const Entry &e : keyRecordEntries(t.f.device))
        keyModes += std::get<1>(e) == 8;
    // One key-mode entry for each key of one view. If the views of the other layers wrote too, the
    // count would be four times as high.
    QCOMPARE(keyModes, t.views[0].keyButtons().size());
    // Layers 1-3 write nothing; the profile is not written.
    QVERIFY(t.f.profiles.currentProfile().isEmpty());
}

// Sends a section with each kind of binding and compares the commits byte for byte with those of a
// second model whose setters get the same values directly.
void TestKeyboardProfile::bindingsSentAndShown()
{
    ProfileFixture t;
    writeMacro(QStringLiteral("rec1"), QByteArray("Key,Key UP/DOWN,Delay(ms)\r\nA,DOWN,10\r\nA,UP,20\r\n"));
    // The three arrays belong together by position: slot 0 is key A with trigger "1100" at 0.5. A
    // slot without a key holds -1 and still needs its place, or the later slots would shift.
    const QJsonObject dks{{QStringLiteral("bindItem"), QStringLiteral("TDKS")},
                          {QStringLiteral("bindKey"), QJsonArray{kA, -1, kD, -1}},
                          {QStringLiteral("triggerValue"), QJsonArray{"1100", "0", "0011", "0"}},
                          {QStringLiteral("touchDis"), QJsonArray{0.5, 1.5, 2.5, 3.5}}};
    const QJsonObject mpt{{QStringLiteral("bindItem"), QStringLiteral("MPT")},
                          {QStringLiteral("bindKey"), QJsonArray{kZ, kX, kC}},
                          {QStringLiteral("triggerValue"), QJsonArray{500, 1500, 3000}}};
    const QJsonObject mt{{QStringLiteral("bindItem"), QStringLiteral("MT")},
                         {QStringLiteral("pressType"), kLCtrl},
                         {QStringLiteral("clickType"), kE},
                         {QStringLiteral("delay"), 300}};
    const QJsonObject tgl{{QStringLiteral("bindItem"), QStringLiteral("TGL")},
                          {QStringLiteral("switchType"), 30},
                          {QStringLiteral("delay"), 200}};
    // Nine entries, of which eight are valid. "Tdks" on F matches no known item, so it must give
    // no record, no row on the page and no message box, and F must stay unbound.
    const QJsonObject advanced{{QString::number(kW), dks},
                               {QString::number(kQ), mpt},
                               {QString::number(kE), mt},
                               {QString::number(kR), tgl},
                               {QString::number(kS), switchEntry(QStringLiteral("END"), kX)},
                               {QString::number(kA), switchEntry(QStringLiteral("SOCD"), kD)},
                               {QString::number(kZ), switchEntry(QStringLiteral("RS"), kC)},
                               {QString::number(kEsc), macroEntry(QStringLiteral("rec1"))},
                               {QString::number(kF), switchEntry(QStringLiteral("Tdks"), kX)}};

    emit t.f.profiles.sigUIProfileAdvancedKey(advanced.toVariantHash());

    // The records, in key order, as the model's setters make them.
    RecordingModel reference;
    DKSInfo d{kW, {0.5, 1.5, 2.5, 3.5}, {kA, -1, kD, -1}, {"1100", "0", "0011", "0"}};
    MACROInfo m;
    m.key = kEsc;
    m.macroName = QStringLiteral("rec1");
    m.macroKeys = MacroFile::readByName(QStringLiteral("rec1")).steps;
    // The comparison below goes by position, so these calls have to stay in the order Esc, Q, W,
    // E, R, A, S, Z.
    reference.setBoardMacro(m);
    reference.setBoardMPT({kQ, {kZ, kX, kC}, {500, 1500, 3000}});
    reference.setBoardDKS(d);
    reference.setBoardMT({kE, kLCtrl, kE, 300});
    reference.setBoardTGL({kR, 30, 200});
    reference.setBoardSOCD({kA, kD});
    reference.setBoardEND({kS, kX});
    reference.setBoardRS({kZ, kC});
    // Neither model gets an answer here, so anything that waits for the macro to be taken is
    // absent from both lists alike.
    QCOMPARE(t.f.device.commits.size(), reference.commits.size());
    for (int i = 0; i < reference.commits.size(); ++i) {
        // The types have to be equal before the bytes are compared: the next check reads the size
        // of the reference's type from both variants.
        QCOMPARE(t.f.device.commits.at(i).userType(), reference.commits.at(i).userType());
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(t.f.device.commits.at(i).constData()),
                            QMetaType::sizeOf(reference.commits.at(i).userType())),
                 QByteArray(reinterpret_cast<const char *>(reference.commits.at(i).constData()),
                            QMetaType::sizeOf(reference.commits.at(i).userType())));
    }
    QCOMPARE(t.progress.values, (QList<int>{90, 100}));
    QCOMPARE(t.progress.texts.last(), QStringLiteral("配置下发完成！"));
    // Every layer shows the bindings, the pair's partner included; the page
    // has one row each.
    const QMap<int, int> types{{kW, BindDKS}, {kQ, BindMPT},    {kE, BindMT},   {kR, BindTGL},
                               {kS, BindEND}, {kA, BindSOCD},   {kD, BindSOCD}, {kZ, BindRS},
                               {kC, BindRS},  {kEsc, BindMACRO}};
    // Keys that are not in the table are expected to be unbound, which covers F. D and C are in it
    // although the section names only A and Z, because a pair marks both of its keys.
    for (int layer = 0; layer < 4; ++layer) {
        for (const KeyboardBtn *key : t.views[layer].keyButtons())
            QCOMPARE(key->bindType(), types.value(key->firstType(), BindNone));
    }
    // Two-key bindings take a single row, so the eight valid entries make eight rows.
    QCOMPARE(t.page.rowCount(), 8);
    QVERIFY(!refusedBox(&t.views[0]));
    QVERIFY(t.f.profiles.currentProfile().isEmpty());
}

void TestKeyboardProfile::macroFromFile()
{
    ProfileFixture t;
    // The "," key quoted, a line with an empty field, 300 steps in all.
    QByteArray lines = "\xEF\xBB\xBFKey,Key UP/DOWN,Delay(ms)\r\n\",\",DOWN,5\r\nA,,DOWN,10\r\n";
    // With the two steps above this makes 300, more than the 250 that are expected back.
    for (int i = 0; i < 298; ++i)
        lines += "B,UP,1\r\n";
    writeMacro(QStringLiteral("long"), lines);
    emit t.f.profiles.sigUIProfileAdvancedKey(
        QJsonObject{{QString::number(kQ), macroEntry(QStringLiteral("long"))}}.toVariantHash());

    // Read back the way the keyboard got it: the model's own records for
    // the same steps.
    const QList<MACRO_Key> steps = MacroFile::readByName(QStringLiteral("long")).steps;
    QCOMPARE(steps.size(), 250);
    // The quoted comma is read as a key name, and the empty field in the second line is dropped
    // instead of shifting the direction and the delay. The byte order mark does not stop the
    // header from being recognised.
    QCOMPARE(describe(steps.mid(0, 3)), QStringLiteral(", down 5;A down 10;B up 1"));
    RecordingModel reference;
    MACROInfo m;
    m.key = kQ;
    m.macroName = QStringLiteral("long");
    m.macroKeys = steps;
    reference.setBoardMacro(m);
    QCOMPARE(t.f.device.commits.size(), reference.commits.size());
    // 17 records of 14 carry 238 actions, and the remaining 12 need one more.
    QCOMPARE(reference.committed<STU_BoardFromMACRO>().size(), 18); // 250 actions, 14 a record
    QCOMPARE(t.f.device.committed<STU_BoardFromMACRO>().last().count,
             reference.committed<STU_BoardFromMACRO>().last().count);
    QCOMPARE(t.views[1].keyButton(kQ)->bindType(), int(BindMACRO));
}

// "reason" is the exact text the message box shows for the key, so a change of wording in the
// reader or in the sender has to be made here too.
void TestKeyboardProfile::badMacrosSkipped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file"); // empty: none
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "gone" << QByteArray() << "宏“gone”：open file failure!";
    // The header is compared with regard to case, so a lower-case "key" makes the whole file
    // unreadable even though its step is well formed.
    QTest::newRow("header in lower case")
        << "bad" << QByteArray("key,Key UP/DOWN,Delay(ms)\r\nA,DOWN,1\r\n") << "宏“bad”：数据解析异常!";
    // The name is refused for its form before a file matters, hence a different reason from the
    // one for a missing file.
    QTest::newRow("a path, not a name")
        << "../LocalProfile/x" << QByteArray() << "宏名称“../LocalProfile/x”不是有效的文件名";
    QTest::newRow("no step") << "empty" << QByteArray("Key,Key UP/DOWN,Delay(ms)\r\n")
                             << "宏“empty”没有可下发的步骤";
}

void TestKeyboardProfile::badMacrosSkipped()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    ProfileFixture t;
    if (!file.isEmpty())
        writeMacro(name, file);
    writeMacro(QStringLiteral("good"), "Key,Key UP/DOWN,Delay(ms)\r\nA,DOWN,10\r\n");
    // Keys on either side of the bad one in key order.
    const QJsonObject advanced{{QString::number(kEsc), macroEntry(QStringLiteral("good"))},
                               {QString::number(kQ), macroEntry(name)},
                               {QString::number(kW), switchEntry(QStringLiteral("END"), kX)}};

    emit t.f.profiles.sigUIProfileAdvancedKey(advanced.toVariantHash());
    // What follows a macro goes out once the keyboard took its steps.
    t.f.device.answerCommits();

    // One macro and one END: the bad entry between them stops neither the key before it nor the
    // key after it.
    QCOMPARE(t.f.device.committed<STU_BoardFromMACRO>().size(), 1);
    QCOMPARE(t.f.device.committed<STU_BoardFromEND>().size(), 1);
    QCOMPARE(t.views[0].keyButton(kQ)->bindType(), int(BindNone));
    QCOMPARE(t.views[0].keyButton(kW)->bindType(), int(BindEND));
    QCOMPARE(t.page.rowCount(), 2);
    // A refused binding does not hold up the progress, which still runs to 100.
    QCOMPARE(t.progress.values, (QList<int>{90, 100}));
    QMessageBox *box = refusedBox(&t.views[0]);
    QVERIFY(box);
    // The box is on screen while the test goes on, so it must be shown without blocking; a box
    // that waited for its answer would keep the emit from returning.
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), QStringLiteral("error"));
    QCOMPARE(box->text(), QStringLiteral("以下高级键未下发，配置的其余部分已下发：\nQ：") + reason);
    box->button(QMessageBox::Ok)->click();
    // The box may disappear only after the click has been processed by the event loop, so its
    // removal is waited for and not checked at once.
    QTRY_VERIFY_WITH_TIMEOUT(!refusedBox(&t.views[0]), kWaitMs);
}

// Starts from bindings that are already on the keyboard and checks that those the profile leaves
// out or replaces are cleared before the new ones are sent.
void TestKeyboardProfile::keyboardBindingsNotInProfileDropped()
{
    ProfileFixture t;
    // Shown (as a read-out leaves them): END on S with a travel of its own,
    // SOCD A-D, MT on E; MACRO on each of Q, W, R, Z (the keyboard's four).
    KeyboardBtn *s = t.views[0].keyButton(kS);
    s->setKeyTouchDis(2.5);
    KeyInfo k = s->getKeyInfo();
    k.endInfo = {kS, kX};
    t.bindShown(k, BindEND);
    // The key info is fetched afresh for each key, so nothing from the binding set up before it is
    // carried along.
    k = t.views[0].keyButton(kA)->getKeyInfo();
    k.socdInfo = {kA, kD};
    t.bindShown(k, BindSOCD);
    k = t.views[0].keyButton(kE)->getKeyInfo();
    k.mtInfo = {kE, kLCtrl, kE, 200};
    t.bindShown(k, BindMT);
    for (int key : {kQ, kW, kR, kZ}) {
        k = t.views[0].keyButton(key)->getKeyInfo();
        k.macroInfo.key = key;
        k.macroInfo.macroName = QStringLiteral("Macro0");
        t.bindShown(k, BindMACRO);
    }
    // Confirms the starting point: the bindings have reached the other layers too, so finding them
    // gone at the end means something.
    QCOMPARE(t.views[2].keyButton(kS)->bindType(), int(BindEND));
    writeMacro(QStringLiteral("m"), "Key,Key UP/DOWN,Delay(ms)\r\nA,DOWN,10\r\n");
    // The profile keeps the SOCD pair, binds E to TGL instead of MT, and
    // puts its macros on four other keys.
    QJsonObject advanced{{QString::number(kA), switchEntry(QStringLiteral("SOCD"), kD)},
                         {QString::number(kE), switchEntry(QStringLiteral("TGL"), kX)}};
    // Four new macros while four others hold the numbers: they can get one only if the old macros
    // are released first.
    for (int key : {kEsc, kC, kX, kF})
        advanced.insert(QString::number(key), macroEntry(QStringLiteral("m")));
    // The keyboard's macro numbers as the read-out found them.
    {
        // Mode 6 marks a macro key, and the base is 256 times its number, so Q, W, R and Z hold 0,
        // 256, 512 and 768.
        QList<KeyParamCmd> numbers;
        int number = 0;
        for (int key : {kQ, kW, kR, kZ}) {
            numbers << KeyParamCmd{key, KB2ParamKeyMode, 6}
                    << KeyParamCmd{key, KB2ParamMacroBase, 256 * number++};
        }
        t.f.device.setBoardKeyParams(numbers);
        // Setting the numbers is itself recorded, and those records must not be mixed with what
        // the profile sends.
        t.f.device.forgetCommits();
    }

    emit t.f.profiles.sigUIProfileAdvancedKey(advanced.toVariantHash());
    t.f.device.answerCommits();

    // Cleared first: S (then its own-travel flag back), E, and the four
    // macro keys; nothing for the pair.
    const QList<Entry> sent = keyRecordEntries(t.f.device);
    QList<Entry> clears;
    for (const Entry &e : sent) {
        // Mode 6 is left out because the keys of the new macros are switched to it; what remains
        // are the clears and the flag put back on S.
        if (std::get<1>(e) == KB2ParamKeyMode && std::get<2>(e) != 6)
            clears << e;
    }
    // E is cleared although the profile names it, because its binding changes from MT to TGL. The
    // mode is one value for binding and travel flag, so clearing S also wipes its 0x10, which is
    // then written again.
    QCOMPARE(clears, (QList<Entry>{{t.index(kQ), 8, 0},
                                   {t.index(kW), 8, 0},
                                   {t.index(kE), 8, 0},
                                   {t.index(kR), 8, 0},
                                   {t.index(kS), 8, 0},
                                   {t.index(kZ), 8, 0},
                                   {t.index(kS), 8, 0x10}}));
    // The four new macros all found a number.
    QCOMPARE(t.f.device.committed<STU_BoardFromMACRO>().size(), 4);
    QCOMPARE(t.f.device.committed<STU_BoardFromTGL>().size(), 1);
    QVERIFY(!refusedBox(&t.views[0]));
    for (int layer = 0; layer < 4; ++layer) {
        QCOMPARE(t.views[layer].keyButton(kS)->bindType(), int(BindNone));
        QCOMPARE(t.views[layer].keyButton(kQ)->bindType(), int(BindNone));
        QCOMPARE(t.views[layer].keyButton(kE)->bindType(), int(BindTGL));
        QCOMPARE(t.views[layer].keyButton(kD)->bindType(), int(BindSOCD));
    }
}

// A profile without the advanced-key section still has to remove the bindings on the keyboard, and
// this goes through a signal of its own.
void TestKeyboardProfile::noAdvancedSection()
{
    ProfileFixture t;
    KeyInfo k = t.views[0].keyButton(kE)->getKeyInfo();
    k.mtInfo = {kE, kLCtrl, kE, 200};
    t.bindShown(k, BindMT);
    t.views[0].keyButton(kE)->setQuickTouch(true);

    emit t.f.profiles.sigUIProfileClearAdvancedKey();

    // The first write drops MT by setting the whole mode to 0. The second restores rapid trigger,
    // which belongs to the key and not to the binding.
    QCOMPARE(keyRecordEntries(t.f.device), (QList<Entry>{{t.index(kE), 8, 0}, {t.index(kE), 8, 0x20}}));
    for (int layer = 0; layer < 4; ++layer)
        QCOMPARE(t.views[layer].keyButton(kE)->bindType(), int(BindNone));
    QCOMPARE(t.page.rowCount(), 0);
    // Reported once, not by each of the four views.
    QCOMPARE(t.progress.values, (QList<int>{90, 100}));
}

void TestKeyboardProfile::wholeProfileInOrder()
{
    ProfileFixture t;
    writeMacro(QStringLiteral("m"), "Key,Key UP/DOWN,Delay(ms)\r\nA,DOWN,10\r\n");
    // Names each key, with A alone changed to Mute. Keys mapped to themselves are sent as well,
    // which is why 46 entries are expected and not one.
    QJsonObject fn0;
    for (const KeyboardBtn *key : t.views[0].keyButtons())
        fn0.insert(QString::number(key->firstType()), key->firstType() == kA ? kMute : key->firstType());
    const QJsonObject profile{
        {QStringLiteral("KeyPerformance"),
         QJsonObject{{QStringLiteral("global-key-touch"), 1500}, {QStringLiteral("deadSpacePress"), 100}}},
        {QStringLiteral("KeyCustom"), QJsonObject{{QStringLiteral("fn0-layout"), fn0}}},
        {QStringLiteral("KeyTouchDB"), QJsonObject{{QString::number(kW), touch(1, 2000, 300, 300)}}},
        {QStringLiteral("AdvancedKey"), QJsonObject{{QString::number(kQ), macroEntry(QStringLiteral("m"))}}}};
    // Has to be attached before the profile is applied, since the signal is sent during the
    // selection.
    QSignalSpy page(&t.f.hub, &SignalObject::sigKeyConfigPage);

    t.apply(profile);

    // 46 keys: three full records of remaps and one of four.
    QCOMPARE(t.progress.values, (QList<int>{15, 30, 45, 45, 45, 60, 80, 90, 100}));
    // Layers, then travel, then the macro; its key once the keyboard took
    // its steps.
    t.f.device.answerCommits();
    // Keeps one number for each run of records of the same kind: 1 remaps, 2 key parameters, 3
    // macro steps, 0 anything else. The order of the stages can then be compared whatever the
    // number of records.
    QList<int> kinds;
    for (const QVariant &v : t.f.device.commits) {
        int kind = v.userType() == qMetaTypeId<STU_BoardFromMACRO>() ? 3 : 0;
        if (v.userType() == qMetaTypeId<STU_BoardFromKey>()) {
            // The second field of an entry is the layer, 0 to 3, in a remap and a parameter from 4
            // upwards otherwise, so the first entry tells the two kinds of record apart.
            const int param = std::get<1>(keyEntries(v).first());
            kind = param < 4 ? 1 : 2;
        }
        if (kinds.isEmpty() || kinds.last() != kind)
            kinds << kind;
    }
    // The last 2 is the write for Q that waited for the macro steps to be taken. A record of any
    // other type would add a 0 and fail.
    QCOMPARE(kinds, (QList<int>{1, 2, 3, 2}));
    QCOMPARE(t.views[0].keyButton(kA)->keyType(), kMute);
    // 2000 differs from the global 1500 set by the same profile, so the travel counts as the key's
    // own.
    QVERIFY(t.views[0].keyButton(kW)->hasOwnTouchDis());
    QCOMPARE(t.views[3].keyButton(kQ)->bindType(), int(BindMACRO));
    QCOMPARE(page.count(), 1);
}

// The expected signals are listed in the order they are sent. Stopping the test and the
// calibration is expected on the lighting page and not on the performance page, and the border
// needs both the performance page and its sub-page 0.
void TestKeyboardProfile::pageResync_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("subPage");
    QTest::addColumn<bool>("calibrating");
    QTest::addColumn<int>("lightingMode");
    QTest::addColumn<QStringList>("signalsSent");
    QTest::addColumn<bool>("perKey");
    // Lighting mode 15 is the one that turns per-key colours on; the next row uses 14 and expects
    // them off.
    QTest::newRow("lighting, per-key colours")
        << 0 << 0 << false << 15 << QStringList{"resetText", "optional 0", "border 0", "krgb 1", "page 0"}
        << true;
    QTest::newRow("lighting, an effect, calibration running")
        << 0 << 0 << true << 14
        << QStringList{"stopTest", "stopAdjusting", "resetText", "optional 0", "border 0", "krgb 0", "page 0"}
        << false;
    QTest::newRow("performance, travel sub-page, calibrating")
        << 1 << 0 << true << 20 << QStringList{"resetText", "optional 1", "border 1", "page 1"} << false;
    QTest::newRow("performance, calibration sub-page")
        << 1 << 2 << false << 0 << QStringList{"resetText", "optional 1", "border 0", "page 1"} << false;
    QTest::newRow("custom keys") << 2 << 0 << false << 20 << QStringList{"optional 0", "border 0", "page 2"}
                                 << false;
    QTest::newRow("advanced keys") << 3 << 0 << false << 0
                                   << QStringList{"resetText", "optional 0", "border 0", "page 3"} << false;
}

void TestKeyboardProfile::pageResync()
{
    QFETCH(int, page);
    QFETCH(int, subPage);
    QFETCH(bool, calibrating);
    QFETCH(int, lightingMode);
    QFETCH(QStringList, signalsSent);
    QFETCH(bool, perKey);
    ProfileFixture t;
    setKeyConfigPage(page);
    setPerformancePage(subPage);
    setAdjustingState(calibrating);
    setLightingMode(lightingMode);
    // Already holds the value the signal will carry, so the log shows that the signal is sent even
    // when nothing changes.
    SoftwareConfig::instance()->setKeyOptional(page == 1);
    // Starts at the opposite of the expected result, so the last check passes only if the re-sync
    // really sets it.
    setKRGBMode(!perKey);
    QStringList log;
    SignalObject &hub = t.f.hub;
    // Declared after the log and therefore destroyed before it, which cuts the connections while
    // the list they write to still exists. The connections are made after the state is set, so
    // signals from the setters are not logged.
    QObject context;
    connect(&hub, &SignalObject::sigStopKeyTest, &context, [&] { log << "stopTest"; });
    connect(&hub, &SignalObject::sigStopAdjusting, &context, [&] { log << "stopAdjusting"; });
    connect(&hub, &SignalObject::sigResetKeyText, &context, [&] { log << "resetText"; });
    connect(&hub, &SignalObject::sigKeyOptional, &context,
            [&](bool on) { log << QStringLiteral("optional %1").arg(on); });
    connect(&hub, &SignalObject::sigShowQuickTouchKeyBorder, &context,
            [&](bool on) { log << QStringLiteral("border %1").arg(on); });
    connect(&hub, &SignalObject::sigShowKRGBColor, &context,
            [&](bool on) { log << QStringLiteral("krgb %1").arg(on); });
    connect(&hub, &SignalObject::sigKeyConfigPage, &context,
            [&](int p) { log << QStringLiteral("page %1").arg(p); });

    emit t.f.profiles.sigUIProfileKeyColorClear();

    QCOMPARE(log, signalsSent);
    QCOMPARE(getKRGBMode(), perKey);
}

void TestKeyboardProfile::readBackKeepsProfileMacroName()
{
    ProfileFixture t;
    writeMacro(QStringLiteral("rec1"), "Key,Key UP/DOWN,Delay(ms)\r\nA,DOWN,10\r\n");
    t.apply({{QStringLiteral("AdvancedKey"),
              QJsonObject{{QString::number(kQ), macroEntry(QStringLiteral("rec1"))},
                          {QString::number(kW), switchEntry(QStringLiteral("END"), kX)}}}});
    // Makes sure both bindings of the profile are in place before the read-back changes them.
    QCOMPARE(t.page.rowCount(), 2);
    // A later read-back (a layer sweep, say): the model names the macros by
    // their place. W's binding became a macro meanwhile, E's is new.
    MapKB2DockerMACRO read;
    // The size is taken before the insert, so Q, W and E become "Macro0", "Macro1" and "Macro2".
    for (int key : {kQ, kW, kE}) {
        MACROInfo m;
        m.key = key;
        m.macroName = QStringLiteral("Macro%1").arg(read.size());
        read.insert(key, m);
    }

    t.views.state.readBack().onKB2AdvancedKey(QVariant::fromValue(read));

    const QJsonObject advanced =
        t.f.profiles.currentProfile().value(QStringLiteral("AdvancedKey")).toObject();
    // Q was a macro in the profile, so its file name wins over the "Macro0" from the keyboard.
    // Storing the latter would point the profile at a file that was not written.
    QCOMPARE(advanced.value(QString::number(kQ)).toObject(), macroEntry(QStringLiteral("rec1")));
    // Macros no profile names are the keyboard's own: no file is named.
    QCOMPARE(advanced.value(QString::number(kW)).toObject(), macroEntry(QString()));
    QCOMPARE(advanced.value(QString::number(kE)).toObject(), macroEntry(QString()));
    // The name has to survive in the views as well, here checked on a layer other than the one
    // shown.
    QCOMPARE(t.views[2].keyButton(kQ)->getKeyInfo().macroInfo.macroName, QStringLiteral("rec1"));
}

TANDRY_TEST_MAIN(TestKeyboardProfile)
#include "tst_keyboardprofile.moc"
