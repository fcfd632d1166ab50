#pragma once

// End-to-end fixture: the real MainWindow, offscreen, against the simulated
// keyboard. Use it from a SIMKBD test (or a program run with the simulator
// on its library path) that links shell and simkbd_control.
//
//     MainWindowTestKit kit;             // fresh folder, hub, profiles; keyboard unplugged
//     SimKbdControl::setModel(9);        // set the keyboard up (tools/simkbd/README.md),
//     kit.writer().writeKeys(...);       //   or write state into it (needs it plugged;
//                                        //   SimKeyboardWriter.h)
//     kit.start();                       // plugs it in and builds the window, which connects
//     QVERIFY(kit.waitForReadOut());     // the read-out ended and all of it reached the views
//     kit.view(1)->keyButton(35)->...    // views of the shown model, layers 0-3
//     kit.replug();                      // removal, then arrival: a fresh read-out
//     QVERIFY(kit.waitForReadOut());
//
// The device watcher does not poll on its own here: unplug(), plug() and
// replug() change the simulated keyboard and poll once, so removals and
// arrivals happen when the test says. waitForReadOut() waits (no fixed
// sleep) for the end of the read-out that began last: the window handled
// sigKB2InitDevice, the read-back after it reached the views, and the Win
// and Mac modes were answered (or failed) when the keyboard is still open.
// readOutFailed() tells how it ended. Questions the window asks are answered
// by answer() and recorded in questions(); toasts() lists the texts of the
// toasts shown. Each kit runs in its own temporary working folder with its
// own hub, profile manager and online check (no update server unless the
// test writes one into sysConfig.ini), so nothing leaks between tests.

#include "DeviceWatcher.h"
#include "FileListWgt.h"
#include "FileItemWgt.h"
#include "GetKeyboardDataProgress.h"
#include "GlobalState.h"
#include "KB2Request.h"
#include "KeyConfigWgt.h"
#include "KeyboardAction.h"
#include "KeyboardBaseWgt.h"
#include "KeyboardBtn.h"
#include "MainWindow.h"
#include "OnlineUpdate.h"
#include "ProfileManager.h"
#include "SignalObject.h"
#include "SimKbdControl.h"
#include "SimKeyboardWriter.h"
#include "TestWaits.h"
#include "ToastTip.h"

#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <memory>

class MainWindowTestKit : public QObject
{
public:
    MainWindowTestKit()
        : m_oldCurrent(QDir::currentPath())
    {
        SimKbdControl::reset();
        SimKbdControl::unplug();
        worker()->resetForTests();
        resetGlobalStateForTests();
        QDir::setCurrent(m_dir.path());
        m_hub = std::make_unique<SignalObject>();
        m_profiles = std::make_unique<ProfileManager>();
        m_online = std::make_unique<OnlineUpdate>();
    }

    ~MainWindowTestKit() override
    {
        m_writer.release();
        m_window.reset();
        GetKeyboardDataProgress::instance()->stopProgress();
        worker()->resetForTests();
        SimKbdControl::reset();
        m_online.reset();
        m_profiles.reset();
        m_hub.reset();
        QDir::setCurrent(m_oldCurrent);
    }

    // Plugs the keyboard in (unless `plugged` is false) and builds the
    // window, whose first connect finds it; the read-out follows.
    MainWindow *start(bool plugged = true)
    {
        m_writer.release();
        if (plugged)
            SimKbdControl::plug();
        beginReadOut();
        m_window =
            std::make_unique<MainWindow>(nullptr, worker(), m_profiles.get(), m_hub.get(), m_online.get());
        m_window->setMessageBox([this](QWidget *, const QString &title, const QString &text,
                                       QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            m_questions << title + QLatin1Char('|') + text;
            return m_answer;
        });
        watcher()->stop();
        followWorker();
        return m_window.get();
    }

    // Removal and arrival as the watcher sees them on its next poll.
    void unplug()
    {
        m_writer.release();
        SimKbdControl::unplug();
        watcher()->poll();
    }
    void plug()
    {
        m_writer.release();
        SimKbdControl::plug();
        beginReadOut();
        watcher()->poll();
    }
    void replug()
    {
        unplug();
        plug();
    }
    // The keyboard's interfaces present now arrive again (after the test
    // changed something the window should see, with the keyboard plugged).
    void beginReadOut() { m_endsBefore = m_ends; }

