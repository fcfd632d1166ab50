#pragma once

#include "KeyInfo.h"

#include <QString>
#include <QVariantMap>

// One member of a profile's "AdvancedKey" section read into a key's binding
// record: the type named by its "bindItem" and that type's fields; a macro's
// steps come from its own file. A macro without a name is the one the
// keyboard holds on that key: nothing is sent for it. The profile is outside input, so a member
// that cannot be sent as it stands says why instead.
class ProfileBinding
{
public:
    enum class Problem {
        None,
        UnknownType,      // "bindItem" names none of the eight types
        NoTravel,         // a DKS binding without its trigger travel
        MacroInvalidName, // not a plain base name
        MacroCannotOpen,  // the macro's file is missing or unreadable
        MacroBadHeader,   // the file's first line is not the header
        MacroEmpty,       // no step the keyboard could take
        KeyboardMacro     // no name: the keyboard's own macro, kept as it is
    };

    // Fills `key`'s record of the member's type (its `key` = key.firstType)
    // and sets its bindType. `key` keeps its other fields.
    static ProfileBinding read(const QVariantMap &member, KeyInfo &key);

    BindKeyType type() const { return m_type; }
    Problem problem() const { return m_problem; }
    bool isSendable() const { return m_problem == Problem::None; }
    // "bindItem" as it stands, for log lines.
    QString bindItem() const { return m_bindItem; }
    // The partner key of a SOCD or RS pair; -1 for other types.
    int partner() const { return m_partner; }

private:
    BindKeyType m_type = BindNone;
    Problem m_problem = Problem::None;
    QString m_bindItem;
    int m_partner = -1;
};
