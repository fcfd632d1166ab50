/*
 * Carries out the operations the advanced-key types have in common through one table of function
 * pointers, so callers need no switch over types. A row is found by bindType when starting from a
 * key, by the record's metatype when starting from a QVariant, and by the map's metatype for a
 * read-back. Kind generates a row's functions from the record type, its KeyInfo field and the
 * device setter. A key has a separate field for each type and bindType tells which one counts, so
 * clearBinding, takeBinding and setPair update both.
 */
#include "BindingRecords.h"

#include "AdvancedKeyTypes.h"
#include "KB2ActionData.h"

#include <QMap>

namespace {

// One advanced-key type's code, filled in by Kind below.
struct Row {
    BindKeyType type;
    int (*recordType)();
    int (*mapType)();
    QVariant (*get)(const KeyInfo &);
    void (*set)(KeyInfo &, const QVariant &);
    void (*clear)(KeyInfo &);
    int (*key)(const QVariant &);
    void (*send)(KB2ActionData &, const QVariant &);
    QMap<int, QVariant> (*records)(const QVariant &);
    // Pairs only.
    int (*partner)(const KeyInfo &);
    int (*pairKey)(const KeyInfo &);
    void (*setPair)(KeyInfo &, int, int);
};

// Members of a class template are compiled only when used, so partner and setPair demand a
// switchType and a two-value initialiser only of the types listed with pairRow.
template<typename Record, Record KeyInfo::*Field, void (KB2ActionData::*Setter)(const Record &)>
struct Kind {
    static QVariant get(const KeyInfo &k) { return QVariant::fromValue(k.*Field); }
    static void set(KeyInfo &k, const QVariant &r) { k.*Field = r.value<Record>(); }
    static void clear(KeyInfo &k) { k.*Field = Record(); }
    static int key(const QVariant &r) { return r.value<Record>().key; }
    static void send(KB2ActionData &d, const QVariant &r) { (d.*Setter)(r.value<Record>()); }
    static QMap<int, QVariant> records(const QVariant &map)
    {
        QMap<int, QVariant> out;
        // Unpacks the typed map and wraps each record in its own QVariant under the same key id,
        // so callers can treat the maps of different types alike.
        const auto typed = map.value<QMap<int, Record>>();
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            out.insert(it.key(), QVariant::fromValue(it.value()));
        return out;
    }
    static int partner(const KeyInfo &k) { return (k.*Field).switchType; }
    static int pairKey(const KeyInfo &k) { return (k.*Field).key; }
    // Replaces the whole record, so nothing of the earlier one survives. The braces rely on the
    // key coming first and the partner second.
    static void setPair(KeyInfo &k, int keyId, int partner) { k.*Field = Record{keyId, partner}; }

    static Row row(BindKeyType type)
    {
        // The braces null the pair pointers, and row() leaves them so; pairKeyOf, partnerOf and
        // setPair recognise a pair type by testing them.
        Row r{};
        r.type = type;
        r.recordType = &qMetaTypeId<Record>;
        r.mapType = &qMetaTypeId<QMap<int, Record>>;
        r.get = &get;
        r.set = &set;
        r.clear = &clear;
        r.key = &key;
        r.send = &send;
        r.records = &records;
        return r;
    }
    static Row pairRow(BindKeyType type)
    {
        Row r = row(type);
        r.partner = &partner;
        r.pairKey = &pairKey;
        r.setPair = &setPair;
        return r;
    }
};

// END records have a switchType too, but their row has no pair functions, so partnerOf gives -1
// for an END key.
const QVector<Row> &rows()
{
    // clang-format off
    static const QVector<Row> table{
        Kind<DKSInfo, &KeyInfo::dksInfo, &KB2ActionData::setBoardDKS>::row(BindDKS),
        Kind<MPTInfo, &KeyInfo::mptInfo, &KB2ActionData::setBoardMPT>::row(BindMPT),
        Kind<MTInfo, &KeyInfo::mtInfo, &KB2ActionData::setBoardMT>::row(BindMT),
        Kind<TGLInfo, &KeyInfo::tglInfo, &KB2ActionData::setBoardTGL>::row(BindTGL),
        Kind<ENDInfo, &KeyInfo::endInfo, &KB2ActionData::setBoardEND>::row(BindEND),
        Kind<MACROInfo, &KeyInfo::macroInfo, &KB2ActionData::setBoardMacro>::row(BindMACRO),
        Kind<SOCDInfo, &KeyInfo::socdInfo, &KB2ActionData::setBoardSOCD>::pairRow(BindSOCD),
        Kind<RSInfo, &KeyInfo::rsInfo, &KB2ActionData::setBoardRS>::pairRow(BindRS),
    };
    // clang-format on
    return table;
}

const Row *rowOf(int type)
{
    for (const Row &r : rows()) {
        if (r.type == type)
            return &r;
    }
    return nullptr;
}

const Row *rowOfRecord(const QVariant &record)
{
    // Two steps, metatype to BindKeyType and then to the row; a type absent from either table
    // gives null.
    const AdvancedKeyType *type = AdvancedKeyTypes::ofRecord(record.userType());
    return type ? rowOf(type->type) : nullptr;
}

} // namespace