    bool waitForReadOut(int timeoutMs = kWaitMs)
    {
        if (readOutOver())
            return true;
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        m_loop = nullptr;
        return readOutOver();
    }
    bool readOutFailed() const { return m_failed; }
    bool readOutEnded() const { return m_ends > m_endsBefore; }

    // A left click on a row of the profile list, as the user makes it; true
    // once the row took it as a click (after the double-click interval),
    // the window's answer to it given.
    bool clickProfileRow(int row)
    {
        auto *list = m_window->findChild<FileListWgt *>();
        QSignalSpy clicked(list, &FileListWgt::sigItemClicked);
        QTest::mouseClick(list->rowWidget(row), Qt::LeftButton);
        return clicked.count() > 0 || clicked.wait(kWaitMs);
    }

    // Answers every question of the window from now on (default No).
    void answer(QMessageBox::StandardButton button) { m_answer = button; }
    // "title|text" of each question asked.
    QStringList questions() const { return m_questions; }

    // Texts of the toasts shown over the window now.
    QStringList toasts() const
    {
        QStringList texts;
        for (const ToastTip *toast : m_window->findChildren<ToastTip *>()) {
            for (const QLabel *label : toast->findChildren<QLabel *>()) {
                if (!label->text().isEmpty())
                    texts << label->text();
            }
        }
        return texts;
    }

    static bool readingPopupShown() { return GetKeyboardDataProgress::instance()->isVisible(); }

    MainWindow *window() const { return m_window.get(); }
    QList<KeyboardBaseWgt *> views() const
    {
        QList<KeyboardBaseWgt *> views;
        auto *stack = m_window->findChild<QStackedWidget *>(QStringLiteral("keyboardStack"));
        for (int i = 0; i < stack->count(); ++i)
            views << qobject_cast<KeyboardBaseWgt *>(stack->widget(i));
        return views;
    }
    KeyboardBaseWgt *view(int layer) const { return views().value(layer); }
    KeyConfigWgt *pages() const { return m_window->findChild<KeyConfigWgt *>(); }
    // The bar under the keyboard: the Win and Mac buttons, then Fn0-Fn3.
    QWidget *fnBar() const { return m_window->findChild<QWidget *>(QStringLiteral("fnWidget")); }
    QToolButton *modeButton(bool mac) const
    {
        return fnBar()->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly).value(mac ? 1 : 0);
    }
    DeviceWatcher *watcher() const { return m_window->findChild<DeviceWatcher *>(); }
    ProfileManager *profiles() const { return m_profiles.get(); }
    SignalObject *hub() const { return m_hub.get(); }
    OnlineUpdate *online() const { return m_online.get(); }
    static KeyboardAction *worker() { return KeyboardAction::instance(); }
    SimKeyboardWriter &writer() { return m_writer; }
    QString folder() const { return m_dir.path(); }

private:
    // Queued onto this thread after the window's own connections: when one
    // of these runs, everything the worker emitted before it has reached the
    // window and the views.
    void followWorker()
    {
        if (m_following)
            return;
        m_following = true;
        using K = KeyboardAction;
        connect(worker(), &K::sigKB2InitDevice, this, [this](bool failed) {
            ++m_ends;
            m_failed = failed;
            m_modeAnswers = 0;
            check();
        });
        connect(worker(), &K::sigKB2SYSModeInfo, this, [this] {
            ++m_modeAnswers;
            check();
        });
        connect(worker(), &K::sigKB2RequestFailed, this, [this](int type, int, int) {
            if (type == KB2ReqQueryWin || type == KB2ReqQueryMac)
                ++m_modeAnswers;
            check();
        });
    }
    bool readOutOver() const
    {
        return m_ends > m_endsBefore && (m_modeAnswers >= 2 || !worker()->isDeviceOpen());
    }
    void check()
    {
        // Queued, so what was posted before it is handled first.
        if (m_loop && readOutOver())
            QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
    }

    QTemporaryDir m_dir;
    QString m_oldCurrent;
    std::unique_ptr<SignalObject> m_hub;
    std::unique_ptr<ProfileManager> m_profiles;
    std::unique_ptr<OnlineUpdate> m_online;
    std::unique_ptr<MainWindow> m_window;
    SimKeyboardWriter m_writer;
    QEventLoop *m_loop = nullptr;
    bool m_following = false;
    int m_ends = 0;
    int m_endsBefore = 0;
    int m_modeAnswers = 0;
    bool m_failed = false;
    QMessageBox::StandardButton m_answer = QMessageBox::No;
    QStringList m_questions;
};
