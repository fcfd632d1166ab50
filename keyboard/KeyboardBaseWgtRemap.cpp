// Remapping keys of a layer (a pick on the custom-key page, a drop, a preset
// table), the layer-0 records for the advanced-key page, the tints of keys by
// their function, per-key colours shown and sent, and the bindings that the
// advanced-key page added or removed.

#include "KeyboardBaseWgt.h"

#include "GlobalState.h"
#include "KeyConfigPages.h"
#include "KeyboardBtn.h"
#include "KeyboardLog.h"
#include "SoftwareConfig.h"

namespace {

const QColor kFaceColor(245, 247, 250);
constexpr int kColourSlots = KB2ActionData::kSlots;
// A colour record with this key id in its first slot ends an upload.
constexpr int kColourUploadEnd = 254;

// Tint of a key by the function it carries.
QColor functionTint(int keyType)
{
    if ((keyType >= 112 && keyType <= 131) || (keyType >= 155 && keyType <= 160))
        return QColor(142, 196, 212); // media, system and extra keys
    if ((keyType >= 141 && keyType <= 147) || (keyType >= 161 && keyType <= 168))
        return QColor(209, 246, 209); // lighting and keyboard functions
    if (keyType >= 149 && keyType <= 153)
        return QColor(218, 177, 115); // Win/Mac, lock, reset
    return kFaceColor;
}

bool isBlack(const QColor &color) { return color.red() == 0 && color.green() == 0 && color.blue() == 0; }

} // namespace

void KeyboardBaseWgt::onModifyKeyType(KeyType type)
{
    // Only the layer shown can have a key waiting for a pick; a key left
    // blank on another layer is not remapped from here.
    if (!isCurrentLayerView())
        return;
    KeyboardBtn *waiting = nullptr;
    for (int i = 0; i < m_keys.size() && !waiting; ++i) {
        qCDebug(lcKeyboardKeys) << "改单个键值的循环" << i;
        if (m_keys.at(i)->getKeyText().isEmpty())
            waiting = m_keys.at(i);
    }
    if (!waiting)
        return;
    const int firstType = waiting->firstType();
    if (!waiting->assignKeyType(type, m_layerType))
        return;
    qCDebug(lcKeyboard) << "修改按键值" << m_layerType << firstType << int(type);
    m_links.device->setLayerKey(m_layerType, firstType, type);
    m_links.profiles->UpdateKeyCustomKey(m_layerType, firstType, type);
}

void KeyboardBaseWgt::onResetCustomKeyType(int resetId, const QMap<KeyType, KeyType> &table)
{
    qCDebug(lcKeyboard) << "修改键位";
    if (!isCurrentLayerView())
        return;
    // Table 0 is the default assignment, kept by layer 1 only; the other
    // tables are for layers 0 and 1; any other layer goes back to its keys.
    const bool applyTable = resetId != 0 ? m_layerType <= 1 : m_layerType == 1;
    if (resetId != 0)
        qCDebug(lcKeyboard) << "m_layerType:" << m_layerType;
    if (applyTable) {
        for (auto it = m_keyHash.cbegin(); it != m_keyHash.cend(); ++it) {
            const auto target = table.constFind(KeyType(it.key()));
            if (target == table.cend() || !it.value()->assignKeyType(target.value(), m_layerType))
                it.value()->resetKeyType();
        }
    } else {
        for (KeyboardBtn *key : qAsConst(m_keys)) {
            if (resetId == 0)
                qCDebug(lcKeyboardKeys) << "重置键位";
            key->resetKeyType();
        }
    }
    QVariantMap layer;
    for (auto it = m_keyHash.cbegin(); it != m_keyHash.cend(); ++it)
        layer.insert(QString::number(it.key()), it.value()->keyType());
    qCDebug(lcKeyboard) << m_keyHash << layer;
    m_links.device->setBoardLayerKeys(m_layerType, layer);
    m_links.profiles->UpdateKeyCustomLayer(m_layerType, layer);
}

void KeyboardBaseWgt::onLayoutNewKey(int firstType, int newType)
{
    m_links.device->setLayerKey(m_layerType, firstType, newType);
    m_links.profiles->UpdateKeyCustomKey(m_layerType, firstType, newType);
}

