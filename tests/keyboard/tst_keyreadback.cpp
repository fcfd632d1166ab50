// What the keyboard reports, put into a model's key-state table without a
// widget: which layers each report reaches, the layer whose keys carry the
// bindings to the advanced-key page, and what goes into the profile.

#include "GlobalState.h"
#include "KeyConfigPages.h"
#include "KeyReadBack.h"
#include "KeyStateTable.h"
#include "RecordingModel.h"
#include "ResetEachCase.h"
#include "TravelUnits.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int kEsc = 0;
constexpr int k1 = 17;
constexpr int k2 = 18;
constexpr int kW = 35;
constexpr int kA = 51;
constexpr int kRShift = 74;
constexpr int kLCtrl = 76;
constexpr int kMute = 117;

// Esc, 1 and 2 in matrix row 1; W in row 2; A in row 3.
KeyboardLayoutPlan picture()
{
    KeyboardLayoutPlan plan;
    plan.rows = {KeyRowPlan(1, 6).key(kEsc).key(k1).key(k2), KeyRowPlan(2, 6).key(kW),
                 KeyRowPlan(3, 6).key(kA)};
    return plan;
}

struct ReadBackFixture {
    SignalObject hub;
    ProfileManager profiles;
    RecordingModel device;
    KeyStateTable table{picture()};
    KeyReadBack readBack{table, {KeyboardAction::instance(), &device, &profiles, &hub}};

    ReadBackFixture() { resetGlobalStateForTests(); }

    QJsonObject section(const QString &name) const
    {
        return profiles.currentProfile().value(name).toObject();
    }
    // Every key's assigned KeyType on the layer, in key order.
    QList<int> assigned(int layer) const
    {
        QList<int> types;
        for (int i = 0; i < table.keyCount(); ++i)
            types << table.key(layer, i).keyType;
        return types;
    }
};

} // namespace

class tst_KeyReadBack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initKeyNameMap(); }

    void keyLayersReachTheirOwnLayers();
    void identitiesOnEveryLayer();
    void travelModesEndEveryBinding();
    void bindingsCarryTheLayerShown();
};

void tst_KeyReadBack::keyLayersReachTheirOwnLayers()
{
    ReadBackFixture f;
    setKeyConfigPage(CustomKeyPageId);
    QSignalSpy tint(&f.hub, &SignalObject::sigShowFnKeyColor);
    // Layer 1 remaps Esc and lacks 2; layer 3 is empty; there is no layer 7.
    const MapKB2DockerKey layers{
        {1, {{kEsc, kMute}, {k1, k1}, {kW, kW}, {kA, kA}}}, {3, {}}, {7, {{kEsc, kLCtrl}}}};

    f.readBack.onKB2LayoutKey(QVariant::fromValue(layers));

    QCOMPARE(f.assigned(0), (QList<int>{kEsc, k1, k2, kW, kA}));
    QCOMPARE(f.assigned(1), (QList<int>{kMute, k1, KeyNone, kW, kA}));
    QCOMPARE(f.assigned(2), (QList<int>{kEsc, k1, k2, kW, kA}));
    QCOMPARE(f.assigned(3), QVector<int>(5, KeyNone).toList());
    QCOMPARE(f.table.key(1, 2).keyName, QStringLiteral("△"));
    const QJsonObject custom = f.section(QStringLiteral("KeyCustom"));
    QCOMPARE(custom.keys(), (QStringList{QStringLiteral("fn1-layout"), QStringLiteral("fn3-layout")}));
    QCOMPARE(custom.value(QStringLiteral("fn1-layout")).toObject().value(QStringLiteral("0")).toInt(), kMute);
    QVERIFY(custom.value(QStringLiteral("fn3-layout")).toObject().isEmpty());
    QCOMPARE(tint.count(), 1);
}

// The n-th key of a matrix row is the keyboard's n-th cell of that row, on
// every layer; lookups follow, the later of two keys of one identity wins.
void tst_KeyReadBack::identitiesOnEveryLayer()
{
    ReadBackFixture f;

    f.readBack.onKB2OriginalKeyValueMap({{1, {kRShift, kRShift}}, {3, {}}});

    for (int layer = 0; layer < KeyStateTable::LayerCount; ++layer) {
        QCOMPARE(f.table.key(layer, 0).firstType, kRShift);
        QCOMPARE(f.table.key(layer, 0).keyName, QStringLiteral("R-Shift"));
        QCOMPARE(f.table.indexOf(layer, kRShift), 1);
        QCOMPARE(f.table.indexOf(layer, kEsc), -1);
        QCOMPARE(f.table.key(layer, 2).firstType, k2); // past the row's end
        QCOMPARE(f.table.key(layer, 4).firstType, kA);
    }
}

