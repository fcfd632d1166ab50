// What the keyboard reports, brought onto the keys: their identities, travel
// modes and values, each layer's key assignment, advanced bindings, per-key
// colours and the live figures of the calibration and the key test. After a
// sweep the signals come in this order: travel modes, key assignments,
// travel values, then one call per kind of binding; the travel modes reset
// every key before the values and bindings are applied.
//
// Everything here is outside input: matrices may lack rows or columns, map
// entries may be missing, values may lie outside the keyboard's own range.

#include "KeyboardBaseWgt.h"

#include "GlobalState.h"
#include "KeyConfigPages.h"
#include "KeyTouchWrites.h"
#include "KeyboardBtn.h"
#include "KeyboardLog.h"
#include "MacroFile.h"
#include "SoftwareConfig.h"
#include "TravelUnits.h"

#include <QJsonObject>

#include <algorithm>

namespace {

const QColor kFaceColor(245, 247, 250);

// The value of a cell of a matrix the keyboard sent, when it has that cell.
template<typename T>
bool cellValue(const QList<QList<T>> &matrix, int row, int column, T &value)
{
    if (row < 0 || row >= matrix.size() || column < 0 || column >= matrix.at(row).size())
        return false;
    value = matrix.at(row).at(column);
    return true;
}

// A travel or distance read back, in mm, within the keyboard's own range.
double shownTravel(int um) { return umToMm(clampToTravelRange(um)); }

// What the keyboard cannot tell and the current profile knows: the name of
// the macro a key plays. The keyboard holds only its steps, and the model
// names it after its place ("Macro0"), which is no file; writing that over
// the profile's name would lose the macro the next time it is applied.
template<typename Record>
void keepProfileDetails(Record &, const QJsonObject &)
{
}

void keepProfileDetails(MACROInfo &macro, const QJsonObject &advanced)
{
    const QJsonObject entry = advanced.value(QString::number(macro.key)).toObject();
    const QString name = entry.value(QStringLiteral("macroName")).toString();
    if (entry.value(QStringLiteral("bindItem")).toString() == QLatin1String("MACRO")
        && MacroFile::isValidName(name))
        macro.macroName = name;
}

} // namespace

bool KeyboardBaseWgt::keyCell(int keyType, int &row, int &column) const
{
    const quint8 position = SoftwareConfig::instance()->getKeyPosition(keyValueOf(keyType));
    row = position >> 5;
    column = position & 0x1F;
    return row < SoftwareConfig::MatrixRows && column < SoftwareConfig::MatrixColumns;
}

void KeyboardBaseWgt::onKB2OriginalKeyValueMap(const QMap<int, QList<int>> &rows)
{
    qCDebug(lcKeyboard) << "sigKB2OriginalKeyValueMap" << rows;
    // The n-th key of a matrix row in the picture is the keyboard's n-th
    // occupied cell of that row; a key past the end keeps its identity.
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        const QList<int> row = rows.value(key->getRow());
        const int column = key->getCol();
        if (column < 0 || column >= row.size())
            continue;
        const int type = row.at(column);
        KeyInfo info = key->getKeyInfo();
        info.firstType = type;
        info.keyType = type;
        key->setKeyInfo(info);
        key->updateLayoutKeyType(type);
    }
}

void KeyboardBaseWgt::onKB2LayoutDB(const QVariant &data)
{
    qCDebug(lcKeyboard) << "刷新性能数据";
    if (!isLayer0View())
        return;
    if (data.userType() != qMetaTypeId<MapKB2DockerDB>()) {
        qCWarning(lcKeyboard) << "travel modes read back in an unexpected form ignored:" << data.typeName();
        return;
    }
    const auto modes = data.value<MapKB2DockerDB>();
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        key->clearBindInfo();
        key->setQuickTouch(false);
        key->resetKeyTouchDis();
        key->setBgColor(kFaceColor);
        const KeyTouchEntry entry = modes.value(key->firstType());
        switch (entry.workMode) {
        case KeyTouchEntry::OwnTravel:
            // The entry holds the global travel; the key's own follows with
            // the travel values, and stays sane for a key without a cell.
            key->markOwnTouchDis(shownTravel(entry.travel));
            break;
        case KeyTouchEntry::RapidTrigger: key->setQuickTouch(true); break;
        default: break;
        }
    }
    if (getKeyConfigPage() == PerformancePageId && getPerformancePage() == TravelSubPageId)
        emit m_links.hub->sigShowQuickTouchKeyBorder(true);
    reportTouchDisSetKeys();
}

