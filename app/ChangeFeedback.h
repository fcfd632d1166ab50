#pragma once

#include "KB2Change.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class KB2ActionData;
class QObject;
class SignalObject;

// What the user is told when the keyboard did not take a change made
// through the interface: the same words wherever the change was made.
class ChangeFeedback
{
    Q_DECLARE_TR_FUNCTIONS(ChangeFeedback)

public:
    // The text for a change that failed; empty for one acknowledged.
    static QString failureText(const KB2ChangeResult &result);
    // The name of the record a KB2RequestType reads, for the user.
    static QString recordName(int requestType);
    // Shows the failure as a warning toast; nothing for a change acknowledged.
    static void toastFailure(SignalObject *hub, const KB2ChangeResult &result);
    // Runs the setter calls of `edits` as one change of `device`. When the
    // keyboard did not take it, `restore` shows again what the keyboard
    // holds, then the user is told once; when it took it, `acknowledged`
    // runs instead. Nothing happens once `context` is gone.
    using Restore = std::function<void(const KB2ChangeResult &)>;
    static void run(KB2ActionData &device, QObject *context, SignalObject *hub, const std::function<void()> &edits,
                    Restore restore, std::function<void()> acknowledged = {});
};