void tst_KeyReadBack::travelModesEndEveryBinding()
{
    ReadBackFixture f;
    setGlobalTouchDis(2.0);
    for (int layer = 0; layer < KeyStateTable::LayerCount; ++layer) {
        f.table.edit(layer, 0, [](KeyInfo &k) {
            k.bindType = BindMT;
            k.mtInfo = {kEsc, kLCtrl, kEsc, 300};
        });
    }
    KeyTouchEntry own;
    own.workMode = KeyTouchEntry::OwnTravel;
    own.travel = 2000;
    KeyTouchEntry rapid;
    rapid.workMode = KeyTouchEntry::RapidTrigger;
    QSignalSpy labels(&f.hub, &SignalObject::sigGetTouchDisSetKeyTexts);

    f.readBack.onKB2LayoutDB(QVariant::fromValue(MapKB2DockerDB{{kW, own}, {kA, rapid}}));

    for (int layer = 0; layer < KeyStateTable::LayerCount; ++layer) {
        QCOMPARE(f.table.key(layer, 0).bindType, int(BindNone));
        QCOMPARE(f.table.key(layer, 0).mtInfo.pressType, -1);
    }
    // Own travel and rapid trigger are layer 0's.
    QVERIFY(f.table.key(0, 3).isTouchDisSet);
    QVERIFY(f.table.key(0, 4).isQuickTouch);
    QVERIFY(!f.table.key(1, 3).isTouchDisSet && !f.table.key(1, 4).isQuickTouch);
    QCOMPARE(labels.count(), 1);
    QCOMPARE(labels.first().first().toString(), QStringLiteral("W"));
}

// A binding goes to the advanced-key page with the key as the layer shown
// has it; the profile keeps a macro's own name, which the keyboard does not
// know.
void tst_KeyReadBack::bindingsCarryTheLayerShown()
{
    ReadBackFixture f;
    g_currentLayer = 3;
    f.table.edit(3, 0, [](KeyInfo &k) { k.keyType = kMute; });
    MACROInfo stored;
    stored.key = k1;
    stored.macroName = QStringLiteral("rec1");
    f.profiles.UpdateBoardAdvancedKey(QVariant::fromValue(stored));
    QList<KeyInfo> announced;
    QList<int> types;
    connect(&f.hub, &SignalObject::sigDeviceAdvanceBind, &f.hub, [&](const KeyInfo &key, BindKeyType type) {
        announced << key;
        types << type;
    });

    f.readBack.onKB2AdvancedKey(QVariant::fromValue(MapKB2DockerMT{{kEsc, MTInfo{kEsc, kLCtrl, kEsc, 300}}}));
    MACROInfo read1;
    read1.key = k1;
    read1.macroName = QStringLiteral("Macro0");
    MACROInfo read2 = read1;
    read2.key = k2;
    read2.macroName = QStringLiteral("Macro1");
    f.readBack.onKB2AdvancedKey(QVariant::fromValue(MapKB2DockerMACRO{{k1, read1}, {k2, read2}}));

    QCOMPARE(types, (QList<int>{BindMT, BindMACRO, BindMACRO}));
    QCOMPARE(announced[0].keyType, kMute);
    QCOMPARE(announced[0].bindType, int(BindNone)); // the page sets it
    QCOMPARE(announced[0].mtInfo.pressType, kLCtrl);
    QCOMPARE(announced[1].macroInfo.macroName, QStringLiteral("rec1"));
    // No profile names k2's macro: the keyboard's own, named by no file.
    QCOMPARE(announced[2].macroInfo.macroName, QString());
    const QJsonObject advanced = f.section(QStringLiteral("AdvancedKey"));
    QCOMPARE(advanced.value(QStringLiteral("0")).toObject().value(QStringLiteral("bindItem")).toString(),
             QStringLiteral("MT"));
    QCOMPARE(advanced.value(QStringLiteral("17")).toObject().value(QStringLiteral("macroName")).toString(),
             QStringLiteral("rec1"));
    // The table shows the bindings once the page answers.
    QCOMPARE(f.table.key(3, 0).bindType, int(BindNone));
    QVERIFY(f.device.commits.isEmpty());
}

TANDRY_TEST_MAIN(tst_KeyReadBack)
#include "tst_keyreadback.moc"
