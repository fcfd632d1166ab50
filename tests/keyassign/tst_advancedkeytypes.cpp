// The advanced-key types as one table over three layers: every type core
// knows has its record's code (app) and its set window and row (keyassign),
// and each row handles its own type's record and only that.

#include "AdvanceKeySetWindow.h"
#include "AdvancedKeyEntry.h"
#include "AdvancedKeyTypeUi.h"
#include "AdvancedKeyTypes.h"
#include "BindingRecords.h"
#include "KB2KeyTables.h"
#include "KeyType.h"
#include "KeyboardAction.h"
#include "RecordingModel.h"
#include "ResetEachCase.h"

#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

// Checks that three tables keyed by binding type agree with one another: the core table, the
// record code, and the set windows with their rows. One key filled with a record of every type
// feeds the record, send and window tests, which walk the core table and pick out one record at a
// time by naming its type. Records are compared through their profile entries, and sends are
// judged by what a recording data model collected. The slots share no fixture data, so their order
// does not matter.
constexpr int kQ = 34;
constexpr int kW = 35;
constexpr int kE = 36;

// A key with a record of every type, none of them at its default.
KeyInfo boundEverywhere()
{
    // Only the records are filled in, and no binding type is chosen here, so callers either pass
    // the type to recordOf or set bindType on a copy.
    KeyInfo k(kQ);
    k.dksInfo = {kQ, {0.5, 1.0, 2.5, 3.0}, {kW, -1, kE, -1}, {"1100", "0", "0011", "0"}};
    k.mptInfo = {kQ, {kW, kE, -1}, {500, 1500, 3000}};
    k.mtInfo = {kQ, kW, kE, 300};
    k.tglInfo = {kQ, kW, 200};
    k.endInfo = {kQ, kE};
    k.socdInfo = {kQ, kW};
    k.rsInfo = {kQ, kE};
    k.macroInfo.key = kQ;
    k.macroInfo.macroName = QStringLiteral("rec1");
    k.macroInfo.macroKeys = {{true, QStringLiteral("A"), 10}, {false, QStringLiteral("A"), 10}};
    return k;
}

// A record as its profile entry: records have no equality of their own.
QJsonObject entryOf(const QVariant &record)
{
    // The key comes back beside the entry, so it is inserted as a field to make a comparison of
    // two entries cover the key too. The result of fromRecord is not checked here; the record test
    // checks it separately.
    int key = -1;
    QJsonObject entry;
    AdvancedKeyEntry::fromRecord(record, key, entry);
    entry.insert(QStringLiteral("key"), key);
    return entry;
}

} // namespace

class tst_AdvancedKeyTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initKeyNameMap(); }

    void lookups();
    void everyTypeHasItsRecordAndProfileEntry();
    void everyTypeGoesToItsOwnSetter();
    void everyTypeHasItsWindowAndRow();
    void pairsNameTheirPartner();
};

void tst_AdvancedKeyTypes::lookups()
{
    // A repeated mode would collapse in the set, so the size comparison after the loop shows that
    // the modes are distinct.
    QSet<int> modes;
    for (const AdvancedKeyType &t : AdvancedKeyTypes::all()) {
        // Addresses are compared, not contents: a lookup has to return the very element that all()
        // holds, not a copy.
        QCOMPARE(AdvancedKeyTypes::of(t.type), &t);
        QCOMPARE(AdvancedKeyTypes::ofProfileItem(QLatin1String(t.profileItem)), &t);
        QCOMPARE(AdvancedKeyTypes::ofRecord(t.recordType()), &t);
        // The extra bits must not disturb the lookup: the macro's mode 6 arrives as 0x36 and still
        // has to find the macro.
        QCOMPARE(AdvancedKeyTypes::ofKeyMode(0x30 | t.keyMode()), &t); // own-travel and rapid-trigger bits
        modes << t.keyMode();
    }
    QCOMPARE(modes.size(), AdvancedKeyTypes::all().size());
    QCOMPARE(AdvancedKeyTypes::all().size(), 8);
    QCOMPARE(AdvancedKeyTypes::of(BindNone), nullptr);
    // Types and key modes are numbered separately: 6 is no type in the table, yet it is the
    // macro's key mode, as the last check here shows.
    QCOMPARE(AdvancedKeyTypes::of(6), nullptr);
    QCOMPARE(AdvancedKeyTypes::ofKeyMode(0), nullptr);
    QCOMPARE(AdvancedKeyTypes::ofKeyMode(7), nullptr);
    // Profile names match exactly, including case: TDKS is found, Tdks and DKS are not.
    QCOMPARE(AdvancedKeyTypes::ofProfileItem(QStringLiteral("Tdks")), nullptr);
    QCOMPARE(AdvancedKeyTypes::ofProfileItem(QStringLiteral("DKS")), nullptr);
    QCOMPARE(AdvancedKeyTypes::ofRecord(qMetaTypeId<MACRO_Key>()), nullptr);
    QCOMPARE(QLatin1String(AdvancedKeyTypes::of(BindDKS)->profileItem), QLatin1String("TDKS"));
    QCOMPARE(QLatin1String(AdvancedKeyTypes::of(BindMACRO)->keyBadge), QLatin1String("MR"));
    QCOMPARE(AdvancedKeyTypes::of(BindMACRO)->keyMode(), 6);
}

