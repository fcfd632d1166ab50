/*
 * Pairs short state names with closures that bring the inherited update window into that state by
 * calling its show functions with fixed sample values. Calling states() shows nothing by itself;
 * the caller runs the closure it wants. The closures capture this, so they must not outlive the
 * window.
 */
#pragma once

// The Update window in each of its states, shown without a server: for the
// tests of its look and for the gallery.

#include "Update.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class UpdateStates : public Update
{
public:
    using Update::Update;

    // Each state by a short name, and what shows it.
    QList<QPair<QString, std::function<void()>>> states()
    {
        // Gives back a closure instead of showing the failure at once. It copies text and retry,
        // since both parameters are gone when it runs; the copied pointer stays valid because the
        // callers pass string literals. tr() runs with the closure, so the translator installed at
        // that moment applies.
        const auto failure = [this](const char *text, Retry retry) {
            return [this, text, retry] { showFailure(tr(text), retry); };
        };
        return {
            {QStringLiteral("checking"),
             [this] {
                 showChecking();
                 for (int tick = 0; tick < 4; ++tick)
                     advanceDots();
             }},
            {QStringLiteral("up-to-date"), [this] { showNotice(tr("已是最新版本！")); }},
            {QStringLiteral("no-server"), [this] { showNotice(tr("未设置更新服务器，无法检查更新。")); }},
            {QStringLiteral("available"),
             [this] { showAvailable(QStringLiteral("1.1.1.21"), QStringLiteral("1.1.1.22")); }},
            {QStringLiteral("ending-tandry"), [this] { showStopping(); }},
            {QStringLiteral("downloading"),
             [this] {
                 showDownloading();
                 // 24 MiB received out of 53 MiB, about 45 percent.
                 showReceived(24 * 1024 * 1024, 53 * 1024 * 1024);
             }},
            {QStringLiteral("downloading-no-length"),
             [this] {
                 showDownloading();
                 // 1.5 MiB received, with -1 in place of the total for a download of unknown
                 // length.
                 showReceived(1536 * 1024, -1);
             }},
            {QStringLiteral("done"), [this] { showRestarting(); }},
            {QStringLiteral("check-failed"), failure("检查更新失败，请重试。", Retry::Check)},
            {QStringLiteral("download-failed"), failure("下载失败，请重试。", Retry::Update)},
            {QStringLiteral("verification-failed"), failure("文件校验失败，请重试。", Retry::Update)},
            {QStringLiteral("too-large"), failure("新程序文件过大，已拒绝。", Retry::Update)},
            {QStringLiteral("unverifiable"),
             failure("服务器未提供文件长度或校验值，无法确认下载完整。", Retry::Update)},
            {QStringLiteral("not-closed"), failure("无法关闭正在运行的程序，请关闭后重试。", Retry::Update)},
            {QStringLiteral("not-replaced"), failure("替换程序失败，请重试。", Retry::Update)},
            {QStringLiteral("not-started"), failure("新程序无法启动，请重试。", Retry::Update)},
            {QStringLiteral("rolled-back"), failure("新版本无法运行，已恢复原版本。", Retry::Update)},
            {QStringLiteral("bad-name"), failure("程序名称无效，无法更新。", Retry::None)},
        };
    }
};
