#pragma once

#include "BindInfo.h"
#include "KB2Records.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <type_traits>

// What the worker hands to the GUI thread shares no buffer with what it
// keeps. A copy of a Qt container shares its data, and the worker writing
// to its own copy later (in place, once the other copy is gone) races with
// the GUI thread's last read of that data: whether the data is still shared
// is checked without ordering against the other thread. ownedCopy() copies
// down to the strings and lists inside records.
namespace KB2Snapshot {

template<typename T>
T ownedCopy(const T &value);
QString ownedCopy(const QString &text);
QStringList ownedCopy(const QStringList &list);
MACRO_Key ownedCopy(const MACRO_Key &step);
DKSInfo ownedCopy(const DKSInfo &info);
MPTInfo ownedCopy(const MPTInfo &info);
MACROInfo ownedCopy(const MACROInfo &info);
template<typename T>
QList<T> ownedCopy(const QList<T> &list);
template<typename K, typename V>
QMap<K, V> ownedCopy(const QMap<K, V> &map);

// Values without a shared part are copied as they are.
template<typename T>
T ownedCopy(const T &value)
{
    static_assert(std::is_trivially_copyable<T>::value || std::is_same<T, QColor>::value,
                  "a type that may hold shared data needs an ownedCopy of its own");
    return value;
}

inline QString ownedCopy(const QString &text) { return QString(text.constData(), text.size()); }

template<typename T>
QList<T> ownedCopy(const QList<T> &list)
{
    QList<T> out;
    out.reserve(list.size());
    for (const T &item : list)
        out.append(ownedCopy(item));
    return out;
}

inline QStringList ownedCopy(const QStringList &list)
{
    return QStringList(ownedCopy(static_cast<const QList<QString> &>(list)));
}

template<typename K, typename V>
QMap<K, V> ownedCopy(const QMap<K, V> &map)
{
    QMap<K, V> out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out.insert(ownedCopy(it.key()), ownedCopy(it.value()));
    return out;
}

inline MACRO_Key ownedCopy(const MACRO_Key &step)
{
    MACRO_Key out = step;
    out.keyName = ownedCopy(step.keyName);
    return out;
}

inline DKSInfo ownedCopy(const DKSInfo &info)
{
    DKSInfo out = info;
    out.touchDis = ownedCopy(info.touchDis);
    out.bindKey = ownedCopy(info.bindKey);
    out.triggerValue = ownedCopy(info.triggerValue);
    return out;
}

inline MPTInfo ownedCopy(const MPTInfo &info)
{
    MPTInfo out = info;
    out.bindKey = ownedCopy(info.bindKey);
    out.triggerValue = ownedCopy(info.triggerValue);
    return out;
}

inline MACROInfo ownedCopy(const MACROInfo &info)
{
    MACROInfo out = info;
    out.macroName = ownedCopy(info.macroName);
    out.macroKeys = ownedCopy(info.macroKeys);
    return out;
}

} // namespace KB2Snapshot
