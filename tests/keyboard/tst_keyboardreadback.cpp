// What the keyboard views show of the worker's read-back signals, taken by
// their model's key state: a full sweep delivered as the worker delivers it
// (queued, from another thread, in emission order), the layers each report
// reaches, the live figures of the calibration on the keys, and input that
// does not fit.

#include "AdvancedKeySetPageWgt.h"
#include "KeyDepthReader.h"
#include "KeyboardTestKit.h"
#include "ResetEachCase.h"
#include "SoftwareConfig.h"
#include "TestKeyIds.h"
#include "TravelUnits.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <thread>

namespace {

// A cell code with no KeyType.
constexpr int kUnknownCode = 0xA5;
constexpr int kFnCode = 1;

using Matrix = QList<QList<quint16>>;
using ByteMatrix = QList<QList<quint8>>;

Matrix fullMatrix(quint16 fill = 0)
{
    Matrix m;
    for (int r = 0; r < SoftwareConfig::MatrixRows; ++r)
        m.append(QVector<quint16>(SoftwareConfig::MatrixColumns, fill).toList());
    return m;
}

KeyTouchEntry modeEntry(int workMode)
{
    // The data model fills travel and distances with the global values.
    KeyTouchEntry e;
    e.workMode = workMode;
    e.travel = uint16_t(mmToUm(getGlobalTouchDis()));
    e.pressDistance = 300;
    e.releaseDistance = 300;
    return e;
}

QColor colourOf(int id) { return QColor((id * 37) % 256, (id * 11) % 256, 200); }

// What the simulated keyboard holds for the test picture, as the worker
// reports it. Each matrix row holds the picture's keys of that row from
// column 0, except that the keyboard reports Fn1 where the picture has Fn,
// R-Shift where it has X, a key without KeyType where it has C, and ends row
// 5 before the picture's Num. key. Travel 2000 um and rapid trigger 300/300
// unless stated.
struct Sweep {
    QMap<int, QList<int>> identities;
    MapKB2DockerDB modes;
    MapKB2DockerKey layers;
    Matrix travel = fullMatrix();
    Matrix press = fullMatrix();
    Matrix release = fullMatrix();
    QList<QVariant> bindings;
    QMap<int, QColor> colours;
    QMap<int, QPoint> cells; // id -> (column, row)

