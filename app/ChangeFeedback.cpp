/*
 * Runs an edit as one change of the device and turns a failed outcome into a single warning toast.
 * The device gets the edits together with a callback, which either reports success or restores the
 * view and then passes the result to toastFailure for its text.
 */
#include "ChangeFeedback.h"

#include "KB2ActionData.h"
#include "KB2Request.h"
#include "SignalObject.h"
#include "ToastTypes.h"

#include <QPointer>

namespace {
constexpr int kFailureToastMs = 3000;
} // namespace

QString ChangeFeedback::recordName(int requestType)
{
    switch (requestType) {
    case KB2ReqLighting: return tr("灯光设置");
    case KB2ReqSensitivity: return tr("行程与死区设置");
    case KB2ReqKeyParams: return tr("按键模式");
    case KB2ReqQueryPrecision: return tr("行程精度");
    default: return tr("设置");
    }
}

QString ChangeFeedback::failureText(const KB2ChangeResult &result)
{
    // No default case: an outcome not listed falls through to the empty text at the end.
    switch (result.outcome) {
    case KB2ChangeResult::Acknowledged: return {};
    case KB2ChangeResult::Refused: return tr("键盘拒绝了该设置，已恢复为键盘的值。");
    case KB2ChangeResult::NoReply: return tr("键盘没有应答，设置可能未生效。");
    case KB2ChangeResult::NotSent: return tr("设置未能发送到键盘。");
    case KB2ChangeResult::Unread:
        return tr("无法读取键盘的%1，设置未发送。").arg(recordName(result.unreadRecord));
    }
    return {};
}

void ChangeFeedback::toastFailure(SignalObject *hub, const KB2ChangeResult &result)
{
    if (result.ok() || !hub)
        return;
    emit hub->sigShowToastTip(ToastType::Warning, ToastPosition::Center, failureText(result), kFailureToastMs);
}

void ChangeFeedback::run(KB2ActionData &device, QObject *context, SignalObject *hub,
                         const std::function<void()> &edits, Restore restore, std::function<void()> acknowledged)
{
    // The callback owns its functions, so it does not depend on the caller's locals. The QPointer
    // turns null if the hub is destroyed first, and toastFailure then does nothing.
    device.runChange(context, edits,
                     [hub = QPointer<SignalObject>(hub), restore = std::move(restore),
                      acknowledged = std::move(acknowledged)](KB2ChangeResult result) {
                         if (result.ok()) {
                             // Optional, as is `restore`: calling an empty std::function would
                             // throw.
                             if (acknowledged)
                                 acknowledged();
                             return;
                         }
                         // Restoring comes first because the text for a refused change says the
                         // keyboard's value is already back.
                         if (restore)
                             restore(result);
                         toastFailure(hub, result);
                     });
}
