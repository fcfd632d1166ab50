// Remapping keys of the layer shown (a pick on the custom-key page, a drop, a
// preset table) and the tints of keys by their function.

#include "KeyboardBaseWgt.h"

#include "GlobalState.h"
#include "KeyConfigPages.h"
#include "KeyType.h"
#include "KeyboardBtn.h"
#include "KeyboardLog.h"

namespace {

// Tint of a key by the function it carries.
QColor functionTint(int keyType)
{
    if ((keyType >= 112 && keyType <= 131) || (keyType >= 155 && keyType <= 160))
        return QColor(142, 196, 212); // media, system and extra keys
    if ((keyType >= 141 && keyType <= 147) || (keyType >= 161 && keyType <= 168))
        return QColor(209, 246, 209); // lighting and keyboard functions
    if (keyType >= 149 && keyType <= 153)
        return QColor(218, 177, 115); // Win/Mac, lock, reset
    return KeyInfo::plainColor();
}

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
    const int oldType = waiting->keyType();
    if (!waiting->takePick(type, m_layerType))
        return;
    qCDebug(lcKeyboard) << "修改按键值" << m_layerType << firstType << int(type);
    sendRemap(firstType, type, oldType);
}

void KeyboardBaseWgt::onResetCustomKeyType(int resetId, const QMap<KeyType, KeyType> &table)
{
    qCDebug(lcKeyboard) << "修改键位";
    if (!isCurrentLayerView())
        return;
    const QList<KeyInfo> before = keyInfos(false);
    // Table 0 is the default assignment, kept by layer 1 only; the other
    // tables are for layers 0 and 1; any other layer goes back to its keys.
    const bool applyTable = resetId != 0 ? m_layerType <= 1 : m_layerType == 1;
    if (resetId != 0)
        qCDebug(lcKeyboard) << "m_layerType:" << m_layerType;
    if (applyTable) {
        for (KeyboardBtn *key : qAsConst(m_keys)) {
            const auto target = table.constFind(KeyType(key->firstType()));
            if (target == table.cend() || !key->assignKeyType(target.value(), m_layerType))
                key->resetKeyType();
        }
    } else {
        for (KeyboardBtn *key : qAsConst(m_keys)) {
            if (resetId == 0)
                qCDebug(lcKeyboardKeys) << "重置键位";
            key->resetKeyType();
        }
    }
    const QVariantMap layer = shownLayer();
    qCDebug(lcKeyboard) << layer;
    sendKeyChange([this, &layer] { m_links.device->setBoardLayerKeys(m_layerType, layer); }, before, Shown::Label);
    m_links.profiles->UpdateKeyCustomLayer(m_layerType, layer);
}

void KeyboardBaseWgt::onLayoutNewKey(int firstType, int newType, int oldType)
{
    sendRemap(firstType, newType, oldType);
}

void KeyboardBaseWgt::sendRemap(int firstType, int newType, int oldType)
{
    KeyInfo before(firstType);
    before.keyType = oldType;
    sendKeyChange([this, firstType, newType] { m_links.device->setLayerKey(m_layerType, firstType, newType); },
                  {before}, Shown::Label);
    m_links.profiles->UpdateKeyCustomKey(m_layerType, firstType, newType);
}

void KeyboardBaseWgt::onShowFnKeyColor()
{
    for (KeyboardBtn *key : qAsConst(m_keys))
        key->setBgColor(functionTint(key->keyType()));
}
