#include "AdvancedKeyEntry.h"

#include "BindInfo.h"

#include <QJsonArray>

namespace {

template<typename T>
QJsonArray toArray(const QList<T> &list)
{
    QJsonArray array;
    for (const T &value : list)
        array.append(value);
    return array;
}

QJsonObject switchEntry(const char *bindItem, int switchType)
{
    return {{QStringLiteral("bindItem"), QLatin1String(bindItem)},
            {QStringLiteral("switchType"), switchType}};
}

} // namespace

bool AdvancedKeyEntry::fromRecord(const QVariant &record, int &key, QJsonObject &entry)
{
    const int type = record.userType();
    if (type == qMetaTypeId<DKSInfo>()) {
        const auto r = record.value<DKSInfo>();
        key = r.key;
        entry = {{QStringLiteral("bindItem"), QStringLiteral("TDKS")},
                 {QStringLiteral("bindKey"), toArray(r.bindKey)},
                 {QStringLiteral("triggerValue"), QJsonArray::fromStringList(r.triggerValue)},
                 {QStringLiteral("touchDis"), toArray(r.touchDis)}};
    } else if (type == qMetaTypeId<MTInfo>()) {
        const auto r = record.value<MTInfo>();
        key = r.key;
        entry = {{QStringLiteral("bindItem"), QStringLiteral("MT")},
                 {QStringLiteral("pressType"), r.pressType},
                 {QStringLiteral("clickType"), r.clickType},
                 {QStringLiteral("delay"), r.delay}};
    } else if (type == qMetaTypeId<TGLInfo>()) {
        const auto r = record.value<TGLInfo>();
        key = r.key;
        entry = {{QStringLiteral("bindItem"), QStringLiteral("TGL")},
                 {QStringLiteral("switchType"), r.switchType},
                 {QStringLiteral("delay"), r.delay}};
    } else if (type == qMetaTypeId<MPTInfo>()) {
        const auto r = record.value<MPTInfo>();
        key = r.key;
        entry = {{QStringLiteral("bindItem"), QStringLiteral("MPT")},
                 {QStringLiteral("bindKey"), toArray(r.bindKey)},
                 {QStringLiteral("triggerValue"), toArray(r.triggerValue)}};
    } else if (type == qMetaTypeId<ENDInfo>()) {
        const auto r = record.value<ENDInfo>();
        key = r.key;
        entry = switchEntry("END", r.switchType);
    } else if (type == qMetaTypeId<SOCDInfo>()) {
        const auto r = record.value<SOCDInfo>();
        key = r.key;
        entry = switchEntry("SOCD", r.switchType);
    } else if (type == qMetaTypeId<RSInfo>()) {
        const auto r = record.value<RSInfo>();
        key = r.key;
        entry = switchEntry("RS", r.switchType);
    } else if (type == qMetaTypeId<MACROInfo>()) {
        // The steps live in the macro's own file.
        const auto r = record.value<MACROInfo>();
        key = r.key;
        entry = {{QStringLiteral("bindItem"), QStringLiteral("MACRO")},
                 {QStringLiteral("macroName"), r.macroName}};
    } else {
        return false;
    }
    return true;
}
