// A profile made current: its key layers, per-key travel and advanced keys
// are shown on the keys and sent to the keyboard, the progress popup follows,
// and the pages are brought back in line with the page shown. The profile
// itself is not written here: it already holds what is applied.
//
// The keyboard ends up holding what the screen shows: a remap or a binding
// that the keyboard had (the screen shows what it holds) and the profile
// does not name is undone on the keyboard as well. A member that cannot be
// sent (a macro whose file is missing or bad) is skipped and the rest of the
// profile still goes out; the user is told after the section.

#include "KeyboardBaseWgt.h"

#include "GlobalState.h"
#include "KeyConfigPages.h"
#include "KeyTouchWrites.h"
#include "KeyboardBtn.h"
#include "KeyboardLog.h"
#include "LightingModes.h"
#include "ProfileBinding.h"
#include "SoftwareConfig.h"
#include "TravelUnits.h"

#include <QMessageBox>
#include <QSet>

#include <algorithm>

namespace {

constexpr int kEmptySlot = 255;
constexpr int kRecordProgress = 45;
constexpr int kAdvancedProgress = 90;
constexpr int kDone = 100;

// Members of a section by key id, in ascending order: the section is a
// JSON object, whose order means nothing.
QList<QPair<int, QVariant>> membersByKey(const QVariantMap &section)
{
    QList<QPair<int, QVariant>> members;
    for (auto it = section.cbegin(); it != section.cend(); ++it) {
        bool ok = false;
        const int key = it.key().toInt(&ok);
        if (ok)
            members.append({key, it.value()});
        else
            qCWarning(lcKeyboard) << "profile entry without a key number skipped:" << it.key();
    }
    std::sort(members.begin(), members.end(),
              [](const QPair<int, QVariant> &a, const QPair<int, QVariant> &b) { return a.first < b.first; });
    return members;
}

QVariantMap toMap(const QVariantHash &hash)
{
    QVariantMap map;
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// A travel or distance from the profile, in mm within the keyboard's range.
double profileTravel(int um) { return umToMm(clampToTravelRange(um)); }

// Remaps of one layer, 14 to a record; a record goes out once full.
class LayerRemaps
{
public:
    template<typename Send>
    void add(int layer, int keyId, int target, Send send)
    {
        m_layers[m_count] = layer;
        m_keyIds[m_count] = keyId;
        m_targets[m_count] = target;
        if (++m_count == KB2ActionData::kSlots) {
            send(m_layers, m_keyIds, m_targets);
            clear();
        }
    }

    template<typename Send>
    void finish(Send send)
    {
        send(m_layers, m_keyIds, m_targets);
        clear();
    }

    LayerRemaps() { clear(); }

private:
    void clear()
    {
        m_layers.fill(kEmptySlot);
        m_keyIds.fill(kEmptySlot);
        m_targets.fill(kEmptySlot);
        m_count = 0;
    }

    KB2ActionData::Slots m_layers{};
    KB2ActionData::Slots m_keyIds{};
    KB2ActionData::Slots m_targets{};
    size_t m_count = 0;
};

} // namespace

// --- "KeyCustom" ----------------------------------------------------------------

void KeyboardBaseWgt::onUIProfileLayoutKey(const QVariantHash &section)
{
    // Keys the keyboard has remapped on this layer, as shown.
    QSet<int> remapped;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        if (key->keyType() != key->firstType())
            remapped.insert(key->firstType());
        key->resetKeyType();
    }
    const QVariantMap layer = section.value(QStringLiteral("fn%1-layout").arg(m_layerType)).toMap();
    bool sent = false;
    const auto send = [this, &sent](const KB2ActionData::Slots &layers, const KB2ActionData::Slots &keyIds,
                                    const KB2ActionData::Slots &targets) {
        m_links.device->setLayerKeys(layers, keyIds, targets);
        sent = true;
    };
    const auto sendFull = [this, &send](const KB2ActionData::Slots &layers,
                                        const KB2ActionData::Slots &keyIds,
                                        const KB2ActionData::Slots &targets) {
        send(layers, keyIds, targets);
        m_links.profiles->reportProgress(tr("正在下发按键模式数据，请稍等..."), kRecordProgress);
    };
    LayerRemaps remaps;
    for (const auto &member : membersByKey(layer)) {
        KeyboardBtn *key = m_keyHash.value(member.first);
        if (!key)
            continue;
        const int target = member.second.toInt();
        if (getKeyName(target).isEmpty()) {
            qCWarning(lcKeyboard) << "layer" << m_layerType << "key" << member.first
                                  << "left as it is: no key has the number" << member.second;
            continue;
        }
        key->updateLayoutKeyType(target);
        remapped.remove(member.first);
        remaps.add(m_layerType, key->firstType(), target, sendFull);
    }
    // What the keyboard has remapped and the profile does not name goes
    // back to the key's own, as the screen now shows it.
    QList<int> restored = remapped.values();
    std::sort(restored.begin(), restored.end());
    for (int keyId : qAsConst(restored))
        remaps.add(m_layerType, keyId, keyId, sendFull);
    if (!layer.isEmpty() || !restored.isEmpty())
        remaps.finish(send);
    qCDebug(lcKeyboard) << "profile layer" << m_layerType << "applied; restored" << restored << "sent"
                        << sent;
}

