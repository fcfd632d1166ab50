/*
 * Carries the sections of a profile into the key-state table and on to the keyboard as records.
 * Remaps, travels and bindings each have a slot, which also undoes what the keyboard holds beyond
 * the profile. membersByKey hands the entries over in key order, and entries for keys the table
 * lacks are skipped. The binding slots clear the table before sending, since key modes are written
 * from what it holds, and they report completion, so they have to run after the other sections.
 * The last slot only brings the open page back in step.
 */
#include "ProfileApplier.h"

#include "BindingRecords.h"
#include "GlobalState.h"
#include "KeyConfigPages.h"
#include "KeyRecord.h"
#include "KeyStateTable.h"
#include "KeyTouchWrites.h"
#include "KeyboardLog.h"
#include "LightingModes.h"
#include "ProfileBinding.h"
#include "ProfileNumber.h"
#include "SoftwareConfig.h"
#include "TravelUnits.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

// The texts keep the translation context of the keyboard view, where the
// user meets them.

namespace {

constexpr int kEmptySlot = 255;
// Percentages for reportProgress. The first is reported again with every full remap record, so the
// figure stays at 45 while remaps go out.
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
    // The keys are compared as numbers: "10" sorts before "9" as text, but after it here.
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

// A travel from the profile, in mm within the keyboard's range.
double profileTravel(int um) { return umToMm(clampToTravelRange(um)); }
// A rapid-trigger distance from the profile, in mm within the range of
// distances.
double profileDistance(int um) { return umToMm(clampToDistanceRange(um)); }

// Remaps of one layer, 14 to a record; a record goes out once full.
class LayerRemaps
{
public:
    LayerRemaps() { clear(); }

    template<typename Send>
    void add(int layer, int keyId, int target, Send send)
    {
        m_layers[m_count] = layer;
        m_keyIds[m_count] = keyId;
        m_targets[m_count] = target;
        // Twenty remaps make one full record here and a second one from finish, with 6 used slots
        // and 8 holding 255. Clearing after each record keeps old remaps out of the next one.
        if (++m_count == KB2ActionData::kSlots) {
            send(m_layers, m_keyIds, m_targets);
            clear();
        }
    }