// A record taken from a key goes back into another key unchanged, and its
// profile entry reads back into the same record.
void tst_AdvancedKeyTypes::everyTypeHasItsRecordAndProfileEntry()
{
    const KeyInfo bound = boundEverywhere();
    for (const AdvancedKeyType &t : AdvancedKeyTypes::all()) {
        const QByteArray name(t.name);
        const QVariant record = BindingRecords::recordOf(bound, t.type);
        QVERIFY2(record.userType() == t.recordType(), name);
        QCOMPARE(BindingRecords::keyOf(record), kQ);

        // The target is W while the record names Q. The compared entries include the key, so this
        // also shows that setRecord leaves the record's own key at 34.
        KeyInfo other(kW);
        QVERIFY(BindingRecords::setRecord(other, record));
        QCOMPARE(other.bindType, int(t.type));
        QCOMPARE(entryOf(BindingRecords::recordOf(other)), entryOf(record));
        KeyInfo copy(kE);
        BindingRecords::takeBinding(copy, other);
        QCOMPARE(entryOf(BindingRecords::recordOf(copy)), entryOf(record));
        // takeBinding moves the binding but not the identity: the copy still stands for E, 36,
        // although its record names Q.
        QCOMPARE(copy.firstType, kE);
        BindingRecords::clearBinding(other);
        QCOMPARE(other.bindType, int(BindNone));
        // Resetting bindType alone would not pass. Naming the type reads the record even on an
        // unbound key, and it must equal that of a fresh W key.
        QCOMPARE(entryOf(BindingRecords::recordOf(other, t.type)),
                 entryOf(BindingRecords::recordOf(KeyInfo(kW), t.type)));

        int key = -1;
        QJsonObject entry;
        QVERIFY2(AdvancedKeyEntry::fromRecord(record, key, entry), name);
        QCOMPARE(key, kQ);
        QCOMPARE(entry.value(QStringLiteral("bindItem")).toString(), QLatin1String(t.profileItem));
        QVariant read;
        QVERIFY2(AdvancedKeyEntry::toRecord(entry.toVariantMap(), kQ, read), name);
        QCOMPARE(entryOf(read), entryOf(record));
    }
    KeyInfo none;
    // A variant holding no binding record is refused, and the key stays unbound.
    QVERIFY(!BindingRecords::setRecord(none, QVariant(42)));
    QCOMPARE(none.bindType, int(BindNone));
}

