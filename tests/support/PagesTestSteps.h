#pragma once

// Steps the page tests take in the real main window, as a user would.

#include "FileItemWgt.h"
#include "FileListWgt.h"
#include "KeyConfigWgt.h"
#include "MainWindowTestKit.h"
#include "NamedChild.h"
#include "ProfileFile.h"
#include "QueuedSignalSpy.h"
#include "SoftwareConfig.h"
#include "TestWaits.h"

#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

// The window, shown as the user sees it, once the read-out that its start
// began is over. The program's settings start as in a fresh process: the
// settings object outlives the kit.
inline MainWindow *startShown(MainWindowTestKit &kit)
{
    SoftwareConfig::instance()->setSuperLightSpeed(false);
    SoftwareConfig::instance()->setKeyOptional(true);
    MainWindow *window = kit.start();
    window->show();
    if (!QTest::qWaitForWindowExposed(window, kWaitMs) || !kit.waitForReadOut())
        return nullptr;
    return window;
}

// A click on the page's entry in the window's page menu.
inline void choosePage(const MainWindowTestKit &kit, KeyConfigPageId page)
{
    const QList<QToolButton *> menu = kit.window()->findChildren<QToolButton *>(QStringLiteral("menuBtn"));
    QTest::mouseClick(menu.value(page), Qt::LeftButton);
}

// A profile stored as the profile column finds it at the window's start.
inline bool storeProfile(const QString &name, const QJsonObject &profile)
{
    QString error;
    QDir().mkpath(QStringLiteral("LocalProfile"));
    return ProfileFile::write(QStringLiteral("LocalProfile/") + name + QStringLiteral(".kb"), profile, error);
}

// A click on the profile's row in the window's list (the window asks
// whether to apply it; the kit answers).
inline void chooseProfile(MainWindowTestKit &kit, int id)
{
    auto *list = kit.window()->findChild<FileListWgt *>();
    QVERIFY(kit.clickProfileRow(list->rowOfId(id)));
}

inline void typeAndReturn(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Waits until the keyboard has answered (or failed) every request queued so
// far: the worker takes requests in turn, so once a name query queued now is
// answered, all before it are done.
inline bool requestsDone(const MainWindowTestKit &kit)
{
    QueuedSignalSpy named(kit.worker(), &KeyboardAction::sigKB2KeyboardName);
    QueuedSignalSpy failed(kit.worker(), &KeyboardAction::sigKB2RequestFailed);
    kit.worker()->queryKeyboardName();
    const auto nameFailed = [&failed] {
        return std::any_of(failed.cbegin(), failed.cend(),
                           [](const QList<QVariant> &f) { return f.at(0).toInt() == KB2ReqQueryName; });
    };
    return QTest::qWaitFor([&] { return !named.isEmpty() || nameFailed(); }, kWaitMs) && !named.isEmpty();
}

// The texts of every toast shown while it lives, however short the toast's
// own life on a slow machine, also over a window the test never showed
// (a toast there gets no Show event, only ShowToParent).
class ToastLog : public QObject
{
public:
    ToastLog() { qApp->installEventFilter(this); }
    QStringList texts() const { return m_texts; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShowToParent && qobject_cast<ToastTip *>(watched)) {
            for (const QLabel *label : watched->findChildren<QLabel *>()) {
                if (!label->text().isEmpty())
                    m_texts << label->text();
            }
        }
        return false;
    }

private:
    QStringList m_texts;
};

const QString kNoAnswerToast = QStringLiteral("键盘没有应答。");
// A change made on a page is told by the page, from the change's result.
const QString kChangeNoAnswerToast = QStringLiteral("键盘没有应答，设置可能未生效。");

// Once every request is done: the reply to `lostCommand` (-1: none) was
// lost and told once, by the page whose change it was or else by the
// window (with the failure reported); nothing else failed.
inline void verifyOnlyLossTold(const MainWindowTestKit &kit, const QueuedSignalSpy &failures,
                               const ToastLog &toasts, int lostCommand)
{
    QVERIFY(requestsDone(kit));
    const int lost = lostCommand < 0 ? 0 : 1;
    const int toldByPage = toasts.texts().count(kChangeNoAnswerToast);
    QCOMPARE(failures.size() + toldByPage, lost);
    if (!failures.isEmpty())
        QCOMPARE(failures.first().at(1).toInt(), lostCommand);
    QCOMPARE(toasts.texts().count(kNoAnswerToast) + toldByPage, lost);
}

// Replies at once again, out and in: what the keyboard holds, read afresh.
inline bool readOutAgain(MainWindowTestKit &kit)
{
    SimKbdControl::setLatency(0);
    kit.replug();
    return kit.waitForReadOut() && !kit.readOutFailed();
}
