/*
 * Holds the four-layer key table of one model and applies to it the page signals that concern
 * whole layers, while the read-back and profile objects it owns work on the same table through
 * their own slots. setConnected wires the sources to all three and also decides which state
 * shown() returns. Binding changes and colour tables are matched to keys by key id (firstType),
 * not by table index. sendColours takes a colour table to the keyboard in fixed-size records
 * closed by an end record.
 */
#include "KeyboardState.h"

#include "BindingRecords.h"
#include "GlobalState.h"
#include "KB2HandOver.h"
#include "KeyConfigPages.h"
#include "KeyReadBack.h"
#include "KeyStateTable.h"
#include "KeyboardLog.h"
#include "ProfileApplier.h"
#include "SoftwareConfig.h"

namespace {

// A colour record with this key id in its first slot ends an upload.
constexpr int kColourUploadEnd = 254;
// The layers whose keys show the per-key colours.
constexpr int kColouredLayers[] = {0, 2};

// An invalid QColor, which is what a map gives for a missing key, has zero components too and so
// counts as black; alpha is ignored.
bool isBlack(const QColor &color) { return color.red() == 0 && color.green() == 0 && color.blue() == 0; }

} // namespace

// A QPointer goes null when the state is destroyed, so shown() never returns a deleted object.
QPointer<KeyboardState> KeyboardState::s_shown;

// m_table has to be initialised before the read-back and the applier, which take a reference to
// it; the member order in the class ensures that.
KeyboardState::KeyboardState(const KeyboardLayoutPlan &plan, const KeyboardViewLinks &links, QObject *parent)
    : QObject(parent)
    , m_links(links)
    , m_table(new KeyStateTable(plan, this))
    , m_readBack(new KeyReadBack(*m_table, links, this))
    , m_applier(new ProfileApplier(*m_table, links, this))
{
}

// Its read-back objects receive the worker's signals.
KeyboardState::~KeyboardState() { KB2HandOver::receiversGoing(); }

KeyboardState *KeyboardState::shown() { return s_shown.data(); }

void KeyboardState::setConnected(bool connected)
{
    if (!connected) {
        for (const QMetaObject::Connection &c : qAsConst(m_connections))
            disconnect(c);
        m_connections.clear();
        m_connected = false;
        // Only the state still marked as shown clears the mark, so disconnecting an old model late
        // does not wipe out the one connected since.
        if (s_shown == this)
            s_shown = nullptr;
        return;
    }
    // Set before the early return: a state connected already becomes the shown one again, without
    // a second set of connections, which would run each slot twice per signal.
    s_shown = this;
    if (m_connected)
        return;
    m_connected = true;
    SignalObject *hub = m_links.hub;
    KeyboardAction *worker = m_links.worker;
    ProfileManager *profiles = m_links.profiles;
    KeyReadBack *r = m_readBack;
    ProfileApplier *a = m_applier;
    using S = KeyboardState;
    // The handles are kept so that disconnecting removes exactly these connections. The direct
    // connection for sigDeleteKeyBind changes the table before the emit returns: ProfileApplier
    // emits it for each old binding and then writes key modes from the table.
    m_connections
        << connect(hub, &SignalObject::sigBindFinished, this, &S::onBindFinished)
        << connect(hub, &SignalObject::sigDeleteKeyBind, this, &S::onDeleteKeyBind, Qt::DirectConnection)
        << connect(worker, &KeyboardAction::sigKB2LayoutDB, r, &KeyReadBack::onKB2LayoutDB)
        << connect(worker, &KeyboardAction::sigKB2LayoutDis, r, &KeyReadBack::onKB2LayoutDis)
        << connect(worker, &KeyboardAction::sigKB2LayoutKey, r, &KeyReadBack::onKB2LayoutKey)
        << connect(worker, &KeyboardAction::sigKB2AdvancedKey, r, &KeyReadBack::onKB2AdvancedKey)
        << connect(profiles, &ProfileManager::sigUIProfileLayoutKey, a, &ProfileApplier::onUIProfileLayoutKey)
        << connect(profiles, &ProfileManager::sigUIProfileLayoutDB, a, &ProfileApplier::onUIProfileLayoutDB)
        << connect(profiles, &ProfileManager::sigUIProfileAdvancedKey, a,
                   &ProfileApplier::onUIProfileAdvancedKey)
        << connect(profiles, &ProfileManager::sigUIProfileClearAdvancedKey, a,
                   &ProfileApplier::onUIProfileClearAdvancedKey)
        << connect(profiles, &ProfileManager::sigUIProfileKeyColorClear, a,
                   &ProfileApplier::onUIProfileKeyColorClear)
        << connect(hub, &SignalObject::sigKeyBoardUpdate, this, &S::onKeyBoardUpdate)
        << connect(hub, &SignalObject::sigShowKRGBColor, this, &S::onShowKRGBColor)
        << connect(hub, &SignalObject::sigChangeRGB, this, &S::onChangeRGB)
        << connect(worker, &KeyboardAction::sigKB2OriginalKeyValueMap, r,
                   &KeyReadBack::onKB2OriginalKeyValueMap)
        << connect(worker, &KeyboardAction::sigKB2UpdateKRGBInfo, r, &KeyReadBack::onKB2UpdateKRGBInfo);
}