    void setTravel(int id, quint16 travelUm, quint16 pressUm = 300, quint16 releaseUm = 300)
    {
        const QPoint c = cells.value(id);
        travel[c.y()][c.x()] = travelUm;
        press[c.y()][c.x()] = pressUm;
        release[c.y()][c.x()] = releaseUm;
    }
};

Sweep keyboardState(const KeyboardBaseWgt &picture)
{
    // Its global travel and its reported range (after the fixture's reset).
    setGlobalTouchDis(2.0);
    applyTouchDisPrecision(10, 100, 4000);
    Sweep s;
    SoftwareConfig *config = SoftwareConfig::instance();
    config->clearKeyMatrix();
    QMap<int, QMap<int, int>> rows;
    for (const KeyboardBtn *key : picture.keyButtons()) {
        int id = key->firstType();
        int code = picture.keyValueOf(id);
        if (id == kKeypadDot)
            continue;
        if (id == kFn) {
            id = kFn1;
            code = kFnCode;
        } else if (id == kX) {
            id = kRShift;
            code = picture.keyValueOf(kRShift);
        } else if (id == kC) {
            id = KeyNone;
            code = kUnknownCode;
        }
        config->setMatrixKey(key->getRow(), key->getCol(), code);
        rows[key->getRow()].insert(key->getCol(), id);
        if (id == KeyNone)
            continue;
        s.cells.insert(id, {key->getCol(), key->getRow()});
        s.modes.insert(id, modeEntry(KeyTouchEntry::GlobalTravel));
        for (int layer = 0; layer < 4; ++layer)
            s.layers[layer].insert(id, id);
        s.colours.insert(id, colourOf(id));
        s.setTravel(id, 2000);
    }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        s.identities.insert(it.key(), it.value().values());

    s.modes[kW] = modeEntry(KeyTouchEntry::OwnTravel);
    s.setTravel(kW, 1230);
    s.modes[kS] = modeEntry(KeyTouchEntry::OwnTravel); // travel equal to the global one
    s.modes[kE] = modeEntry(KeyTouchEntry::OwnTravel);
    s.setTravel(kE, 5000); // beyond the reported maximum
    s.modes[kA] = modeEntry(KeyTouchEntry::RapidTrigger);
    s.setTravel(kA, 500, 150, 250);
    s.modes[kD] = modeEntry(KeyTouchEntry::RapidTrigger);
    s.setTravel(kD, 1800, 50, 250); // press below the minimum travel: a distance, kept
    s.modes[kFn1] = modeEntry(KeyTouchEntry::OwnTravel);
    s.setTravel(kFn1, 800);
    // A mode for a key the layout left out: it has no cell.
    s.modes[kKeypadDot] = modeEntry(KeyTouchEntry::OwnTravel);

    s.layers[1][kEsc] = kMute;
    s.layers[1][k1] = kF1;
    s.layers[2][kA] = kRgbOnOff;
    s.layers[3].remove(k1);

    MTInfo mt;
    mt.key = kQ;
    mt.pressType = kLCtrl;
    mt.clickType = kQ;
    mt.delay = 300;
    MACROInfo macro;
    macro.key = kEsc;
    macro.macroName = QStringLiteral("Macro0");
    s.bindings = {QVariant::fromValue(MapKB2DockerMT{{kQ, mt}}),
                  QVariant::fromValue(MapKB2DockerSOCD{{k1, SOCDInfo{k1, k2}}, {k2, SOCDInfo{k2, k1}}}),
                  QVariant::fromValue(MapKB2DockerMACRO{{kEsc, macro}})};
    return s;
}

// As the worker delivers it: emitted on another thread, so every handler runs
// later on the GUI thread, in emission order, with its own copy.
template<typename Emit>
void fromWorkerThread(Emit emitSignals)
{
    std::thread worker(emitSignals);
    worker.join();
    QCoreApplication::processEvents();
}

void feedSweep(const Sweep &s)
{
    KeyboardAction *worker = KeyboardAction::instance();
    fromWorkerThread([&] {
        emit worker->sigKB2OriginalKeyValueMap(s.identities);
        emit worker->sigKB2LayoutDB(QVariant::fromValue(s.modes));
        emit worker->sigKB2LayoutKey(QVariant::fromValue(s.layers));
        emit worker->sigKB2LayoutDis(s.travel, s.press, s.release);
        for (const QVariant &bindings : s.bindings)
            emit worker->sigKB2AdvancedKey(bindings);
    });
}

// Travel, press and release in um, own travel, rapid trigger.
struct TouchState {
    int travel;
    int press;
    int release;
    bool own;
    bool rapid;
    bool operator==(const TouchState &o) const
    {
        return travel == o.travel && press == o.press && release == o.release && own == o.own
               && rapid == o.rapid;
    }
};

TouchState touchOf(const KeyboardBtn &key)
{
    const KeyInfo k = key.getKeyInfo();
    return {mmToUm(k.keyTouchDis), mmToUm(k.quickTouchPressDis), mmToUm(k.quickTouchUpDis), k.isTouchDisSet,
            k.isQuickTouch};
}

QJsonObject touchJson(int mode, int travel, int press, int release)
{
    return {{QStringLiteral("work-mode"), mode},
            {QStringLiteral("keyTouchDis"), travel},
            {QStringLiteral("quickTouchPressDis"), press},
            {QStringLiteral("quickTouchUpDis"), release}};
}

QJsonObject section(const ProfileManager &profiles, const QString &name)
{
    return profiles.currentProfile().value(name).toObject();
}

enum class Handler {
    Identities,
    TravelModes,
    KeyLayers,
    TravelValues,
    Bindings,
    Colours,
    ColoursOffPage
};

} // namespace

