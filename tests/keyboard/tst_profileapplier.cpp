// A profile's sections applied to a model's key-state table without a
// widget: remaps a layer may not hold, and advanced keys whose macro file is
// missing, refused while the rest of the profile still goes out.

#include "GlobalState.h"
#include "KB2KeyTables.h"
#include "KeyCells.h"
#include "KeyStateTable.h"
#include "MacroFile.h"
#include "ProfileApplier.h"
#include "ProfileProgress.h"
#include "RecordingModel.h"
#include "ResetEachCase.h"

#include <QDir>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kEsc = 0;
constexpr int k1 = 17;
constexpr int k2 = 18;
constexpr int kW = 35;
constexpr int kMute = 117;

struct ProgressLog : ProfileProgress {
    QList<int> values;
    void setText(const QString &) override {}
    void setValue(int value) override { values << value; }
};

// Esc, 1 and 2 in matrix row 1, W in row 2.
KeyboardLayoutPlan picture()
{
    KeyboardLayoutPlan plan;
    plan.rows = {KeyRowPlan(1, 6).key(kEsc).key(k1).key(k2), KeyRowPlan(2, 6).key(kW)};
    return plan;
}

int deviceIndex(int keyType) { return kb2_code_to_index(KeyCells::keyValueOf(keyType)); }

struct ApplierFixture {
    QTemporaryDir dir;
    QString oldDir = QDir::currentPath();
    SignalObject hub;
    ProfileManager profiles;
    RecordingModel device;
    ProgressLog progress;
    KeyStateTable table{picture()};
    ProfileApplier applier{table, {KeyboardAction::instance(), &device, &profiles, &hub}};

    ApplierFixture()
    {
        resetGlobalStateForTests();
        QDir::setCurrent(dir.path());
        QDir().mkdir(QStringLiteral("Macro"));
        // Every key on every layer, as a full read-out leaves the model.
        for (int layer = 0; layer < KeyStateTable::LayerCount; ++layer) {
            for (int i = 0; i < table.keyCount(); ++i) {
                const quint16 value = KeyCells::keyValueOf(table.key(layer, i).firstType);
                device.addBoardKeyBase(value, layer, value);
            }
        }
        profiles.setProgress(&progress);
    }
    ~ApplierFixture() { QDir::setCurrent(oldDir); }

    // (device index, layer, key value) of every remap sent, fillers left out.
    QList<Entry> remapsSent() const
    {
        QList<Entry> out;
        for (const QVariant &v : device.commits) {
            for (const Entry &e : keyEntries(v)) {
                if (e != kFill)
                    out << e;
            }
        }
        return out;
    }
};

QJsonObject macroEntry(const QString &name)
{
    return {{QStringLiteral("bindItem"), QStringLiteral("MACRO")}, {QStringLiteral("macroName"), name}};
}

} // namespace

class tst_ProfileApplier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initKeyNameMap(); }

    void remapsALayerMayNotHold();
    void macroFileMissing();
};

// Layer n cannot carry the keys that switch to layers 1..n: a profile that
// says otherwise (edited by hand, or damaged) leaves the key its own, on
// screen and on the keyboard, and the rest of the layer goes out.
void tst_ProfileApplier::remapsALayerMayNotHold()
{
    ApplierFixture f;
    // The keyboard had Esc remapped on layer 3.
    f.table.edit(3, 0, [](KeyInfo &k) { k.keyType = kMute; });
    const QJsonObject custom{{QStringLiteral("fn0-layout"), QJsonObject{{QString::number(kEsc), KeyFn1}}},
                             {QStringLiteral("fn1-layout"),
                              QJsonObject{{QString::number(kEsc), KeyFn1}, {QString::number(k1), kMute}}},
                             {QStringLiteral("fn2-layout"), QJsonObject{{QString::number(kEsc), KeyFn3}}},
                             {QStringLiteral("fn3-layout"),
                              QJsonObject{{QString::number(kEsc), KeyFn2}, {QString::number(k1), KeyFn3}}}};

    f.applier.onUIProfileLayoutKey(custom.toVariantHash());

    QCOMPARE(f.remapsSent(), (QList<Entry>{{deviceIndex(kEsc), 0, KeyCells::keyValueOf(KeyFn1)},
                                           {deviceIndex(k1), 1, KeyCells::keyValueOf(kMute)},
                                           {deviceIndex(kEsc), 2, KeyCells::keyValueOf(KeyFn3)},
                                           {deviceIndex(kEsc), 3, KeyCells::keyValueOf(kEsc)}}));
    const QList<QPair<int, int>> shown{{0, KeyFn1}, {1, kEsc}, {2, KeyFn3}, {3, kEsc}};
    for (const auto &layer : shown)
        QCOMPARE(f.table.key(layer.first, 0).keyType, layer.second);
    QCOMPARE(f.table.key(1, 1).keyType, kMute);
    QCOMPARE(f.table.key(3, 1).keyType, k1);
}

// The member whose macro cannot be read is not sent; the keys on either side
// of it in key order are, the user is told once, and the section still ends.
void tst_ProfileApplier::macroFileMissing()
{
    ApplierFixture f;
    QFile good(MacroFile::pathFor(MacroFile::folderPath(), QStringLiteral("good")));
    QVERIFY(good.open(QIODevice::WriteOnly));
    good.write("Key,Key UP/DOWN,Delay(ms)\r\nA,DOWN,10\r\nA,UP,10\r\n");
    good.close();
    const QJsonObject advanced{
        {QString::number(kEsc), QJsonObject{{QStringLiteral("bindItem"), QStringLiteral("END")},
                                            {QStringLiteral("switchType"), kW}}},
        {QString::number(k1), macroEntry(QStringLiteral("gone"))},
        {QString::number(k2), macroEntry(QStringLiteral("good"))}};
    QList<int> announced;
    connect(&f.hub, &SignalObject::sigDeviceAdvanceBind, &f.hub,
            [&announced](const KeyInfo &key, BindKeyType type) { announced << key.firstType << type; });
    QSignalSpy refused(&f.applier, &ProfileApplier::bindingsRefused);
    QSignalSpy cleared(&f.hub, &SignalObject::sigClearAllKeyBind);

    f.applier.onUIProfileAdvancedKey(advanced.toVariantHash());

    QCOMPARE(announced, (QList<int>{kEsc, BindEND, k2, BindMACRO}));
    QCOMPARE(f.device.committed<STU_BoardFromEND>().size(), 1);
    QCOMPARE(f.device.committed<STU_BoardFromMACRO>().size(), 1);
    QCOMPARE(refused.count(), 1);
    const QString message = refused.first().first().toString();
    QVERIFY2(message.contains(QStringLiteral("1：宏“gone”：open file failure!")), qPrintable(message));
    QVERIFY(!message.contains(QStringLiteral("good")));
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(f.progress.values, (QList<int>{90, 100}));
    // Nothing is shown until the advanced-key page takes the bindings.
    QCOMPARE(f.table.key(0, 1).bindType, int(BindNone));
}

TANDRY_TEST_MAIN(tst_ProfileApplier)
#include "tst_profileapplier.moc"