    // Sends even when no slot is filled: after exactly 14 remaps the full record has already gone,
    // and this one holds 255 throughout. The caller decides whether a closing record is wanted.
    template<typename Send>
    void finish(Send send)
    {
        send(m_layers, m_keyIds, m_targets);
        clear();
    }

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

ProfileApplier::ProfileApplier(KeyStateTable &table, const KeyboardViewLinks &links, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_links(links)
{
}

// --- "KeyCustom" ----------------------------------------------------------------

void ProfileApplier::onUIProfileLayoutKey(const QVariantHash &section)
{
    // A layer the section lacks gives an empty map, so its keys are reset and the keyboard's
    // remaps of that layer are undone.
    for (int layer = 0; layer < KeyStateTable::LayerCount; ++layer)
        applyLayer(layer, section.value(QStringLiteral("fn%1-layout").arg(layer)).toMap());
}

void ProfileApplier::applyLayer(int layer, const QVariantMap &remaps)
{
    // Keys the keyboard has remapped on this layer, as the table holds them.
    QSet<int> remapped;
    for (int i = 0; i < m_table.keyCount(); ++i) {
        const KeyInfo &key = m_table.key(layer, i);
        // Has to be read before resetAssignment, which puts the key's own assignment back and so
        // removes the trace of the remap.
        if (key.keyType != key.firstType)
            remapped.insert(key.firstType);
        m_table.edit(layer, i, &KeyRecord::resetAssignment);
    }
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
        m_links.profiles->reportProgress(
            QCoreApplication::translate("KeyboardBaseWgt", "正在下发按键模式数据，请稍等..."),
            kRecordProgress);
    };
    LayerRemaps records;
    for (const auto &member : membersByKey(remaps)) {
        const int index = m_table.indexOf(layer, member.first);
        if (index < 0)
            continue;
        const int target = member.second.toInt();
        // A skipped entry keeps its id in remapped. If the keyboard had the key remapped, it is
        // therefore restored to its own value below instead of keeping the old remap.
        if (getKeyName(target).isEmpty()) {
            qCWarning(lcKeyboard) << "layer" << layer << "key" << member.first
                                  << "left as it is: no key has the number" << member.second;
            continue;
        }
        // Refused as a drop or a pick is: layer n cannot carry the keys
        // that switch to layers 1..n.
        if (!KeyRecord::layerMayHold(layer, target)) {
            qCWarning(lcKeyboard) << "layer" << layer << "key" << member.first
                                  << "left as it is: the layer cannot hold" << getKeyName(target);
            continue;
        }
        m_table.edit(layer, index, [target](KeyInfo &k) { KeyRecord::assign(k, target); });
        // Taken off the restore list, or the loop further down would overwrite the new target.
        // With keys 4 and 5 remapped on the keyboard and only 4 named by the profile, 4 goes out
        // with its new target and 5 with target 5.
        remapped.remove(member.first);
        records.add(layer, m_table.key(layer, index).firstType, target, sendFull);
    }
    // What the keyboard has remapped and the profile does not name goes
    // back to the key's own, as the table now holds it.
    QList<int> restored = remapped.values();
    std::sort(restored.begin(), restored.end());
    for (int keyId : qAsConst(restored))
        records.add(layer, keyId, keyId, sendFull);
    // A layer the profile does not name and the keyboard has not remapped sends nothing at all. A
    // named layer gets its closing record even if all its entries were skipped.
    if (!remaps.isEmpty() || !restored.isEmpty())
        records.finish(send);
    qCDebug(lcKeyboard) << "profile layer" << layer << "applied; restored" << restored << "sent" << sent;
}

// --- "KeyTouchDB" ---------------------------------------------------------------

// The global travel the profile gives the keyboard (its "KeyPerformance"
// section went out just before): keys that follow the global travel follow
// this one, not the keyboard's old one, which would otherwise become a
// travel of their own that nobody chose.
int ProfileApplier::profileGlobalUm() const
{
    const QVariantHash performance =
        m_links.profiles->currentProfile().value(QStringLiteral("KeyPerformance")).toObject().toVariantHash();
    return ProfileNumber::micrometres(performance, QStringLiteral("global-key-touch"),
                                      mmToUm(getGlobalTouchDis()), mmToUm(getMinTouchDis()),
                                      mmToUm(getMaxTouchDis()));
}

void ProfileApplier::onUIProfileLayoutDB(const QVariantHash &section)
{
    const int globalUm = profileGlobalUm();
    const double globalMm = umToMm(globalUm);
    // Done for the whole layer first, so keys the section does not name follow the profile's
    // global travel too.
    m_table.editLayer(0, [globalMm](KeyInfo &k) { KeyRecord::followGlobalTouchDis(k, globalMm); });
    for (const auto &member : membersByKey(toMap(section))) {
        const int index = m_table.indexOf(0, member.first);
        if (index < 0)
            continue;
        const QVariantMap entry = member.second.toMap();
        const int mode = entry.value(QStringLiteral("work-mode")).toInt();
        // An entry in global mode takes the profile's global travel, whatever its own keyTouchDis
        // says. A missing travel or distance reads as 0 and is brought into range when it is
        // stored.
        const int travel = mode == KeyTouchEntry::GlobalTravel
                               ? globalUm
                               : entry.value(QStringLiteral("keyTouchDis")).toInt();
        const int press = entry.value(QStringLiteral("quickTouchPressDis")).toInt();
        const int release = entry.value(QStringLiteral("quickTouchUpDis")).toInt();
        qCDebug(lcKeyboardKeys) << "profile travel" << member.first << umToMm(travel) << umToMm(press)
                                << umToMm(release);
        m_table.edit(0, index, [=](KeyInfo &k) {
            KeyRecord::followGlobalTouchDis(k, globalMm);
            // The record decides in whole micrometres whether this is a
            // travel of its own.
            KeyRecord::setTouchDis(k, profileTravel(travel), globalMm);
            k.quickTouchPressDis = profileDistance(press);
            k.quickTouchUpDis = profileDistance(release);
            if (mode == KeyTouchEntry::RapidTrigger)
                k.isQuickTouch = true;
        });
    }
    QStringList ownTravel;
    // Every key is written, also the ones the section does not name; the
    // key mode carries the bindings held now.
    KeyTouchWrites writes;
    for (int i = 0; i < m_table.keyCount(); ++i) {
        const KeyInfo &info = m_table.key(0, i);
        if (info.isTouchDisSet)
            ownTravel << info.keyName;
        // Own travel and rapid trigger exclude each other in the key mode: a key with both set is
        // written as rapid trigger. The distances follow only in that case.
        writes.writeKeyMode(info, !info.isQuickTouch && info.isTouchDisSet, info.isQuickTouch);
        writes.writeTravel(info);
        if (info.isQuickTouch)
            writes.writeDistances(info);
    }
    emit m_links.hub->sigGetTouchDisSetKeyTexts(ownTravel.join(QLatin1Char(',')));
    m_links.device->setBoardKeyParams(writes.params());
}

// --- "AdvancedKey" --------------------------------------------------------------

QMap<int, KeyInfo> ProfileApplier::clearShownBindings()
{
    // Only layer 0 is cleared here; the callers see to layers 1-3, one through sigDeleteKeyBind,
    // the other with a loop. The result holds bound keys only, though sigDelHighKey goes out for
    // every key.
    QMap<int, KeyInfo> shown;
    for (int i = 0; i < m_table.keyCount(); ++i) {
        // A copy, not a reference: the edit below empties the binding in the table, while the map
        // and the signal need it as it was.
        const KeyInfo info = m_table.key(0, i);
        if (info.bindType != BindNone)
            shown.insert(info.firstType, info);
        m_table.edit(0, i, &BindingRecords::clearBinding);
        emit m_links.hub->sigDelHighKey(info);
    }
    return shown;
}

void ProfileApplier::dropKeyboardBindings(const QList<KeyInfo> &bindings)
{
    // The callers have cleared layer 0's bindings by now, so the key modes written here cannot
    // bring the dropped ones back. The modes are collected and sent once, after all the clears,
    // which would otherwise reset them.
    KeyTouchWrites flags;
    for (const KeyInfo &binding : bindings) {
        qCDebug(lcKeyboard) << "binding not in the profile removed from the keyboard:" << binding.firstType
                            << binding.bindType;
        m_links.device->clearAdvancedKey(binding.firstType, binding.bindType);
        const int index = m_table.indexOf(0, binding.firstType);
        if (index < 0)
            continue;
        const KeyInfo &key = m_table.key(0, index);
        if (key.isQuickTouch || key.isTouchDisSet) {
            // Clearing sends key mode 0; the key's own travel and rapid
            // trigger go back on.
            flags.writeKeyMode(key, !key.isQuickTouch && key.isTouchDisSet, key.isQuickTouch);
        }
    }
    if (!flags.params().isEmpty())
        m_links.device->setBoardKeyParams(flags.params());
}

void ProfileApplier::onUIProfileAdvancedKey(const QVariantHash &section)
{
    const QMap<int, KeyInfo> shown = clearShownBindings();
    m_links.profiles->reportProgress(
        QCoreApplication::translate("KeyboardBaseWgt", "正在下发高级键数据，请稍等..."), kAdvancedProgress);
    emit m_links.hub->sigClearAllKeyBind();

    struct Member {
        KeyInfo info;
        ProfileBinding binding;
        // The keyboard's own macro, which it still holds on the key.
        bool kept = false;
    };
    QList<Member> members;
    QMap<int, int> profileTypes; // key id -> type, pair partners included
    for (const auto &member : membersByKey(toMap(section))) {
        const int index = m_table.indexOf(0, member.first);
        if (index < 0)
            continue;
        // Copied after the clearing, so no part of an old binding is mixed into the one being
        // read.
        KeyInfo info = m_table.key(0, index);
        const ProfileBinding binding = ProfileBinding::read(member.second.toMap(), info);
        qCDebug(lcKeyboard) << "切换高级键配置" << binding.bindItem();
        if (binding.problem() == ProfileBinding::Problem::UnknownType) {
            qCWarning(lcKeyboard) << "profile binding of key" << member.first << "skipped: unknown type"
                                  << binding.bindItem();
            continue;
        }
        const KeyInfo held = shown.value(info.firstType);
        // Keeping needs both sides: the profile refers to the keyboard's own macro, and the
        // keyboard still had a macro on this key. The macro data then comes from the snapshot, as
        // the table has been cleared.
        const bool kept =
            binding.problem() == ProfileBinding::Problem::KeyboardMacro && held.bindType == BindMACRO;
        if (kept) {
            info.macroInfo = held.macroInfo;
            info.macroInfo.macroName.clear();
        }
        members.append({info, binding, kept});
        // A binding that cannot be sent stays in members, so that it is reported, but not in
        // profileTypes: whatever the keyboard had on that key then counts as dropped.
        if (!binding.isSendable() && !kept)
            continue;
        profileTypes.insert(info.firstType, binding.type());
        // With key 4 paired to 7, both ids are entered, so a binding of the same type held on 7 is
        // not dropped although the section may name only 4.
        if (binding.partner() >= 0)
            profileTypes.insert(binding.partner(), binding.type());
    }

    // Bindings the keyboard holds and the profile does not (or of another
    // type) go first, also from layers 1-3; they free the keyboard's macro
    // numbers for the profile's macros.
    QList<KeyInfo> dropped;
    for (const KeyInfo &binding : shown) {
        // While connected, KeyboardState takes this signal at once and clears the binding from all
        // four layers.
        emit m_links.hub->sigDeleteKeyBind(binding);
        // A key absent from profileTypes reads as BindNone, which no entry of the snapshot has, so
        // its binding is dropped. One of the same type is not cleared first; its new record is
        // sent over it below.
        if (profileTypes.value(binding.firstType, BindNone) != binding.bindType)
            dropped.append(binding);
    }
    dropKeyboardBindings(dropped);

    QStringList refused;
    int macros = 0;
    for (const Member &m : qAsConst(members)) {
        const KeyInfo &k = m.info;
        // The counter moves only for macros that are sendable or kept, so refused ones take no
        // place. Members are in key order, which gives the places to the lowest key ids; once
        // kMacroSlots are taken, each further macro is refused.
        if (m.binding.type() == BindMACRO && (m.binding.isSendable() || m.kept)
            && ++macros > KB2ActionData::kMacroSlots) {
            refused << QCoreApplication::translate("KeyboardBaseWgt", "%1：键盘最多保存%2个宏")
                           .arg(getKeyName(k.firstType))
                           .arg(KB2ActionData::kMacroSlots);
            continue;
        }
        // Nothing is sent for a kept macro, as the keyboard has it already; only the hub is told.
        if (m.kept) {
            emit m_links.hub->sigDeviceAdvanceBind(k, BindMACRO);
            continue;
        }
        if (!m.binding.isSendable()) {
            refused << refusalText(k, m.binding);
            continue;
        }
        if (!BindingRecords::send(*m_links.device, BindingRecords::recordOf(k)))
            continue;
        emit m_links.hub->sigDeviceAdvanceBind(k, m.binding.type());
    }
    // Completion is reported even with refused bindings; the list of those follows as one message,
    // a line for each.
    reportAllSent();
    if (!refused.isEmpty())
        emit bindingsRefused(
            QCoreApplication::translate("KeyboardBaseWgt", "以下高级键未下发，配置的其余部分已下发：")
            + QLatin1Char('\n') + refused.join(QLatin1Char('\n')));
}

QString ProfileApplier::refusalText(const KeyInfo &key, const ProfileBinding &binding)
{
    const QString macro = key.macroInfo.macroName;
    QString reason;
    // UnknownType entries do not get here, being skipped while the section is read. The default
    // branch leaves the reason empty.
    switch (binding.problem()) {
    case ProfileBinding::Problem::NoTravel:
        reason = QCoreApplication::translate("KeyboardBaseWgt", "数据解析异常!");
        break;
    case ProfileBinding::Problem::MacroInvalidName:
        reason = QCoreApplication::translate("KeyboardBaseWgt", "宏名称“%1”不是有效的文件名").arg(macro);
        break;
    case ProfileBinding::Problem::MacroCannotOpen:
        reason = QCoreApplication::translate("KeyboardBaseWgt", "宏“%1”：").arg(macro)
                 + QStringLiteral("open file failure!");
        break;
    case ProfileBinding::Problem::MacroBadHeader:
        reason = QCoreApplication::translate("KeyboardBaseWgt", "宏“%1”：").arg(macro)
                 + QCoreApplication::translate("KeyboardBaseWgt", "数据解析异常!");
        break;
    case ProfileBinding::Problem::KeyboardMacro:
        reason = QCoreApplication::translate("KeyboardBaseWgt", "键盘在这个按键上已没有它自己的宏");
        break;
    case ProfileBinding::Problem::MacroEmpty:
        reason = QCoreApplication::translate("KeyboardBaseWgt", "宏“%1”没有可下发的步骤").arg(macro);
        break;
    default: break;
    }
    qCWarning(lcKeyboard).noquote() << "profile binding of key" << key.firstType << "not sent:" << reason;
    // Both texts go in with one arg call, so a percent sign and digit inside the key name cannot
    // be taken for the place of the reason, as chained calls would allow.
    return QCoreApplication::translate("KeyboardBaseWgt", "%1：%2").arg(getKeyName(key.firstType), reason);
}

void ProfileApplier::onUIProfileClearAdvancedKey()
{
    const QMap<int, KeyInfo> shown = clearShownBindings();
    // Starts at 1 because clearShownBindings has dealt with layer 0.
    for (int layer = 1; layer < KeyStateTable::LayerCount; ++layer)
        m_table.editLayer(layer, &BindingRecords::clearBinding);
    m_links.profiles->reportProgress(
        QCoreApplication::translate("KeyboardBaseWgt", "正在下发高级键数据，请稍等..."), kAdvancedProgress);
    // The profile has no bindings: neither has the keyboard afterwards.
    dropKeyboardBindings(shown.values());
    reportAllSent();
}

// Every record of the profile has been handed to the device data model by
// now; "done" and 100 % are decided here and nowhere else.
void ProfileApplier::reportAllSent()
{
    m_links.profiles->reportProgress(QCoreApplication::translate("KeyboardBaseWgt", "配置下发完成！"), kDone);
}

// --- page re-sync -----------------------------------------------------------------

void ProfileApplier::onUIProfileKeyColorClear()
{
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
    // Per-key colouring is on only here, from mode kPerKeyShown upwards. Other pages just switch
    // the mode off without sigShowKRGBColor, so this slot does not ask for a repaint there.
    if (page == LightingPageId) {
        const bool perKey = getLightingMode() >= LightingModes::kPerKeyShown;
        setKRGBMode(perKey);
        emit hub->sigShowKRGBColor(perKey);
    } else {
        setKRGBMode(false);
    }
    // Emitted last, once the modes and signals above reflect the page.
    emit hub->sigKeyConfigPage(page);
}
