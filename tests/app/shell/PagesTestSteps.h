#pragma once

// Steps the page tests take in the real main window, as a user would.

#include "KeyConfigWgt.h"
#include "MainWindowTestKit.h"
#include "SoftwareConfig.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

// Generous: a loaded sanitizer run is many times slower than the wire.
constexpr int kWaitMs = MainWindowTestKit::kReadOutTimeoutMs;

// A widget reached by its object name. A missing one ends the program:
// every check after it would fail for that reason alone.
template<typename T>
T *namedChild(const QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// The window, shown as the user sees it, once the read-out that its start
// began is over. The program's settings start as in a fresh process: the
// settings object outlives the kit.
inline MainWindow *startShown(MainWindowTestKit &kit)
{
    SoftwareConfig::instance()->setSuperLightSpeed(false);
    SoftwareConfig::instance()->setKeyOptional(true);
    MainWindow *window = kit.start();
    window->show();
    if (!QTest::qWaitForWindowExposed(window) || !kit.waitForReadOut())
        return nullptr;
    return window;
}

// A click on the page's entry in the window's page menu.
inline void choosePage(const MainWindowTestKit &kit, KeyConfigWgt::Page page)
{
    const QList<QToolButton *> menu = kit.window()->findChildren<QToolButton *>(QStringLiteral("menuBtn"));
    QTest::mouseClick(menu.value(page), Qt::LeftButton);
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
    QSignalSpy named(kit.worker(), &KeyboardAction::sigKB2KeyboardName);
    QSignalSpy failed(kit.worker(), &KeyboardAction::sigKB2RequestFailed);
    kit.worker()->queryKeyboardName();
    const auto nameFailed = [&failed] {
        return std::any_of(failed.cbegin(), failed.cend(),
                           [](const QList<QVariant> &f) { return f.at(0).toInt() == KB2ReqQueryName; });
    };
    return QTest::qWaitFor([&] { return !named.isEmpty() || nameFailed(); }, kWaitMs) && !named.isEmpty();
}
