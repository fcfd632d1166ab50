#include "KeyReadBack.h"

#include "AdvancedKeyTypes.h"
#include "BindingRecords.h"
#include "GlobalState.h"
#include "KeyCells.h"
#include "KeyConfigPages.h"
#include "KeyRecord.h"
#include "KeyStateTable.h"
#include "KeyTouchWrites.h"
#include "KeyboardLog.h"
#include "MacroFile.h"
#include "TravelUnits.h"

#include <QJsonObject>

namespace {

// A travel read back, in mm, within the keyboard's own range.
double shownTravel(int um) { return umToMm(clampToTravelRange(um)); }
// A rapid-trigger distance read back, in mm, within the range of distances.
double shownDistance(int um) { return umToMm(clampToDistanceRange(um)); }

// What the keyboard cannot tell and the current profile knows: the name of
// the macro a key plays. The keyboard holds only its steps, and the model
// names it after its place ("Macro0"), which is no file; writing that over
// the profile's name would lose the macro the next time it is applied. A
// macro no profile names is the keyboard's own: no name, no file.
void keepProfileDetails(QVariant &record, const QJsonObject &advanced)
{
    if (record.userType() != qMetaTypeId<MACROInfo>())
        return;
    auto macro = record.value<MACROInfo>();
    const QJsonObject entry = advanced.value(QString::number(macro.key)).toObject();
    const QString name = entry.value(QStringLiteral("macroName")).toString();
    const AdvancedKeyType *type =
        AdvancedKeyTypes::ofProfileItem(entry.value(QStringLiteral("bindItem")).toString());
    const bool named = type && type->type == BindMACRO && MacroFile::isValidName(name);
    macro.macroName = named ? name : QString();
    record = QVariant::fromValue(macro);
}

} // namespace