void KeyboardBaseWgt::onKB2LayoutKey(const QVariant &data)
{
    if (data.userType() != qMetaTypeId<MapKB2DockerKey>()) {
        qCWarning(lcKeyboard) << "key layers read back in an unexpected form ignored:" << data.typeName();
        return;
    }
    const auto layers = data.value<MapKB2DockerKey>();
    const auto found = layers.constFind(m_layerType);
    if (found == layers.cend())
        return;
    const QMap<int, int> &layer = found.value();
    qCDebug(lcKeyboard) << "layer" << m_layerType << layer;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        const int assigned = layer.value(key->firstType(), KeyNone);
        qCDebug(lcKeyboardKeys) << "刷新界面键值显示" << m_layerType << key->firstType() << assigned
                                << getKeyName(assigned);
        key->updateLayoutKeyType(assigned);
    }
    if (getKeyConfigPage() == CustomKeyPageId)
        emit m_links.hub->sigShowFnKeyColor();
    QVariantMap stored;
    for (auto it = layer.cbegin(); it != layer.cend(); ++it)
        stored.insert(QString::number(it.key()), it.value());
    m_links.profiles->UpdateKeyCustomLayer(m_layerType, stored);
}

void KeyboardBaseWgt::onKB2LayoutDis(const QList<QList<quint16>> &travel, const QList<QList<quint16>> &press,
                                     const QList<QList<quint16>> &release)
{
    if (!isLayer0View())
        return;
    qCDebug(lcKeyboard) << "初始化形成数据";
    KeyTouchWrites stored;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        const bool ownTravel = key->hasOwnTouchDis();
        const bool rapidTrigger = key->isQuickTouch();
        int row = 0;
        int column = 0;
        quint16 travelUm = 0;
        quint16 pressUm = 0;
        quint16 releaseUm = 0;
        if (keyCell(key->firstType(), row, column) && cellValue(travel, row, column, travelUm)
            && cellValue(press, row, column, pressUm) && cellValue(release, row, column, releaseUm)) {
            if (ownTravel || rapidTrigger)
                key->setKeyTouchDis(shownTravel(travelUm));
            if (rapidTrigger)
                key->setQuickTouchDis(shownTravel(pressUm), shownTravel(releaseUm));
            else
                key->setQuickTouchDis(getQuickTouchPressDis(), getQuickTouchUpDis());
        }
        stored.store(key->getKeyInfo());
    }
    m_links.profiles->UpdateKeyTouchDB(stored.entries());
}

template<typename Map, typename Record>
bool KeyboardBaseWgt::announceBindings(const QVariant &data, Record KeyInfo::*field, BindKeyType type)
{
    if (data.userType() != qMetaTypeId<Map>())
        return false;
    const Map bindings = data.value<Map>();
    const QJsonObject advanced =
        m_links.profiles->currentProfile().value(QStringLiteral("AdvancedKey")).toObject();
    // The keys show the binding once the advanced-key page has taken it and
    // answers with sigBindFinished.
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        const auto found = bindings.constFind(key->firstType());
        if (found == bindings.cend())
            continue;
        auto record = found.value();
        keepProfileDetails(record, advanced);
        KeyInfo copy = key->getKeyInfo();
        copy.*field = record;
        emit m_links.hub->sigDeviceAdvanceBind(copy, type);
        m_links.profiles->UpdateBoardAdvancedKey(QVariant::fromValue(record));
    }
    return true;
}