// --- "KeyTouchDB" ---------------------------------------------------------------

void KeyboardBaseWgt::onUIProfileLayoutDB(const QVariantHash &section)
{
    if (!isLayer0View())
        return;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        key->resetKeyTouchDis();
        key->setQuickTouch(false);
        key->update();
    }
    const int globalUm = mmToUm(getGlobalTouchDis());
    for (const auto &member : membersByKey(toMap(section))) {
        KeyboardBtn *key = m_keyHash.value(member.first);
        if (!key)
            continue;
        const QVariantMap entry = member.second.toMap();
        const int mode = entry.value(QStringLiteral("work-mode")).toInt();
        const int travel = mode == KeyTouchEntry::GlobalTravel
                               ? globalUm
                               : entry.value(QStringLiteral("keyTouchDis")).toInt();
        const int press = entry.value(QStringLiteral("quickTouchPressDis")).toInt();
        const int release = entry.value(QStringLiteral("quickTouchUpDis")).toInt();
        key->resetKeyTouchDis();
        // The key decides in whole micrometres whether this is a travel of
        // its own.
        key->setKeyTouchDis(profileTravel(travel));
        qCDebug(lcKeyboardKeys) << "profile travel" << key->firstType() << umToMm(travel) << umToMm(press)
                                << umToMm(release);
        key->setQuickTouchDis(profileTravel(press), profileTravel(release));
        if (mode == KeyTouchEntry::RapidTrigger)
            key->setQuickTouch(true);
    }
    reportTouchDisSetKeys();

    // Every key is written, also the ones the section does not name; the
    // key mode carries the bindings shown now.
    KeyTouchWrites writes;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        const KeyInfo info = key->getKeyInfo();
        writes.writeKeyMode(info, !info.isQuickTouch && info.isTouchDisSet, info.isQuickTouch);
        writes.writeTravel(info);
        if (info.isQuickTouch)
            writes.writeDistances(info);
    }
    m_links.device->setBoardKeyParams(writes.params());
}

// --- "AdvancedKey" --------------------------------------------------------------

QMap<int, KeyInfo> KeyboardBaseWgt::clearShownBindings()
{
    QMap<int, KeyInfo> shown;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        const KeyInfo info = key->getKeyInfo();
        if (info.bindType != BindNone)
            shown.insert(info.firstType, info);
        key->clearBindInfo();
        emit m_links.hub->sigDelHighKey(info);
    }
    return shown;
}

void KeyboardBaseWgt::dropKeyboardBindings(const QList<KeyInfo> &bindings)
{
    KeyTouchWrites flags;
    for (const KeyInfo &binding : bindings) {
        qCDebug(lcKeyboard) << "binding not in the profile removed from the keyboard:" << binding.firstType
                            << binding.bindType;
        m_links.device->clearAdvancedKey(binding.firstType, binding.bindType);
        const KeyboardBtn *key = m_keyHash.value(binding.firstType);
        if (key && (key->isQuickTouch() || key->hasOwnTouchDis())) {
            // Clearing sends key mode 0; the key's own travel and rapid
            // trigger go back on.
            const KeyInfo info = key->getKeyInfo();
            flags.writeKeyMode(info, !info.isQuickTouch && info.isTouchDisSet, info.isQuickTouch);
        }
    }
    if (!flags.params().isEmpty())
        m_links.device->setBoardKeyParams(flags.params());
}