// The device data model's record each type's binding becomes.
void tst_AdvancedKeyTypes::everyTypeGoesToItsOwnSetter()
{
    const QMap<int, int> sentAs{
        {BindDKS, qMetaTypeId<STU_BoardFromTDKS>()}, {BindMPT, qMetaTypeId<STU_BoardFromDDKS>()},
        {BindMT, qMetaTypeId<STU_BoardFromMT>()},    {BindTGL, qMetaTypeId<STU_BoardFromTGL>()},
        {BindEND, qMetaTypeId<STU_BoardFromEND>()},  {BindSOCD, qMetaTypeId<STU_BoardFromSOCD>()},
        {BindRS, qMetaTypeId<STU_BoardFromRS>()},    {BindMACRO, qMetaTypeId<STU_BoardFromMACRO>()}};
    const KeyInfo bound = boundEverywhere();
    for (const AdvancedKeyType &t : AdvancedKeyTypes::all()) {
        // A new model each round keeps the previous type's commits out of the set below.
        RecordingModel device;
        // The three keys used by the records get their base entries before anything is sent.
        for (int key : {kQ, kW, kE})
            device.addBoardKeyBase(kb2DefaultKeyValueMap().value(key), 0, kb2DefaultKeyValueMap().value(key));
        QVERIFY(BindingRecords::send(device, BindingRecords::recordOf(bound, t.type)));
        // A set ignores how many commits were made, so this checks which kinds of record were
        // sent, not their number.
        QSet<int> types;
        for (const QVariant &record : device.commits)
            types << record.userType();
        // A macro's number goes with it as a per-key parameter.
        types.remove(qMetaTypeId<STU_BoardFromKey>());
        QCOMPARE(types, QSet<int>{sentAs.value(t.type)});
    }
    RecordingModel device;
    QVERIFY(!BindingRecords::send(device, QVariant(QStringLiteral("MT"))));
}

// Each type's window is of its own class: it reads back a record of its
// type, and no other type's row takes it.
void tst_AdvancedKeyTypes::everyTypeHasItsWindowAndRow()
{
    const KeyInfo bound = boundEverywhere();
    for (const AdvancedKeyType &t : AdvancedKeyTypes::all()) {
        const AdvancedKeyTypeUi *ui = AdvancedKeyTypeUis::of(t.type);
        QVERIFY2(ui, t.name);
        const std::unique_ptr<AdvanceKeySetWindow> window(
            ui->createWindow(nullptr, KeyboardAction::instance()));
        // The key carries no binding, yet the window must still read back a record of its own
        // type.
        window->setKeyInfo(KeyInfo(kQ));
        QCOMPARE(ui->readWindow(window.get()).userType(), t.recordType());
        // Another type's row must answer with an invalid variant when handed this window, rather
        // than treat it as its own class.
        for (const AdvancedKeyTypeUi &other : AdvancedKeyTypeUis::all()) {
            if (other.type != t.type)
                QVERIFY2(!other.readWindow(window.get()).isValid(), t.name);
        }
        QVERIFY(ui->keyFrames >= 1 && ui->keyFrames <= 4);
        KeyInfo key = bound;
        key.bindType = t.type;
        QVERIFY(ui->boundKeys(key).size() <= ui->keyFrames);
    }
    // Every core type was found above, so equal counts also rule out a row for a type core does
    // not know.
    QCOMPARE(AdvancedKeyTypeUis::all().size(), AdvancedKeyTypes::all().size());
    for (BindKeyType offered : AdvancedKeyTypeUis::kChooserOrder)
        QVERIFY(AdvancedKeyTypeUis::of(offered)->chooserTitle);
}

void tst_AdvancedKeyTypes::pairsNameTheirPartner()
{
    for (const AdvancedKeyType &t : AdvancedKeyTypes::all()) {
        KeyInfo key(kQ);
        // For a type that is not a pair the call must leave the key unbound. For a pair, Q holds
        // 34 as its pair key and 35, W, as its partner.
        BindingRecords::setPair(key, t.type, kQ, kW);
        QCOMPARE(key.bindType, t.isPair ? int(t.type) : int(BindNone));
        QCOMPARE(BindingRecords::pairKeyOf(key), t.isPair ? kQ : -1);
        QCOMPARE(BindingRecords::partnerOf(key), t.isPair ? kW : -1);
    }
    // This key also holds filled pair records, such as Q with W. The partner must follow bindType,
    // so with BindMT chosen those leftovers do not count and the answer is -1.
    KeyInfo mt = boundEverywhere();
    mt.bindType = BindMT;
    QCOMPARE(BindingRecords::partnerOf(mt), -1);
}

TANDRY_TEST_MAIN(tst_AdvancedKeyTypes)
#include "tst_advancedkeytypes.moc"
