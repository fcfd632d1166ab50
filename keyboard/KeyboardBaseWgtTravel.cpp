// Per-key travel and rapid trigger: the performance page picks keys on the
// view and asks, through the hub, for a travel of their own, rapid trigger on
// or off, or new rapid-trigger distances. The keys change, the keyboard gets
// the per-key writes and the profile the keys' entries, each handed over once
// per signal. Travel and distances are sent in whole micrometres, each within
// its own range, and the keys show what was sent.

#include "KeyboardBaseWgt.h"

#include "GlobalState.h"
#include "KeyTouchWrites.h"
#include "KeyboardBtn.h"
#include "KeyboardLog.h"
#include "TravelUnits.h"

namespace {

const QColor kOwnSettingsTint(32, 190, 225);
const QColor kOwnTravelTint(139, 58, 58);
const QColor kRapidTriggerTint(46, 139, 87);

double withinTravelRange(double mm) { return umToMm(clampToTravelRange(mmToUm(mm))); }
double withinDistanceRange(double mm) { return umToMm(clampToDistanceRange(mmToUm(mm))); }

void clampDistances(KeyboardBtn *key)
{
    const KeyInfo info = key->getKeyInfo();
    key->setQuickTouchDis(withinDistanceRange(info.quickTouchPressDis),
                          withinDistanceRange(info.quickTouchUpDis));
}

} // namespace

void KeyboardBaseWgt::paintFaces(const QColor &color)
{
    for (KeyboardBtn *key : qAsConst(m_keys))
        key->setBgColor(color);
}

void KeyboardBaseWgt::reportTouchDisSetKeys()
{
    QStringList labels;
    for (const KeyboardBtn *key : qAsConst(m_keys)) {
        if (key->hasOwnTouchDis())
            labels << key->getKeyInfo().keyName;
    }
    if (isVisible())
        emit m_links.hub->sigGetTouchDisSetKeyTexts(labels.join(QLatin1Char(',')));
}

// The layer-0 view changes its checked keys and hands their writes and
// entries over once, also when there were none.
template<typename Change>
void KeyboardBaseWgt::changeCheckedKeys(Change change)
{
    if (!isLayer0View())
        return;
    const QList<KeyInfo> before = keyInfos(true);
    KeyTouchWrites writes;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        if (key->isKeyChecked())
            change(key, writes);
    }
    handOver(writes, before);
}

void KeyboardBaseWgt::onModifyChoosedKeyTouch(double mm)
{
    if (isLayer0View())
        qCDebug(lcKeyboard, "SignalObject::sigModifyChoosedKeyTouch->%02d", m_keyboardModel);
    const double travel = withinTravelRange(mm);
    changeCheckedKeys([travel](KeyboardBtn *key, KeyTouchWrites &writes) {
        key->setKeyTouchDis(travel);
        const KeyInfo info = key->getKeyInfo();
        // A rapid-trigger key keeps its mode; it takes a travel of its own
        // only when it differs from the global one.
        if (!info.isQuickTouch)
            writes.writeKeyMode(info, info.isTouchDisSet, false);
        if (!info.isQuickTouch || info.isTouchDisSet)
            writes.writeTravel(info);
        writes.store(info);
    });
    if (isLayer0View())
        reportTouchDisSetKeys();
}

void KeyboardBaseWgt::onOpenQuickTouchMode()
{
    changeCheckedKeys([](KeyboardBtn *key, KeyTouchWrites &writes) {
        key->setQuickTouch(true);
        clampDistances(key);
        const KeyInfo info = key->getKeyInfo();
        writes.writeKeyMode(info, false, true);
        writes.writeDistances(info);
        writes.store(info);
    });
}

void KeyboardBaseWgt::onCloseQuickTouchMode()
{
    changeCheckedKeys([](KeyboardBtn *key, KeyTouchWrites &writes) {
        key->setQuickTouch(false);
        // Own travel or not is decided in whole micrometres.
        key->setKeyTouchDis(withinTravelRange(key->getKeyInfo().keyTouchDis));
        const KeyInfo info = key->getKeyInfo();
        writes.writeKeyMode(info, info.isTouchDisSet, false);
        writes.writeTravel(info);
        writes.store(info);
    });
}

void KeyboardBaseWgt::onUpdateChooseKeyQuickTouchDis(double press, double release)
{
    const double pressMm = withinDistanceRange(press);
    const double releaseMm = withinDistanceRange(release);
    changeCheckedKeys([pressMm, releaseMm](KeyboardBtn *key, KeyTouchWrites &writes) {
        key->setQuickTouch(true);
        key->setQuickTouchDis(pressMm, releaseMm);
        const KeyInfo info = key->getKeyInfo();
        writes.writeKeyMode(info, false, true);
        writes.writeDistances(info);
        writes.store(info);
    });
}

void KeyboardBaseWgt::onSetChoosedKeyQuickTouck()
{
    if (!isCurrentLayerView())
        return;
    const QList<KeyInfo> before = keyInfos(false);
    QVector<bool> wasRapid;
    wasRapid.reserve(m_keys.size());
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        wasRapid.append(key->isQuickTouch());
        key->setQuickTouch(false);
        if (key->isKeyChecked()) {
            key->resetKeyTouchDis();
            key->setQuickTouch(true);
        }
    }
    MapKB2DockerDB selection;
    KeyTouchWrites stored;
    for (int i = 0; i < m_keys.size(); ++i) {
        const KeyInfo info = m_keys.at(i)->getKeyInfo();
        if (info.isQuickTouch)
            selection.insert(info.firstType, KeyTouchWrites::entryOf(info));
        // Keys that left rapid trigger are stored as they now are.
        if (info.isQuickTouch || wasRapid.at(i))
            stored.store(info);
    }
    sendKeyChange([this, &selection] { m_links.device->setBoardQuickTouch(selection); }, before, Shown::Travel);
    m_links.profiles->UpdateKeyTouchDB(stored.entries());
}

void KeyboardBaseWgt::onUpdateOherKeyTouch()
{
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        if (key->hasOwnTouchDis())
            continue;
        // The global travel changed, not the key's rapid trigger.
        const bool rapidTrigger = key->isQuickTouch();
        key->resetKeyTouchDis();
        key->setQuickTouch(rapidTrigger);
    }
}

void KeyboardBaseWgt::onSetQuickTouchKeyChoosed()
{
    setKeyOptional(true);
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        if (key->isQuickTouch())
            key->setKeyChecked(true);
    }
}

void KeyboardBaseWgt::onShowQuickTouchKeyBorder(bool on)
{
    paintFaces(KeyInfo::plainColor());
    if (!on)
        return;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        if (key->hasOwnTouchDis() || key->isQuickTouch())
            key->setBgColor(kOwnSettingsTint);
    }
}

void KeyboardBaseWgt::onShowTouchDisKeyBorder(bool on)
{
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        if (!key->hasOwnTouchDis() && !key->isQuickTouch())
            key->setHighlight(on);
    }
    paintFaces(KeyInfo::plainColor());
    if (!on)
        return;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        if (key->hasOwnTouchDis())
            key->setBgColor(kOwnTravelTint);
        if (key->isQuickTouch())
            key->setBgColor(kRapidTriggerTint);
    }
}