void KeyboardBaseWgt::onKeyBoardUpdate()
{
    update();
    if (!isLayer0View())
        return;
    QMap<int, KeyInfo> infos;
    for (const KeyboardBtn *key : qAsConst(m_keys))
        infos.insert(key->firstType(), key->getKeyInfo());
    g_baseLayerKeyInfos = infos;
}

void KeyboardBaseWgt::onShowFnKeyColor()
{
    for (KeyboardBtn *key : qAsConst(m_keys))
        key->setBgColor(functionTint(key->keyType()));
}

void KeyboardBaseWgt::onShowKRGBColor(bool on)
{
    if (m_layerType != 0 && m_layerType != 2)
        return;
    const QMap<int, QColor> cache = SoftwareConfig::instance()->getKeyColorCache();
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        const QColor color = on ? cache.value(key->firstType()) : kFaceColor;
        // Black (or no colour at all) would hide the key.
        key->setBgColor(isBlack(color) ? kFaceColor : color);
    }
}

void KeyboardBaseWgt::onChangeRGB(const QMap<int, QColor> &table)
{
    if (getKeyConfigPage() == LightingPageId) {
        for (KeyboardBtn *key : qAsConst(m_keys))
            key->setBgColor(table.value(key->firstType()));
    }
    if (!isLayer0View())
        return;
    // 14 keys a record; the slots are not cleared between records, so a last
    // partial record repeats the tail of the one before, as does the end
    // record.
    KB2ActionData::Slots keyIds{};
    KB2ActionData::Slots red{};
    KB2ActionData::Slots green{};
    KB2ActionData::Slots blue{};
    size_t slot = 0;
    for (const KeyboardBtn *key : qAsConst(m_keys)) {
        const QColor color = table.value(key->firstType());
        keyIds[slot] = key->firstType();
        red[slot] = color.red();
        green[slot] = color.green();
        blue[slot] = color.blue();
        qCDebug(lcKeyboardKeys) << "下发的颜色数据：" << keyIds[slot] << red[slot] << green[slot]
                                << blue[slot];
        if (++slot == kColourSlots) {
            m_links.device->setKeyRgbs(keyIds, red, green, blue);
            slot = 0;
        }
    }
    if (slot > 0)
        m_links.device->setKeyRgbs(keyIds, red, green, blue);
    keyIds[0] = red[0] = green[0] = blue[0] = kColourUploadEnd;
    m_links.device->setKeyRgbs(keyIds, red, green, blue);
}

void KeyboardBaseWgt::onBindFinished(const KeyInfo &info)
{
    if (info.bindType == BindSOCD)
        qCDebug(lcKeyboard) << "SOCD:" << info.socdInfo.key << info.socdInfo.switchType;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        // Only the binding: the record comes from one layer's key, and every
        // layer keeps its own label, colour and travel.
        if (key->firstType() == info.firstType) {
            qCDebug(lcKeyboard) << "SOCD2:" << key->firstType() << info.firstType;
            key->setBindInfo(info);
        }
        if (info.bindType == BindSOCD && key->firstType() == info.socdInfo.switchType) {
            KeyInfo partner = key->getKeyInfo();
            partner.socdInfo = {partner.firstType, info.socdInfo.key};
            partner.bindType = BindSOCD;
            key->setBindInfo(partner);
            qCDebug(lcKeyboard) << "SOCD3:" << partner.firstType << partner.socdInfo.key
                                << partner.socdInfo.switchType;
        }
        if (info.bindType == BindRS && key->firstType() == info.rsInfo.switchType) {
            KeyInfo partner = key->getKeyInfo();
            partner.rsInfo = {partner.firstType, info.rsInfo.key};
            partner.bindType = BindRS;
            key->setBindInfo(partner);
        }
    }
}

void KeyboardBaseWgt::onDeleteKeyBind(const KeyInfo &info)
{
    qCDebug(lcKeyboard) << "77777777777777777777777777" << info.bindType << info.keyName;
    const bool pair = info.bindType == BindSOCD || info.bindType == BindRS;
    const int partner = info.bindType == BindSOCD ? info.socdInfo.switchType : info.rsInfo.switchType;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        if (key->firstType() == info.firstType || (pair && key->firstType() == partner))
            key->clearBindInfo();
    }
}