namespace QTest {
template<>
char *toString(const TouchState &t)
{
    return qstrdup(QStringLiteral("travel %1 press %2 release %3 own %4 rapid %5")
                       .arg(t.travel)
                       .arg(t.press)
                       .arg(t.release)
                       .arg(t.own)
                       .arg(t.rapid)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

Q_DECLARE_METATYPE(Handler)

class TestKeyboardReadBack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initKeyNameMap(); }

    void fullSweepShowsTheKeyboard();
    void laterSweepStartsFromScratch();
    void layersReached_data();
    void layersReached();
    void calibrationFindsResetUnderFn1();
    void inputThatDoesNotFitChangesNothing();
};

void TestKeyboardReadBack::fullSweepShowsTheKeyboard()
{
    ViewFixture f;
    LayerViews views(f);
    AdvancedKeySetPageWgt page(nullptr, KeyboardAction::instance(), &f.profiles, &f.hub);
    const Sweep s = keyboardState(views[0]);
    QSignalSpy labels(&f.hub, &SignalObject::sigGetTouchDisSetKeyTexts);

    feedSweep(s);
    fromWorkerThread([&] { emit KeyboardAction::instance()->sigKB2UpdateKRGBInfo(s.colours); });

    for (int layer = 0; layer < 4; ++layer) {
        const TestKeyboardWgt &view = views[layer];
        // New identities by position; lookups follow them.
        QVERIFY(view.keyButton(kFn1) && !view.keyButton(kFn) && !view.keyButton(kX));
        QCOMPARE(view.keyButton(kRShift)->getCol(), 2);
        QCOMPARE(view.keyButton(KeyNone)->getCol(), 3);
        QCOMPARE(view.keyButton(kKeypadDot)->getRow(), 5);
        for (const KeyboardBtn *key : view.keyButtons()) {
            const int assigned = s.layers.value(layer).value(key->firstType(), KeyNone);
            QCOMPARE(key->keyType(), assigned);
            QCOMPARE(key->getKeyText(), getKeyName(assigned));
            QCOMPARE(key->bgColor(), s.colours.value(key->firstType()));
        }
        QCOMPARE(view.keyButton(k1)->getKeyText(),
                 layer == 3 ? QStringLiteral("△") : getKeyName(s.layers[layer][k1]));
        // Bindings on every layer; the key keeps its own label there.
        QCOMPARE(view.keyButton(kQ)->bindType(), int(BindMT));
        QCOMPARE(view.keyButton(kQ)->getKeyInfo().mtInfo.pressType, kLCtrl);
        QCOMPARE(view.keyButton(kEsc)->bindType(), int(BindMACRO));
        // No profile names it: the keyboard's own macro, no file.
        QCOMPARE(view.keyButton(kEsc)->getKeyInfo().macroInfo.macroName, QString());
        for (int pair : {k1, k2}) {
            const KeyInfo k = view.keyButton(pair)->getKeyInfo();
            QCOMPARE(k.bindType, int(BindSOCD));
            QCOMPARE(k.socdInfo.key, pair);
            QCOMPARE(k.socdInfo.switchType, pair == k1 ? k2 : k1);
        }
        int bound = 0;
        for (const KeyboardBtn *key : view.keyButtons())
            bound += key->bindType() != BindNone ? 1 : 0;
        QCOMPARE(bound, 4);
    }
    QCOMPARE(views[1].keyButton(kEsc)->getKeyText(), QStringLiteral("Mute"));

    // Travel and rapid trigger live on layer 0, within 0.1 - 4.0 mm.
    const QMap<int, TouchState> touch{
        {kW, {1230, 300, 300, true, false}},     {kS, {2000, 300, 300, false, false}},
        {kE, {4000, 300, 300, true, false}},     {kA, {500, 150, 250, true, true}},
        {kD, {1800, 50, 250, true, true}},       {kFn1, {800, 300, 300, true, false}},
        {kKeypadDot, {2000, 0, 0, true, false}}, {KeyNone, {2000, 0, 0, false, false}},
    };
    for (const KeyboardBtn *key : views[0].keyButtons())
        QCOMPARE(touchOf(*key), touch.value(key->firstType(), TouchState{2000, 300, 300, false, false}));
    QCOMPARE(labels.count(), 1); // the shown layer-0 view, as the modes came in
    QCOMPARE(labels.first().first().toString(), QStringLiteral("W,E,S,Fn1,Num."));

    const QJsonObject stored = section(f.profiles, QStringLiteral("KeyTouchDB"));
    QCOMPARE(stored.size(), TestKeyboardWgt::KeyCount);
    QCOMPARE(stored.value(QStringLiteral("35")).toObject(), touchJson(1, 1230, 300, 300));
    QCOMPARE(stored.value(QStringLiteral("52")).toObject(), touchJson(0, 2000, 300, 300));
    QCOMPARE(stored.value(QStringLiteral("51")).toObject(), touchJson(2, 500, 150, 250));
    QCOMPARE(stored.value(QStringLiteral("53")).toObject(), touchJson(2, 1800, 50, 250));
    QCOMPARE(stored.value(QStringLiteral("101")).toObject(), touchJson(1, 2000, 0, 0));
    const QJsonObject custom = section(f.profiles, QStringLiteral("KeyCustom"));
    for (int layer = 0; layer < 4; ++layer) {
        QVariantMap expected;
        for (auto it = s.layers[layer].cbegin(); it != s.layers[layer].cend(); ++it)
            expected.insert(QString::number(it.key()), it.value());
        QCOMPARE(custom.value(QStringLiteral("fn%1-layout").arg(layer)).toObject(),
                 QJsonObject::fromVariantMap(expected));
    }
    const QJsonObject advanced = section(f.profiles, QStringLiteral("AdvancedKey"));
    QCOMPARE(advanced.keys(), (QStringList{QStringLiteral("0"), QStringLiteral("17"), QStringLiteral("18"),
                                           QStringLiteral("34")}));
}

void TestKeyboardReadBack::laterSweepStartsFromScratch()
{
    ViewFixture f;
    LayerViews views(f);
    AdvancedKeySetPageWgt page(nullptr, KeyboardAction::instance(), &f.profiles, &f.hub);
    Sweep s = keyboardState(views[0]);
    feedSweep(s);
    QVERIFY(views[0].keyButton(kA)->isQuickTouch());

    // The keyboard was reset meanwhile: no travel of its own, no binding.
    for (KeyTouchEntry &e : s.modes)
        e.workMode = KeyTouchEntry::GlobalTravel;
    s.bindings.clear();
    s.travel = fullMatrix(2000);
    feedSweep(s);

    for (const KeyboardBtn *key : views[0].keyButtons())
        QVERIFY2(!key->hasOwnTouchDis() && !key->isQuickTouch(), qPrintable(key->getKeyText()));
    // A binding is the key's on every layer, and so is its end.
    for (int layer = 0; layer < 4; ++layer) {
        for (const KeyboardBtn *key : views[layer].keyButtons())
            QCOMPARE(key->bindType(), int(BindNone));
    }
}

void TestKeyboardReadBack::layersReached_data()
{
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<QList<int>>("acting"); // layers, with layer 2 shown
    QTest::newRow("identities: every layer") << Handler::Identities << QList<int>{0, 1, 2, 3};
    QTest::newRow("travel modes: layer 0") << Handler::TravelModes << QList<int>{0};
    QTest::newRow("key layers: every layer, its own") << Handler::KeyLayers << QList<int>{0, 1, 2, 3};
    QTest::newRow("travel values: layer 0") << Handler::TravelValues << QList<int>{0};
    QTest::newRow("bindings: the layer shown") << Handler::Bindings << QList<int>{2};
    QTest::newRow("colours on the lighting page: every layer") << Handler::Colours << QList<int>{0, 1, 2, 3};
    QTest::newRow("colours on another page: none") << Handler::ColoursOffPage << QList<int>{};
}

// One report of the worker, then each layer's view says whether it shows it.
void TestKeyboardReadBack::layersReached()
{
    QFETCH(Handler, handler);
    QFETCH(QList<int>, acting);
    KeyboardAction *worker = KeyboardAction::instance();
    SoftwareConfig::instance()->setMatrixKey(1, 0, 0x29); // Esc
    ViewFixture f;
    LayerViews views(f);
    views.showLayer(2);
    for (int layer = 0; layer < 4; ++layer) {
        views[layer].keyButton(kEsc)->markOwnTouchDis(1.0);
        // Each layer's Esc carries another key, so a record tells its layer.
        views[layer].keyButton(kEsc)->updateLayoutKeyType(kMute + layer);
    }
    QList<int> announced; // the KeyType each announced binding's record carries
    connect(&f.hub, &SignalObject::sigDeviceAdvanceBind, &f.hub,
            [&announced](const KeyInfo &key) { announced << key.keyType; });
    Matrix depths = fullMatrix();
    depths[1][0] = 700;
    switch (handler) {
    case Handler::Identities: emit worker->sigKB2OriginalKeyValueMap({{1, {kRShift}}}); break;
    case Handler::TravelModes:
        emit worker->sigKB2LayoutDB(QVariant::fromValue(MapKB2DockerDB{{kEsc, modeEntry(2)}}));
        break;
    case Handler::KeyLayers: {
        MapKB2DockerKey layers;
        for (int layer = 0; layer < 4; ++layer)
            layers[layer] = {{kEsc, kF1 + layer}};
        emit worker->sigKB2LayoutKey(QVariant::fromValue(layers));
        break;
    }
    case Handler::TravelValues: emit worker->sigKB2LayoutDis(depths, fullMatrix(), fullMatrix()); break;
    case Handler::Bindings:
        emit worker->sigKB2AdvancedKey(QVariant::fromValue(MapKB2DockerTGL{{kEsc, TGLInfo{kEsc, kQ, 0}}}));
        break;
    case Handler::Colours:
    case Handler::ColoursOffPage:
        setKeyConfigPage(handler == Handler::Colours ? 0 : 1);
        emit worker->sigKB2UpdateKRGBInfo({{kEsc, Qt::red}});
        break;
    }
    for (int layer = 0; layer < 4; ++layer) {
        const KeyboardBtn &esc = *views[layer].keyButtons().first();
        bool acted = false;
        switch (handler) {
        case Handler::Identities: acted = esc.firstType() == kRShift; break;
        case Handler::TravelModes: acted = esc.isQuickTouch(); break;
        case Handler::KeyLayers: acted = esc.keyType() == kF1 + layer; break;
        case Handler::TravelValues: acted = mmToUm(esc.getKeyInfo().keyTouchDis) == 700; break;
        case Handler::Bindings: acted = announced == QList<int>{kMute + layer}; break;
        case Handler::Colours:
        case Handler::ColoursOffPage: acted = esc.bgColor() == QColor(Qt::red); break;
        }
        QVERIFY2(acted == acting.contains(layer), qPrintable(QStringLiteral("layer %1").arg(layer)));
    }
}

// The figures the calibration stream gives each key, as the keys show them.
void TestKeyboardReadBack::calibrationFindsResetUnderFn1()
{
    ViewFixture f;
    LayerViews views(f);
    setKeyConfigPage(1);
    setPerformancePage(2);
    KeyboardBtn *reset = views[0].keyButton(kFn);
    KeyInfo info = reset->getKeyInfo();
    info.firstType = kReset;
    reset->setKeyInfo(info);
    SoftwareConfig::instance()->setMatrixKey(5, 1, kFnCode);
    SoftwareConfig::instance()->setMatrixKey(3, 1, 0x04); // A
    views[0].keyButton(kA)->setBgColor(Qt::red);
    Matrix readings = fullMatrix();
    Matrix depths = fullMatrix();
    readings[5][1] = 2225;
    depths[5][1] = 900;
    readings[3][1] = 2100;
    depths[3][1] = 400;

    QCOMPARE(KeyDepthReader::calibration(&views.table(), 0, readings, depths), ushort(900));

    QCOMPARE(reset->adjustingDepth(), ushort(900));
    QCOMPARE(reset->adjustingReading(), ushort(2225));
    QCOMPARE(views[0].keyButton(kA)->adjustingDepth(), ushort(400));
    QCOMPARE(views[0].keyButton(kA)->bgColor(), QColor(245, 247, 250));
    QCOMPARE(views[0].keyButton(kS)->adjustingDepth(), ushort(0)); // no cell
    QCOMPARE(views[1].keyButton(kA)->adjustingDepth(), ushort(0)); // another layer
}

// Keys keep what they had; nothing is read outside what was sent.
void TestKeyboardReadBack::inputThatDoesNotFitChangesNothing()
{
    ViewFixture f;
    LayerViews views(f);
    const Sweep s = keyboardState(views[0]);
    feedSweep(s);
    const TouchState w = touchOf(*views[0].keyButton(kW));
    const TouchState a = touchOf(*views[0].keyButton(kA));
    const QJsonObject profile = f.profiles.currentProfile();
    KeyboardAction *worker = KeyboardAction::instance();

    // Travel values with rows missing, rows cut short, or nothing at all.
    Matrix cut = s.travel;
    for (QList<quint16> &row : cut)
        row = row.mid(0, 1);
    const QList<Matrix> shapes{Matrix(), s.travel.mid(0, 2), cut};
    for (const Matrix &shape : shapes) {
        emit worker->sigKB2LayoutDis(shape, s.press, s.release);
        emit worker->sigKB2LayoutDis(s.travel, shape, s.release);
        emit worker->sigKB2LayoutDis(s.travel, s.press, shape);
        QCOMPARE(touchOf(*views[0].keyButton(kW)), w);
        QCOMPARE(touchOf(*views[0].keyButton(kA)), a);
    }
    setKeyConfigPage(1);
    setPerformancePage(2);
    QCOMPARE(KeyDepthReader::calibration(&views.table(), 0, Matrix(), cut), ushort(0));
    KeyDepthReader::calibration(&views.table(), 0, cut, s.travel.mid(0, 3));
    QCOMPARE(views[0].keyButton(kW)->adjustingDepth(), ushort(0));
    setPerformancePage(0);
    QCOMPARE(KeyDepthReader::keyTest(&views.table(), 0, cut, ByteMatrix()).reached, false);

    // Records of another kind, a layer map without these layers, rows
    // without the keys' positions.
    const QRegularExpression unexpected(QStringLiteral("in an unexpected form ignored"));
    for (int i = 0; i < 3; ++i)
        QTest::ignoreMessage(QtWarningMsg, unexpected);
    emit worker->sigKB2LayoutDB(QVariant(42));
    emit worker->sigKB2LayoutKey(QVariant::fromValue(s.modes));
    emit worker->sigKB2AdvancedKey(QVariant(QStringLiteral("MT")));
    emit worker->sigKB2LayoutKey(QVariant::fromValue(MapKB2DockerKey{{7, {{kW, kMute}}}}));
    emit worker->sigKB2OriginalKeyValueMap({{1, {}}, {9, {kMute, kMute}}});
    QCOMPARE(touchOf(*views[0].keyButton(kW)), w);
    QCOMPARE(touchOf(*views[0].keyButton(kA)), a);
    QCOMPARE(views[0].keyButtons().first()->firstType(), kEsc);
    for (int layer = 0; layer < 4; ++layer) {
        for (const KeyboardBtn *key : views[layer].keyButtons())
            QCOMPARE(key->keyType(), s.layers.value(layer).value(key->firstType(), KeyNone));
    }
    QCOMPARE(f.profiles.currentProfile(), profile);
}

TANDRY_TEST_MAIN(TestKeyboardReadBack)
#include "tst_keyboardreadback.moc"
