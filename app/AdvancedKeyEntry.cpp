/*
 * Converts a binding record held in a QVariant to and from the JSON entry a profile stores. Both
 * directions go through two lookups: the shared type table, which ties a record type to its
 * "bindItem" text, and the local rows, which hold the code for that record's fields. A row wraps a
 * pair of overloads, fields() to write and read() to parse, so the two must agree on field names.
 * The record's own key is not part of the entry: fromRecord hands it out separately and toRecord
 * takes it back as an argument.
 */
#include "AdvancedKeyEntry.h"

#include "AdvancedKeyTypes.h"
#include "AppLog.h"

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

// An element that does not convert becomes 0 instead of being skipped, so the others keep their
// positions: "4", "x", 7 gives 4, 0, 7. A value that is no list gives an empty one.
QList<int> intList(const QVariant &value)
{
    QList<int> out;
    for (const QVariant &v : value.toList())
        out.append(v.toInt());
    return out;
}

QList<double> doubleList(const QVariant &value)
{
    QList<double> out;
    for (const QVariant &v : value.toList())
        out.append(v.toDouble());
    return out;
}

QStringList textList(const QVariant &value)
{
    QStringList out;
    for (const QVariant &v : value.toList())
        out.append(v.toString());
    return out;
}

// Text that is no number reads 0 as well, so a stored 0 and an absent field look the same to the
// caller.
int field(const QVariantMap &entry, const char *name) { return entry.value(QLatin1String(name)).toInt(); }

// The fields of each record type, written and read.

QJsonObject fields(const DKSInfo &r)
{
    // triggerValue holds texts here but integers in an MPT entry, so the field can only be parsed
    // once "bindItem" has chosen the type.
    return {{QStringLiteral("bindKey"), toArray(r.bindKey)},
            {QStringLiteral("triggerValue"), QJsonArray::fromStringList(r.triggerValue)},
            {QStringLiteral("touchDis"), toArray(r.touchDis)}};
}
void read(const QVariantMap &e, DKSInfo &r)
{
    r.bindKey = intList(e.value(QStringLiteral("bindKey")));
    r.triggerValue = textList(e.value(QStringLiteral("triggerValue")));
    r.touchDis = doubleList(e.value(QStringLiteral("touchDis")));
}

QJsonObject fields(const MPTInfo &r)
{
    return {{QStringLiteral("bindKey"), toArray(r.bindKey)},
            {QStringLiteral("triggerValue"), toArray(r.triggerValue)}};
}
void read(const QVariantMap &e, MPTInfo &r)
{
    r.bindKey = intList(e.value(QStringLiteral("bindKey")));
    r.triggerValue = intList(e.value(QStringLiteral("triggerValue")));
    qCDebug(lcAppKeys) << "mptinfo666:" << r.triggerValue;
}

QJsonObject fields(const MTInfo &r)
{
    return {{QStringLiteral("pressType"), r.pressType},
            {QStringLiteral("clickType"), r.clickType},
            {QStringLiteral("delay"), r.delay}};
}
void read(const QVariantMap &e, MTInfo &r)
{
    r.pressType = field(e, "pressType");
    r.clickType = field(e, "clickType");
    r.delay = field(e, "delay");
}

QJsonObject fields(const TGLInfo &r)
{
    return {{QStringLiteral("switchType"), r.switchType}, {QStringLiteral("delay"), r.delay}};
}
void read(const QVariantMap &e, TGLInfo &r)
{
    r.switchType = field(e, "switchType");
    r.delay = field(e, "delay");
}

// END, SOCD and RS: the key sent, or the partner.
template<typename Record>
QJsonObject switchFields(const Record &r)
{
    // Only half of the pair is written: a record with key 4 and switchType 7 gives an entry
    // holding 7, while the 4 leaves through fromRecord's `key`.
    return {{QStringLiteral("switchType"), r.switchType}};
}
template<typename Record>
void readSwitch(const QVariantMap &e, Record &r)
{
    r.switchType = field(e, "switchType");
}
QJsonObject fields(const ENDInfo &r) { return switchFields(r); }
void read(const QVariantMap &e, ENDInfo &r) { readSwitch(e, r); }
QJsonObject fields(const SOCDInfo &r) { return switchFields(r); }
void read(const QVariantMap &e, SOCDInfo &r) { readSwitch(e, r); }
QJsonObject fields(const RSInfo &r) { return switchFields(r); }
void read(const QVariantMap &e, RSInfo &r) { readSwitch(e, r); }

// The steps live in the macro's own file.
QJsonObject fields(const MACROInfo &r) { return {{QStringLiteral("macroName"), r.macroName}}; }
void read(const QVariantMap &e, MACROInfo &r)
{
    r.macroName = e.value(QStringLiteral("macroName")).toString();
}

// Access to one record type with the type hidden behind QVariant, so that rows of different types
// fit one table. The QVariant passed in must hold the row's own type, because value<Record>()
// gives a default record for an unrelated one; rowOf ensures the match.
struct Row {
    // A function and not a stored number, since Qt assigns the ids of custom types at run time.
    int (*recordType)();
    int (*key)(const QVariant &);
    QJsonObject (*write)(const QVariant &);
    QVariant (*read)(const QVariantMap &, int);
};

template<typename Record>
Row row()
{
    // The lambdas must stay without captures, or they no longer convert to the plain function
    // pointers of Row.
    return {&qMetaTypeId<Record>, [](const QVariant &r) { return r.value<Record>().key; },
            [](const QVariant &r) { return fields(r.value<Record>()); },
            [](const QVariantMap &e, int key) {
                Record r;
                // The read() overloads leave the key alone, so it has to be set here.
                r.key = key;
                read(e, r);
                return QVariant::fromValue(r);
            }};
}

const Row *rowOf(int recordType)
{
    // Static, so the pointers handed out stay valid. A new record type needs a row here as well as
    // its place in AdvancedKeyTypes; with either absent, both conversions return false.
    static const QVector<Row> rows{row<DKSInfo>(), row<MPTInfo>(),   row<MTInfo>(),   row<TGLInfo>(),
                                   row<ENDInfo>(), row<MACROInfo>(), row<SOCDInfo>(), row<RSInfo>()};
    for (const Row &r : rows) {
        if (r.recordType() == recordType)
            return &r;
    }
    return nullptr;
}

} // namespace

bool AdvancedKeyEntry::fromRecord(const QVariant &record, int &key, QJsonObject &entry)
{
    const AdvancedKeyType *type = AdvancedKeyTypes::ofRecord(record.userType());
    const Row *row = rowOf(record.userType());
    // Checked before anything is written, so a false result leaves the caller's `key` and `entry`
    // as they were.
    if (!type || !row)
        return false;
    key = row->key(record);
    entry = row->write(record);
    // toRecord picks the reader by this text alone.
    entry.insert(QStringLiteral("bindItem"), QLatin1String(type->profileItem));
    return true;
}

bool AdvancedKeyEntry::toRecord(const QVariantMap &entry, int key, QVariant &record)
{
    const AdvancedKeyType *type =
        AdvancedKeyTypes::ofProfileItem(entry.value(QStringLiteral("bindItem")).toString());
    const Row *row = type ? rowOf(type->recordType()) : nullptr;
    if (!row)
        return false;
    record = row->read(entry, key);
    return true;
}
