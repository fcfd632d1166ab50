/*
 * Turns one profile member into the binding record of a key: AdvancedKeyEntry parses the fields,
 * MacroFile supplies a named macro's steps, and BindingRecords stores the result in the key. A
 * problem found on the way is noted in the returned object and, save for an unknown type, does not
 * keep the record from being stored.
 */
#include "ProfileBinding.h"

#include "AdvancedKeyEntry.h"
#include "BindingRecords.h"
#include "KeyboardLog.h"
#include "MacroFile.h"

namespace {

ProfileBinding::Problem problemOf(MacroFile::Status status)
{
    // Without a default label, a compiler that warns about unhandled enumerators points at a new
    // status; until it has a case, it counts as MacroCannotOpen.
    switch (status) {
    case MacroFile::Status::Ok: return ProfileBinding::Problem::None;
    case MacroFile::Status::CannotOpen: return ProfileBinding::Problem::MacroCannotOpen;
    case MacroFile::Status::BadHeader: return ProfileBinding::Problem::MacroBadHeader;
    case MacroFile::Status::InvalidName: return ProfileBinding::Problem::MacroInvalidName;
    }
    return ProfileBinding::Problem::MacroCannotOpen;
}

} // namespace

ProfileBinding ProfileBinding::read(const QVariantMap &member, KeyInfo &key)
{
    ProfileBinding b;
    b.m_bindItem = member.value(QStringLiteral("bindItem")).toString();
    QVariant record;
    // setRecord is not reached on this exit, so the type stays BindNone and the partner -1.
    if (!AdvancedKeyEntry::toRecord(member, key.firstType, record)) {
        b.m_problem = Problem::UnknownType;
        return b;
    }
    if (record.userType() == qMetaTypeId<DKSInfo>() && record.value<DKSInfo>().touchDis.isEmpty())
        b.m_problem = Problem::NoTravel;
    if (record.userType() == qMetaTypeId<MACROInfo>()) {
        // The steps come from the macro's own file; the key keeps its own
        // macro number (extraValue).
        auto macro = record.value<MACROInfo>();
        qCDebug(lcKeyboard) << "宏名称：" << macro.macroName;
        macro.extraValue = key.macroInfo.extraValue;
        if (macro.macroName.isEmpty()) {
            b.m_problem = Problem::KeyboardMacro;
        } else {
            const MacroFile::ReadResult file = MacroFile::readByName(macro.macroName);
            b.m_problem = problemOf(file.status);
            if (b.m_problem == Problem::None && file.steps.isEmpty())
                b.m_problem = Problem::MacroEmpty;
            macro.macroKeys = file.steps;
        }
        record = QVariant::fromValue(macro);
    }
    BindingRecords::setRecord(key, record);
    // Type and partner are read back from `key`, so setRecord has to come first.
    b.m_type = BindKeyType(key.bindType);
    b.m_partner = BindingRecords::partnerOf(key);
    return b;
}