void KeyboardBaseWgt::onUIProfileAdvancedKey(const QVariantHash &section)
{
    if (!isLayer0View())
        return;
    const QMap<int, KeyInfo> shown = clearShownBindings();
    m_links.profiles->reportProgress(tr("正在下发高级键数据，请稍等..."), kAdvancedProgress);
    emit m_links.hub->sigClearAllKeyBind();

    struct Member {
        KeyInfo info;
        ProfileBinding binding;
    };
    QList<Member> members;
    QMap<int, int> profileTypes; // key id -> type, pair partners included
    for (const auto &member : membersByKey(toMap(section))) {
        KeyboardBtn *key = m_keyHash.value(member.first);
        if (!key)
            continue;
        KeyInfo info = key->getKeyInfo();
        const ProfileBinding binding = ProfileBinding::read(member.second.toMap(), info);
        qCDebug(lcKeyboard) << "切换高级键配置" << binding.bindItem();
        if (binding.problem() == ProfileBinding::Problem::UnknownType) {
            qCWarning(lcKeyboard) << "profile binding of key" << member.first << "skipped: unknown type"
                                  << binding.bindItem();
            continue;
        }
        members.append({info, binding});
        if (!binding.isSendable())
            continue;
        profileTypes.insert(info.firstType, binding.type());
        if (binding.partner() >= 0)
            profileTypes.insert(binding.partner(), binding.type());
    }

    // Bindings the keyboard holds and the profile does not (or of another
    // type) go first, also from layers 1-3 of the screen; they free the
    // keyboard's macro numbers for the profile's macros.
    QList<KeyInfo> dropped;
    for (const KeyInfo &binding : shown) {
        emit m_links.hub->sigDeleteKeyBind(binding);
        if (profileTypes.value(binding.firstType, BindNone) != binding.bindType)
            dropped.append(binding);
    }
    dropKeyboardBindings(dropped);

    QStringList refused;
    int macros = 0;
    for (Member &m : members) {
        KeyInfo &k = m.info;
        if (m.binding.type() == BindMACRO && m.binding.isSendable()
            && ++macros > KB2ActionData::kMacroSlots) {
            refused
                << tr("%1：键盘最多保存%2个宏").arg(getKeyName(k.firstType)).arg(KB2ActionData::kMacroSlots);
            continue;
        }
        if (!m.binding.isSendable()) {
            refused << refusalText(k, m.binding);
            continue;
        }
        switch (m.binding.type()) {
        case BindDKS: m_links.device->setBoardDKS(k.dksInfo); break;
        case BindMPT: m_links.device->setBoardMPT(k.mptInfo); break;
        case BindMT: m_links.device->setBoardMT(k.mtInfo); break;
        case BindTGL: m_links.device->setBoardTGL(k.tglInfo); break;
        case BindEND: m_links.device->setBoardEND(k.endInfo); break;
        case BindSOCD: m_links.device->setBoardSOCD(k.socdInfo); break;
        case BindRS: m_links.device->setBoardRS(k.rsInfo); break;
        case BindMACRO: m_links.device->setBoardMacro(k.macroInfo); break;
        default: continue;
        }
        emit m_links.hub->sigDeviceAdvanceBind(k, m.binding.type());
    }
    m_links.profiles->reportProgress(tr("配置下发完成！"), kDone);
    if (!refused.isEmpty())
        tellRefusedBindings(refused);
}

QString KeyboardBaseWgt::refusalText(const KeyInfo &key, const ProfileBinding &binding)
{
    const QString macro = key.macroInfo.macroName;
    QString reason;
    switch (binding.problem()) {
    case ProfileBinding::Problem::NoTravel: reason = tr("数据解析异常!"); break;
    case ProfileBinding::Problem::MacroInvalidName:
        reason = tr("宏名称“%1”不是有效的文件名").arg(macro);
        break;
    case ProfileBinding::Problem::MacroCannotOpen:
        reason = tr("宏“%1”：").arg(macro) + QStringLiteral("open file failure!");
        break;
    case ProfileBinding::Problem::MacroBadHeader:
        reason = tr("宏“%1”：").arg(macro) + tr("数据解析异常!");
        break;
    case ProfileBinding::Problem::MacroEmpty: reason = tr("宏“%1”没有可下发的步骤").arg(macro); break;
    default: break;
    }
    qCWarning(lcKeyboard).noquote() << "profile binding of key" << key.firstType << "not sent:" << reason;
    return tr("%1：%2").arg(getKeyName(key.firstType), reason);
}

void KeyboardBaseWgt::tellRefusedBindings(const QStringList &lines)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("error"),
                                tr("以下高级键未下发，配置的其余部分已下发：") + QLatin1Char('\n')
                                    + lines.join(QLatin1Char('\n')),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("profileBindingsRefused"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Not waited for: the profile goes on being applied.
    box->open();
}

void KeyboardBaseWgt::onUIProfileClearAdvancedKey()
{
    const QMap<int, KeyInfo> shown = clearShownBindings();
    if (!isLayer0View())
        return;
    m_links.profiles->reportProgress(tr("正在下发高级键数据，请稍等..."), kAdvancedProgress);
    // The profile has no bindings: neither has the keyboard afterwards.
    dropKeyboardBindings(shown.values());
    m_links.profiles->reportProgress(tr("配置下发完成！"), kDone);
}

// --- page re-sync -----------------------------------------------------------------

void KeyboardBaseWgt::onUIProfileKeyColorClear()
{
    // The signals go to everyone: one view sends them.
    if (!isLayer0View())
        return;
    SignalObject *hub = m_links.hub;
    const int page = getKeyConfigPage();
    if (page != PerformancePageId && getAdjustingState()) {
        emit hub->sigStopKeyTest();
        emit hub->sigStopAdjusting();
    }
    if (page != CustomKeyPageId)
        emit hub->sigResetKeyText();
    bool show = false;
    if (page == PerformancePageId) {
        emit hub->sigKeyOptional(SoftwareConfig::instance()->getKeyOptional());
        show = getPerformancePage() != CalibrationSubPageId;
    } else {
        emit hub->sigKeyOptional(false);
    }
    emit hub->sigShowQuickTouchKeyBorder(show);
    if (page == LightingPageId) {
        const bool perKey = getLightingMode() >= LightingModes::kPerKeyShown;
        setKRGBMode(perKey);
        emit hub->sigShowKRGBColor(perKey);
    } else {
        setKRGBMode(false);
    }
    emit hub->sigKeyConfigPage(page);
}
