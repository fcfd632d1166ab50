/*
 * Holds one constant table of the advanced-key types and finds rows by binding type, profile name,
 * record type or key-mode number. Each lookup scans all() and returns a pointer into that static
 * table, or null when no row matches. Callers may keep the pointer, as the table is never changed
 * after it is built.
 */
#include "AdvancedKeyTypes.h"

#include <QMetaType>

namespace {

constexpr int kKeyModeMask = 0x0F;

} // namespace

const QVector<AdvancedKeyType> &AdvancedKeyTypes::all()
{
    // clang-format off
    static const QVector<AdvancedKeyType> types{
        {BindDKS,   "DKS",   "DKS",  "TDKS",  qRgb(28, 136, 27),   &qMetaTypeId<DKSInfo>,   false},
        {BindMPT,   "MPT",   "MPT",  "MPT",   qRgb(0, 122, 204),   &qMetaTypeId<MPTInfo>,   false},
        {BindMT,    "MT",    "MT",   "MT",    qRgb(247, 104, 50),  &qMetaTypeId<MTInfo>,    false},
        {BindTGL,   "TGL",   "TGL",  "TGL",   qRgb(170, 115, 237), &qMetaTypeId<TGLInfo>,   false},
        {BindEND,   "END",   "END",  "END",   qRgb(25, 25, 25),    &qMetaTypeId<ENDInfo>,   false},
        {BindMACRO, "MACRO", "MR",   "MACRO", qRgb(226, 161, 2),   &qMetaTypeId<MACROInfo>, false},
        {BindSOCD,  "SOCD",  "SOCD", "SOCD",  qRgb(122, 193, 255), &qMetaTypeId<SOCDInfo>,  true},
        {BindRS,    "RS",    "RS",   "RS",    qRgb(150, 214, 147), &qMetaTypeId<RSInfo>,    true},
    };
    // clang-format on
    return types;
}

const AdvancedKeyType *AdvancedKeyTypes::of(int bindType)
{
    // Searched rather than indexed, because the numbers have a gap at 6: BindSOCD is 7 but sits at
    // index 6.
    for (const AdvancedKeyType &t : all()) {
        if (t.type == bindType)
            return &t;
    }
    return nullptr;
}

const AdvancedKeyType *AdvancedKeyTypes::ofProfileItem(const QString &bindItem)
{
    for (const AdvancedKeyType &t : all()) {
        if (bindItem == QLatin1String(t.profileItem))
            return &t;
    }
    return nullptr;
}

const AdvancedKeyType *AdvancedKeyTypes::ofRecord(int userType)
{
    for (const AdvancedKeyType &t : all()) {
        // The table stores functions, so each metatype id is obtained when compared.
        if (t.recordType() == userType)
            return &t;
    }
    return nullptr;
}

const AdvancedKeyType *AdvancedKeyTypes::ofKeyMode(int keyMode)
{
    // Higher bits are ignored: 0x18 gives 8, which is BindSOCD (7 + 1). 0 and 7 match no row.
    const int nibble = keyMode & kKeyModeMask;
    for (const AdvancedKeyType &t : all()) {
        if (t.keyMode() == nibble)
            return &t;
    }
    return nullptr;
}
