// Scenes of the keyboard view after its model's state took a read-back of the
// keyboard on the performance, custom-key and lighting pages, and the tints
// of keys with settings of their own.

#include "Gallery.h"

#include "GlobalState.h"
#include "KeyReadBack.h"
#include "KeyType.h"
#include "KeyboardBtn.h"
#include "KeyboardState.h"
#include "SignalObject.h"
#include "SoftwareConfig.h"
#include "TestKeyIds.h"
#include "TestKeyboardWgt.h"
#include "TravelUnits.h"

namespace {

using Matrix = QList<QList<quint16>>;

Matrix filled(quint16 value)
{
    Matrix m;
    for (int r = 0; r < SoftwareConfig::MatrixRows; ++r)
        m.append(QVector<quint16>(SoftwareConfig::MatrixColumns, value).toList());
    return m;
}

KeyTouchEntry mode(int workMode)
{
    KeyTouchEntry e;
    e.workMode = workMode;
    e.travel = 2000;
    return e;
}

// What a keyboard with global travel 2.0 mm reports for the picture: Fn1
// where the picture has Fn, a few keys with travel or rapid trigger of their
// own (E beyond the keyboard's 4 mm), layer 1 remapped in places, and three
// bindings, handed to the view's state in the order of a sweep.
void readBack(TestKeyboardWgt &view, int layer)
{
    setGlobalTouchDis(2.0);
    applyTouchDisPrecision(10, 100, 4000);
    SoftwareConfig *config = SoftwareConfig::instance();
    config->clearKeyMatrix();
    QMap<int, QMap<int, int>> rows;
    Matrix travel = filled(2000);
    Matrix press = filled(300);
    Matrix release = filled(300);
    MapKB2DockerDB modes;
    MapKB2DockerKey layers;
    for (const KeyboardBtn *key : view.keyButtons()) {
        const bool fn = key->firstType() == kFn;
        const int id = fn ? kFn1 : key->firstType();
        config->setMatrixKey(key->getRow(), key->getCol(), fn ? 1 : view.keyValueOf(id));
        rows[key->getRow()].insert(key->getCol(), id);
        modes.insert(id, mode(KeyTouchEntry::GlobalTravel));
        for (int l = 0; l < 4; ++l)
            layers[l].insert(id, id);
    }
    const auto own = [&](int id, quint16 um, int workMode, quint16 p = 300, quint16 r = 300) {
        const KeyboardBtn *key = view.keyButton(id);
        travel[key->getRow()][key->getCol()] = um;
        press[key->getRow()][key->getCol()] = p;
        release[key->getRow()][key->getCol()] = r;
        modes[id] = mode(workMode);
    };
    own(35, 1230, KeyTouchEntry::OwnTravel);
    own(36, 5000, KeyTouchEntry::OwnTravel);
    own(51, 500, KeyTouchEntry::RapidTrigger, 150, 250);
    own(53, 1800, KeyTouchEntry::RapidTrigger, 50, 250);
    layers[1][0] = 117;  // Mute
    layers[1][17] = 141; // RGB on/off
    layers[1][18] = 150; // WIN
    layers[1].remove(19);
    QMap<int, QList<int>> identities;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        identities.insert(it.key(), it.value().values());

    view.setLayerType(layer);
    KeyboardState &state = *view.keyboardState();
    state.readBack().onKB2OriginalKeyValueMap(identities);
    state.readBack().onKB2LayoutDB(QVariant::fromValue(modes));
    state.readBack().onKB2LayoutKey(QVariant::fromValue(layers));
    state.readBack().onKB2LayoutDis(travel, press, release);
    // As the advanced-key page answers the bindings read back.
    KeyInfo mt(34);
    mt.bindType = BindMT;
    KeyInfo socd(64);
    socd.bindType = BindSOCD;
    socd.socdInfo = {64, 65};
    KeyInfo macro(76);
    macro.bindType = BindMACRO;
    for (const KeyInfo &bound : {mt, socd, macro})
        state.onBindFinished(bound);
}

void performance()
{
    setKeyConfigPage(1);
    setPerformancePage(0);
    TestKeyboardWgt view;
    view.show();
    readBack(view, 0);
    gallery::save(&view, QStringLiteral("keyboardops_readback_performance"));
    emit SignalObject::instance()->sigShowTouchDisKeyBorder(true);
    gallery::save(&view, QStringLiteral("keyboardops_touchdis_border"));
}

void customKeys()
{
    setKeyConfigPage(2);
    g_currentLayer = 1;
    TestKeyboardWgt view;
    view.show();
    readBack(view, 1);
    view.onShowFnKeyColor();
    gallery::save(&view, QStringLiteral("keyboardops_readback_customkeys_layer1"));
    g_currentLayer = 0;
}

void lightingOps()
{
    setKeyConfigPage(0);
    TestKeyboardWgt view;
    view.show();
    readBack(view, 0);
    QMap<int, QColor> colours;
    int n = 0;
    for (const KeyboardBtn *key : view.keyButtons())
        colours.insert(key->firstType(), QColor::fromHsv((n++ * 360) / view.keyButtons().size(), 200, 255));
    view.keyboardState()->readBack().onKB2UpdateKRGBInfo(colours);
    gallery::save(&view, QStringLiteral("keyboardops_readback_lighting"));
}

void galleryKeyboardOps()
{
    performance();
    customKeys();
    lightingOps();
    setKeyConfigPage(0);
    SoftwareConfig::instance()->clearKeyMatrix();
}

} // namespace

static const gallery::Scene s_keyboardOpsScene("keyboardops", galleryKeyboardOps, gallery::Pass::Once);