// --- Bindings ---------------------------------------------------------------------

void KeyboardState::onBindFinished(const KeyInfo &info)
{
    if (info.bindType == BindSOCD)
        qCDebug(lcKeyboard) << "SOCD:" << info.socdInfo.key << info.socdInfo.switchType;
    // A negative partner means there is no second key to change. For a pair of keys 4 and 7
    // reported under key 4, key 4 takes the record and key 7 gets the pair entry built from
    // pairKey.
    const int partner = BindingRecords::partnerOf(info);
    const int pairKey = BindingRecords::pairKeyOf(info);
    for (int layer = 0; layer < KeyStateTable::LayerCount; ++layer) {
        // Only the binding: the record comes from one layer's key, and every
        // layer keeps its own label, colour and travel.
        m_table->editLayer(layer, [&](KeyInfo &k) {
            if (k.firstType == info.firstType)
                BindingRecords::takeBinding(k, info);
            if (partner >= 0 && k.firstType == partner) {
                BindingRecords::setPair(k, info.bindType, k.firstType, pairKey);
                qCDebug(lcKeyboard) << "pair partner:" << k.firstType << pairKey;
            }
        });
    }
}

void KeyboardState::onDeleteKeyBind(const KeyInfo &info)
{
    qCDebug(lcKeyboard) << "77777777777777777777777777" << info.bindType << info.keyName;
    const int partner = BindingRecords::partnerOf(info);
    for (int layer = 0; layer < KeyStateTable::LayerCount; ++layer) {
        for (int i = 0; i < m_table->keyCount(); ++i) {
            const int own = m_table->key(layer, i).firstType;
            // The partner is cleared along with the key, so no half of a pair is left behind on a
            // layer.
            if (own == info.firstType || (partner >= 0 && own == partner))
                m_table->edit(layer, i, &BindingRecords::clearBinding);
        }
    }
}

// --- Layer 0 for the advanced-key page ---------------------------------------------

void KeyboardState::onKeyBoardUpdate()
{
    // Filled aside and assigned whole, so keys from a model shown earlier do not linger in the
    // global map.
    QMap<int, KeyInfo> infos;
    for (int i = 0; i < m_table->keyCount(); ++i)
        infos.insert(m_table->key(0, i).firstType, m_table->key(0, i));
    g_baseLayerKeyInfos = infos;
}

// --- Per-key colours ----------------------------------------------------------------

void KeyboardState::onShowKRGBColor(bool on)
{
    const QMap<int, QColor> cache = SoftwareConfig::instance()->getKeyColorCache();
    for (int layer : kColouredLayers) {
        m_table->editLayer(layer, [&](KeyInfo &k) {
            const QColor color = on ? cache.value(k.firstType) : KeyInfo::plainColor();
            // Black (or no colour at all) would hide the key.
            k.keyColor = isBlack(color) ? KeyInfo::plainColor() : color;
        });
    }
}

void KeyboardState::onChangeRGB(const QMap<int, QColor> &table)
{
    if (getKeyConfigPage() == LightingPageId) {
        for (int layer = 0; layer < KeyStateTable::LayerCount; ++layer)
            m_table->editLayer(layer, [&table](KeyInfo &k) { k.keyColor = table.value(k.firstType); });
    }
    sendColours(table);
}

// 14 keys a record; the slots are not cleared between records, so a last
// partial record repeats the tail of the one before, as does the end record.
void KeyboardState::sendColours(const QMap<int, QColor> &table)
{
    KB2ActionData::Slots keyIds{};
    KB2ActionData::Slots red{};
    KB2ActionData::Slots green{};
    KB2ActionData::Slots blue{};
    size_t slot = 0;
    // A key the colour table does not name is sent as 0, 0, 0. With 20 keys the loop sends one
    // record of 14; the other 6 leave in a second one, whose slots 6 to 13 still hold keys 6 to 13
    // of the first.
    for (int i = 0; i < m_table->keyCount(); ++i) {
        const int id = m_table->key(0, i).firstType;
        const QColor color = table.value(id);
        keyIds[slot] = id;
        red[slot] = color.red();
        green[slot] = color.green();
        blue[slot] = color.blue();
        qCDebug(lcKeyboardKeys) << "下发的颜色数据：" << keyIds[slot] << red[slot] << green[slot]
                                << blue[slot];
        if (++slot == KB2ActionData::kSlots) {
            m_links.device->setKeyRgbs(keyIds, red, green, blue);
            slot = 0;
        }
    }
    // When the key count is a multiple of the record size nothing is pending, and only the end
    // record follows.
    if (slot > 0)
        m_links.device->setKeyRgbs(keyIds, red, green, blue);
    keyIds[0] = red[0] = green[0] = blue[0] = kColourUploadEnd;
    m_links.device->setKeyRgbs(keyIds, red, green, blue);
}