QVariant BindingRecords::recordOf(const KeyInfo &key) { return recordOf(key, key.bindType); }

// Reads the field of `bindType` even when the key is currently bound as another type, so the
// record returned need not be the one in force.
QVariant BindingRecords::recordOf(const KeyInfo &key, int bindType)
{
    const Row *row = rowOf(bindType);
    return row ? row->get(key) : QVariant();
}

bool BindingRecords::setRecord(KeyInfo &key, const QVariant &record, bool setBindType)
{
    const Row *row = rowOfRecord(record);
    if (!row)
        return false;
    row->set(key, record);
    // Without this the record is stored, but recordOf(key) goes on reading the field of the
    // previous bindType.
    if (setBindType)
        key.bindType = row->type;
    return true;
}

void BindingRecords::clearBinding(KeyInfo &key)
{
    // Must come before bindType is overwritten, since bindType selects the field to reset. Fields
    // of other types keep their contents.
    if (const Row *row = rowOf(key.bindType))
        row->clear(key);
    key.bindType = BindNone;
}

void BindingRecords::takeBinding(KeyInfo &key, const KeyInfo &from)
{
    // Copies the one record that counts in `from`. A record of another type already in `key` stays
    // in its field, and without a row for the type only bindType changes.
    if (const Row *row = rowOf(from.bindType))
        row->set(key, row->get(from));
    key.bindType = from.bindType;
}

int BindingRecords::keyOf(const QVariant &record)
{
    const Row *row = rowOfRecord(record);
    return row ? row->key(record) : -1;
}

int BindingRecords::pairKeyOf(const KeyInfo &key)
{
    const Row *row = rowOf(key.bindType);
    return row && row->pairKey ? row->pairKey(key) : -1;
}

int BindingRecords::partnerOf(const KeyInfo &key)
{
    const Row *row = rowOf(key.bindType);
    return row && row->partner ? row->partner(key) : -1;
}

void BindingRecords::setPair(KeyInfo &key, int type, int keyId, int partner)
{
    const Row *row = rowOf(type);
    if (!row || !row->setPair)
        return;
    // For BindSOCD with 4 and 7, socdInfo then names key 4 and partner 7, which pairKeyOf and
    // partnerOf return once bindType is set below.
    row->setPair(key, keyId, partner);
    key.bindType = type;
}

bool BindingRecords::send(KB2ActionData &device, const QVariant &record)
{
    const Row *row = rowOfRecord(record);
    if (!row)
        return false;
    row->send(device, record);
    return true;
}

bool BindingRecords::readBack(const QVariant &map, BindKeyType &type, QMap<int, QVariant> &records)
{
    for (const Row &row : rows()) {
        // The type of the map decides, not its contents, so an empty map is still recognised and
        // gives true with no records. On false both outputs stay untouched.
        if (map.userType() == row.mapType()) {
            type = row.type;
            records = row.records(map);
            return true;
        }
    }
    return false;
}