KeyReadBack::KeyReadBack(KeyStateTable &table, const KeyboardViewLinks &links, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_links(links)
{
}

void KeyReadBack::onKB2OriginalKeyValueMap(const QMap<int, QList<int>> &rows)
{
    qCDebug(lcKeyboard) << "sigKB2OriginalKeyValueMap" << rows;
    // The n-th key of a matrix row in the picture is the keyboard's n-th
    // occupied cell of that row; a key past the end keeps its identity.
    for (int i = 0; i < m_table.keyCount(); ++i) {
        const QList<int> row = rows.value(m_table.matrixRow(i));
        const int column = m_table.matrixColumn(i);
        if (column < 0 || column >= row.size())
            continue;
        const int type = row.at(column);
        for (int layer = 0; layer < KeyStateTable::LayerCount; ++layer) {
            m_table.edit(layer, i, [type](KeyInfo &k) {
                k.firstType = type;
                KeyRecord::assign(k, type);
            });
        }
    }
}

void KeyReadBack::onKB2LayoutDB(const QVariant &data)
{
    qCDebug(lcKeyboard) << "刷新性能数据";
    if (data.userType() != qMetaTypeId<MapKB2DockerDB>()) {
        qCWarning(lcKeyboard) << "travel modes read back in an unexpected form ignored:" << data.typeName();
        return;
    }
    const auto modes = data.value<MapKB2DockerDB>();
    // A binding belongs to the key on every layer; the keyboard's own
    // bindings follow this report.
    for (int layer = 1; layer < KeyStateTable::LayerCount; ++layer)
        m_table.editLayer(layer, [](KeyInfo &k) { BindingRecords::clearBinding(k); });
    QStringList ownTravel;
    for (int i = 0; i < m_table.keyCount(); ++i) {
        const KeyTouchEntry entry = modes.value(m_table.key(0, i).firstType);
        m_table.edit(0, i, [&entry](KeyInfo &k) {
            BindingRecords::clearBinding(k);
            KeyRecord::resetTouchDis(k);
            k.keyColor = KeyInfo::plainColor();
            switch (entry.workMode) {
            case KeyTouchEntry::OwnTravel:
                // The entry holds the global travel; the key's own follows
                // with the travel values, and stays sane for a key without a
                // cell.
                KeyRecord::markOwnTouchDis(k, shownTravel(entry.travel));
                break;
            case KeyTouchEntry::RapidTrigger: k.isQuickTouch = true; break;
            default: break;
            }
        });
        if (m_table.key(0, i).isTouchDisSet)
            ownTravel << m_table.key(0, i).keyName;
    }
    if (getKeyConfigPage() == PerformancePageId && getPerformancePage() == TravelSubPageId)
        emit m_links.hub->sigShowQuickTouchKeyBorder(true);
    emit m_links.hub->sigGetTouchDisSetKeyTexts(ownTravel.join(QLatin1Char(',')));
}

void KeyReadBack::onKB2LayoutKey(const QVariant &data)
{
    if (data.userType() != qMetaTypeId<MapKB2DockerKey>()) {
        qCWarning(lcKeyboard) << "key layers read back in an unexpected form ignored:" << data.typeName();
        return;
    }
    const auto layers = data.value<MapKB2DockerKey>();
    bool shown = false;
    for (int layer = 0; layer < KeyStateTable::LayerCount; ++layer) {
        const auto found = layers.constFind(layer);
        if (found == layers.cend())
            continue;
        const QMap<int, int> &assigned = found.value();
        qCDebug(lcKeyboard) << "layer" << layer << assigned;
        m_table.editLayer(layer, [layer, &assigned](KeyInfo &k) {
            const int type = assigned.value(k.firstType, KeyNone);
            qCDebug(lcKeyboardKeys) << "刷新界面键值显示" << layer << k.firstType << type << getKeyName(type);
            KeyRecord::assign(k, type);
        });
        QVariantMap stored;
        for (auto it = assigned.cbegin(); it != assigned.cend(); ++it)
            stored.insert(QString::number(it.key()), it.value());
        m_links.profiles->UpdateKeyCustomLayer(layer, stored);
        shown = true;
    }
    if (shown && getKeyConfigPage() == CustomKeyPageId)
        emit m_links.hub->sigShowFnKeyColor();
}

void KeyReadBack::onKB2LayoutDis(const QList<QList<quint16>> &travel, const QList<QList<quint16>> &press,
                                 const QList<QList<quint16>> &release)
{
    qCDebug(lcKeyboard) << "初始化形成数据";
    KeyTouchWrites stored;
    for (int i = 0; i < m_table.keyCount(); ++i) {
        const KeyInfo &key = m_table.key(0, i);
        int row = 0;
        int column = 0;
        quint16 travelUm = 0;
        quint16 pressUm = 0;
        quint16 releaseUm = 0;
        if (KeyCells::cellOf(key.firstType, row, column) && KeyCells::valueAt(travel, row, column, travelUm)
            && KeyCells::valueAt(press, row, column, pressUm)
            && KeyCells::valueAt(release, row, column, releaseUm)) {
            m_table.edit(0, i, [&](KeyInfo &k) {
                if (k.isTouchDisSet || k.isQuickTouch)
                    KeyRecord::setTouchDis(k, shownTravel(travelUm));
                if (k.isQuickTouch) {
                    k.quickTouchPressDis = shownDistance(pressUm);
                    k.quickTouchUpDis = shownDistance(releaseUm);
                } else {
                    k.quickTouchPressDis = getQuickTouchPressDis();
                    k.quickTouchUpDis = getQuickTouchUpDis();
                }
            });
        }
        stored.store(m_table.key(0, i));
    }
    m_links.profiles->UpdateKeyTouchDB(stored.entries());
}

void KeyReadBack::onKB2AdvancedKey(const QVariant &data)
{
    BindKeyType type = BindNone;
    QMap<int, QVariant> records;
    if (!BindingRecords::readBack(data, type, records)) {
        qCWarning(lcKeyboard) << "bindings read back in an unexpected form ignored:" << data.typeName();
        return;
    }
    const int layer = g_currentLayer;
    if (!KeyStateTable::isLayer(layer))
        return;
    const QJsonObject advanced =
        m_links.profiles->currentProfile().value(QStringLiteral("AdvancedKey")).toObject();
    for (int i = 0; i < m_table.keyCount(); ++i) {
        const auto found = records.constFind(m_table.key(layer, i).firstType);
        if (found == records.cend())
            continue;
        QVariant record = found.value();
        keepProfileDetails(record, advanced);
        // The key's own bindType stays: the page sets it as it adds the row.
        KeyInfo copy = m_table.key(layer, i);
        BindingRecords::setRecord(copy, record, false);
        emit m_links.hub->sigDeviceAdvanceBind(copy, type);
        m_links.profiles->UpdateBoardAdvancedKey(record);
    }
}

void KeyReadBack::onKB2UpdateKRGBInfo(const QMap<int, QColor> &colors)
{
    if (getKeyConfigPage() != LightingPageId)
        return;
    for (int layer = 0; layer < KeyStateTable::LayerCount; ++layer) {
        m_table.editLayer(layer, [&colors](KeyInfo &k) {
            k.keyColor = colors.value(k.firstType);
            qCDebug(lcKeyboardKeys) << "设置按键的RGB颜色：" << k.firstType << k.keyName << k.keyColor;
        });
    }
}
