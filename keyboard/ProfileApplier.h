#pragma once

#include "KeyInfo.h"
#include "KeyboardViewLinks.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariantHash>

class KeyStateTable;
class ProfileBinding;

// A profile made current, section by section as the profile manager pushes
// them: key layers, per-key travel and advanced keys are put into the
// model's key-state table and sent to the keyboard, the progress popup
// follows, and the pages are brought back in line with the page shown. The
// profile itself is not written here: it already holds what is applied.
//
// The keyboard ends up holding what the table shows: a remap or a binding
// that the keyboard had (the table holds what it reported) and the profile
// does not name is undone on the keyboard as well. A member that cannot be
// sent (a macro whose file is missing or bad) is skipped and the rest of the
// profile still goes out; the user is told after the section.
class ProfileApplier : public QObject
{
    Q_OBJECT

public:
    ProfileApplier(KeyStateTable &table, const KeyboardViewLinks &links, QObject *parent = nullptr);

public slots:
    // "KeyCustom": every layer's remaps, 14 to a record.
    void onUIProfileLayoutKey(const QVariantHash &section);
    // "KeyTouchDB": travel and rapid trigger of layer 0; every key written.
    // Keys follow the profile's global travel or have the own travel it
    // names.
    void onUIProfileLayoutDB(const QVariantHash &section);
    // "AdvancedKey": the bindings, sent and handed to the advanced-key page.
    void onUIProfileAdvancedKey(const QVariantHash &section);
    // A profile without "AdvancedKey": no binding stays, on screen or on the
    // keyboard.
    void onUIProfileClearAdvancedKey();
    // The pages back in line with the page shown.
    void onUIProfileKeyColorClear();

signals:
    // Some bindings of the section were not sent: the whole message, one
    // line a key, for the user.
    void bindingsRefused(const QString &message);

private:
    void applyLayer(int layer, const QVariantMap &remaps);
    // The profile's global travel, in um within the keyboard's range.
    int profileGlobalUm() const;
    // Clears the bindings of layer 0's keys; the bindings as they were, by
    // key id. The advanced-key page drops each key's row.
    QMap<int, KeyInfo> clearShownBindings();
    // Removes these bindings from the keyboard; the keys keep their own
    // travel and rapid trigger.
    void dropKeyboardBindings(const QList<KeyInfo> &bindings);
    // Why a profile's binding of this key was not sent, for the user.
    static QString refusalText(const KeyInfo &key, const ProfileBinding &binding);
    // The one place where a profile counts as sent.
    void reportAllSent();

    KeyStateTable &m_table;
    KeyboardViewLinks m_links;
};