void KeyboardBaseWgt::onKB2AdvancedKey(const QVariant &data)
{
    if (!isCurrentLayerView())
        return;
    const bool known = announceBindings<MapKB2DockerTDKS>(data, &KeyInfo::dksInfo, BindDKS)
                       || announceBindings<MapKB2DockerMT>(data, &KeyInfo::mtInfo, BindMT)
                       || announceBindings<MapKB2DockerTGL>(data, &KeyInfo::tglInfo, BindTGL)
                       || announceBindings<MapKB2DockerMPT>(data, &KeyInfo::mptInfo, BindMPT)
                       || announceBindings<MapKB2DockerEND>(data, &KeyInfo::endInfo, BindEND)
                       || announceBindings<MapKB2DockerSOCD>(data, &KeyInfo::socdInfo, BindSOCD)
                       || announceBindings<MapKB2DockerRS>(data, &KeyInfo::rsInfo, BindRS)
                       || announceBindings<MapKB2DockerMACRO>(data, &KeyInfo::macroInfo, BindMACRO);
    if (!known)
        qCWarning(lcKeyboard) << "bindings read back in an unexpected form ignored:" << data.typeName();
}

void KeyboardBaseWgt::onKB2UpdateKRGBInfo(const QMap<int, QColor> &colors)
{
    if (getKeyConfigPage() != LightingPageId)
        return;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        const QColor color = colors.value(key->firstType());
        key->setBgColor(color);
        qCDebug(lcKeyboardKeys) << "设置按键的RGB颜色：" << key->firstType() << key->getKeyText() << color;
    }
}

void KeyboardBaseWgt::onUpdateAdjustingData(const QList<QList<quint16>> &readings,
                                            const QList<QList<quint16>> &depths)
{
    if (!isCurrentLayerView() || getKeyConfigPage() != PerformancePageId
        || getPerformancePage() != CalibrationSubPageId)
        return;
    quint16 deepest = 0;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        key->setBgColor(kFaceColor);
        // The RESET key sits where the Fn1 key is reported.
        const int type = key->firstType() == KeyReset ? KeyFn1 : key->firstType();
        int row = 0;
        int column = 0;
        quint16 reading = 0;
        quint16 depth = 0;
        if (!keyCell(type, row, column) || !cellValue(readings, row, column, reading)
            || !cellValue(depths, row, column, depth)) {
            qCDebug(lcKeyboardKeys) << "坐标异常" << key->getKeyText() << type << keyValueOf(type) << row
                                    << column;
            continue;
        }
        qCDebug(lcKeyboardKeys) << key->getKeyText() << reading << depth << row << column << type
                                << keyValueOf(type);
        key->setAdjustingData(depth, reading);
        deepest = std::max(deepest, depth);
    }
    emit m_links.hub->sigUpdateAdjustingPageMMData(deepest);
}

void KeyboardBaseWgt::onUpdateMMData(const QList<QList<quint16>> &depths, const QList<QList<quint8>> &states)
{
    if (!isCurrentLayerView() || getKeyConfigPage() != PerformancePageId
        || getPerformancePage() != TravelSubPageId)
        return;
    quint16 deepest = 0;
    int deepestRow = 0;
    int deepestColumn = 0;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        int row = 0;
        int column = 0;
        quint16 depth = 0;
        if (!keyCell(key->firstType(), row, column) || !cellValue(depths, row, column, depth)) {
            qCDebug(lcKeyboardKeys) << "坐标异常" << key->getKeyText() << key->firstType()
                                    << keyValueOf(key->firstType()) << row << column;
            continue;
        }
        qCDebug(lcKeyboardKeys) << key->getKeyText() << depth << row << column;
        // A later key wins a tie.
        if (depth >= deepest) {
            deepest = depth;
            deepestRow = row;
            deepestColumn = column;
        }
    }
    quint8 state = 0;
    cellValue(states, deepestRow, deepestColumn, state);
    emit m_links.hub->sigUpdateAdjustingPageMMData2(deepest, state >= 1 && state <= 7);
}
