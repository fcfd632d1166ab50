/*
 * Drives a MacroSetWindow with simulated mouse and keyboard input and checks the name and steps it
 * hands back, or the message it refuses with. Before each case init() fills a fresh sandbox with
 * five macros, and the window lists them once it is shown. A click in that list makes the choice,
 * clickOk() tries to commit it, and getMACROInfo() reads the result. The order matters: the macro
 * panel does not exist before the first show(), so clickMacro() works only after it.
 */
#include "DKSSetWindow.h"
#include "KeyChooseWgt.h"
#include "KeyDragBtn.h"
#include "MacroManageWindow.h"
#include "MacroSetWindow.h"
#include "MacroTableWgt.h"
#include "MacroTestKit.h"
#include "ResetEachCase.h"
#include "SetWindowTestKit.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalSpy>
#include <QToolButton>

namespace {

KeyInfo keyA() { return keyAt(kA, kA); }

// Counts recorders among the top-level widgets, which include hidden ones, so a recorder that was
// built but never opened still counts.
int recorderCount()
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        count += qobject_cast<MacroManageWindow *>(w) ? 1 : 0;
    return count;
}

// The window must have been shown once, as macroTableWgt is null until then. A failing QVERIFY
// leaves only this helper; the calling test carries on with its next line.
void clickMacro(MacroSetWindow &window, const QString &name)
{
    QListWidget *list = window.macroTableWgt->macroList;
    const QList<QListWidgetItem *> items = list->findItems(name, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
}

QString longMacro()
{
    // Builds "A,DOWN,5;A,UP,5;..." with 65 steps, one more than the 64 a macro may hold. Index 64
    // is even, so the macro ends on a DOWN.
    QStringList steps;
    for (int i = 0; i < 65; ++i)
        steps << QStringLiteral("A,%1,5").arg(i % 2 ? "UP" : "DOWN");
    return steps.join(QLatin1Char(';'));
}

} // namespace

class TestMacroSetWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recorderOnlyForAShownMacroWindow();
    void clickedMacroGivesNameAndSteps();
    void stepsFollowTheNameNotTheCurrentRow();
    void okRefusedWithoutAUsableMacro();
    void storedBindingLooksUpItsMacro();
    void buttonTakesNoDrops();
    void listReloadedOnEveryShow();

private:
    // Emptied in cleanup(), so one case's sandbox is gone before the next one is made.
    std::unique_ptr<MacroSandbox> m_box;
};

void TestMacroSetWindow::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void TestMacroSetWindow::init()
{
    m_box = std::make_unique<MacroSandbox>();
    // This macro has the same name as the label of key A, but its steps play B. A result taken
    // from it can therefore be told apart from m1, which plays A.
    QVERIFY(m_box->putMacro("A", "B,DOWN,5;B,UP,10"));
    QVERIFY(m_box->putMacro("m1", "A,DOWN,5;A,UP,10"));
    QVERIFY(m_box->putMacro("m2", "C,DOWN,7;D,DOWN,8;D,UP,9;C,UP,10"));
    QVERIFY(m_box->putMacro("empty", ""));
    QVERIFY(m_box->putMacro("long", longMacro()));
}

// QtTest also calls this after a failed case, so the sandbox does not outlive it.
void TestMacroSetWindow::cleanup() { m_box.reset(); }

void TestMacroSetWindow::recorderOnlyForAShownMacroWindow()
{
    {
        DKSSetWindow dks;
        dks.show();
        QVERIFY(!dks.macroTableWgt);
        QCOMPARE(recorderCount(), 0);
    }
    // Created on the heap so that the test can delete it halfway and watch the recorder go with
    // it.
    auto *window = new MacroSetWindow;
    window->setKeyInfo(keyA());
    // Neither the constructor nor setKeyInfo() builds the panel; the first show() does.
    QVERIFY(!window->macroTableWgt);
    QCOMPARE(recorderCount(), 0);
    // The window is not shown yet, so isVisible() would be false whatever the picker's state.
    // isVisibleTo() tells whether it would appear along with the window.
    QVERIFY(!window->keyChooseWgt->isVisibleTo(window));
    QCOMPARE(window->titleLabel->text(), QStringLiteral("宏指令（MACRO）"));
    QCOMPARE(window->macroBtn->text(), QStringLiteral("A")); // the key's label until a macro is chosen

    window->show();
    QVERIFY(window->macroTableWgt);
    QVERIFY(window->macroTableWgt->isVisible());
    QCOMPARE(recorderCount(), 1);
    QCOMPARE(window->macroTableWgt->macroList->count(), 5);
    // A QPointer becomes null when its object is destroyed, which is how the check after the
    // delete sees that the recorder is gone.
    QPointer<MacroManageWindow> recorder = window->macroTableWgt->macroManageWindow;
    window->hide();
    window->show();
    QCOMPARE(recorderCount(), 1); // built once
    delete window;
    QVERIFY(!recorder);
    QCOMPARE(recorderCount(), 0);
}

void TestMacroSetWindow::clickedMacroGivesNameAndSteps()
{
    MacroSetWindow window;
    window.setKeyInfo(keyA());
    window.show();
    clickMacro(window, QStringLiteral("m2"));
    QCOMPARE(window.macroBtn->text(), QStringLiteral("m2"));
    const OkResult ok = clickOk(window);
    QCOMPARE(ok.commits, 1);
    QVERIFY(!window.isVisible());
    // The accepted OK has hidden the window, yet the choice can still be read from it.
    const MACROInfo macro = window.getMACROInfo();
    QCOMPARE(macro.key, kA);
    QCOMPARE(macro.macroName, QStringLiteral("m2"));
    QCOMPARE(describe(macro.macroKeys), QStringLiteral("C,DOWN,7;D,DOWN,8;D,UP,9;C,UP,10"));
}

// Moving the current row with the keyboard leaves the chosen macro alone.
void TestMacroSetWindow::stepsFollowTheNameNotTheCurrentRow()
{
    MacroSetWindow window;
    window.setKeyInfo(keyA());
    window.show();
    clickMacro(window, QStringLiteral("m2"));
    QListWidget *list = window.macroTableWgt->macroList;
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    // Makes sure that the current row really moved; otherwise the checks below would pass without
    // proving anything.
    QVERIFY(list->currentItem()->text() != QStringLiteral("m2"));
    const MACROInfo macro = window.getMACROInfo();
    QCOMPARE(macro.macroName, QStringLiteral("m2"));
    QCOMPARE(describe(macro.macroKeys), QStringLiteral("C,DOWN,7;D,DOWN,8;D,UP,9;C,UP,10"));
}

void TestMacroSetWindow::okRefusedWithoutAUsableMacro()
{
    const QString choose = QStringLiteral("请在宏列表中选择一个宏。");
    MacroSetWindow window;
    window.setKeyInfo(keyA());
    window.show();

    // Nothing chosen: the button shows the key's label "A", which is also
    // the name of a macro, and still nothing is bound.
    OkResult ok = clickOk(window);
    QCOMPARE(ok.commits, 0);
    QCOMPARE(ok.message, choose);
    QVERIFY(window.isVisible());
    QVERIFY(window.getMACROInfo().macroName.isEmpty());

    // The same window serves the whole case: a refused OK leaves it open, and the next click
    // replaces the choice.
    clickMacro(window, QStringLiteral("empty"));
    ok = clickOk(window);
    QCOMPARE(ok.commits, 0);
    QCOMPARE(ok.message, QStringLiteral("这个宏没有任何操作，请先录制。"));

    clickMacro(window, QStringLiteral("long"));
    ok = clickOk(window);
    QCOMPARE(ok.commits, 0);
    QCOMPARE(ok.message, QStringLiteral("每个宏最大支持64个操作"));

    // A right click empties the button and the choice.
    clickMacro(window, QStringLiteral("m1"));
    QTest::mouseClick(window.macroBtn, Qt::RightButton);
    QVERIFY(window.macroBtn->text().isEmpty());
    ok = clickOk(window);
    QCOMPARE(ok.commits, 0);
    QCOMPARE(ok.message, choose);
    QVERIFY(window.getMACROInfo().macroKeys.isEmpty());

    // The button reads "A" again, as it did at the start, but this time the macro was picked in
    // the list. The commit depends on that choice and not on the text.
    clickMacro(window, QStringLiteral("A"));
    QCOMPARE(clickOk(window).commits, 1);
    QCOMPARE(describe(window.getMACROInfo().macroKeys), QStringLiteral("B,DOWN,5;B,UP,10"));
}

void TestMacroSetWindow::storedBindingLooksUpItsMacro()
{
    KeyInfo key = keyA();
    key.bindType = BindMACRO;
    // Only the name is stored here, without steps. The window has to find "A,DOWN,5;A,UP,10" in
    // the list by that name.
    key.macroInfo.macroName = QStringLiteral("m1");
    MacroSetWindow window;
    window.setKeyInfo(key);
    // Loaded before show(), when there is no macro list yet: the button shows the name at once.
    window.loadBindInfo(key);
    QCOMPARE(window.macroBtn->text(), QStringLiteral("m1"));
    window.show();
    QCOMPARE(clickOk(window).commits, 1);
    QCOMPARE(window.getMACROInfo().macroName, QStringLiteral("m1"));
    QCOMPARE(describe(window.getMACROInfo().macroKeys), QStringLiteral("A,DOWN,5;A,UP,10"));

    // The macro of a stored binding was deleted meanwhile.
    key.macroInfo.macroName = QStringLiteral("gone");
    // A name that is not in the list is refused with the same message as no choice at all.
    MacroSetWindow stale;
    stale.setKeyInfo(key);
    stale.loadBindInfo(key);
    stale.show();
    const OkResult ok = clickOk(stale);
    QCOMPARE(ok.commits, 0);
    QCOMPARE(ok.message, QStringLiteral("请在宏列表中选择一个宏。"));
}

void TestMacroSetWindow::buttonTakesNoDrops()
{
    MacroSetWindow window;
    window.setKeyInfo(keyA());
    QVERIFY(!window.macroBtn->acceptDrops());
    QCOMPARE(window.macroBtn->size(), QSize(120, 60));
    QVERIFY(window.macroBtn->styleSheet().isEmpty());
}

// A macro deleted in the recorder is no longer offered when the window
// shows again.
void TestMacroSetWindow::listReloadedOnEveryShow()
{
    MacroSetWindow window;
    window.setKeyInfo(keyA());
    window.show();
    clickMacro(window, QStringLiteral("m1"));
    window.hide();
    QListWidget *recorded = window.macroTableWgt->macroManageWindow->macroList;
    // Deleting a QListWidgetItem also takes it out of its list. This is the recorder's own list;
    // the panel's copy changes only with the next show().
    delete recorded->findItems(QStringLiteral("m1"), Qt::MatchExactly).first();
    window.show();
    QCOMPARE(window.macroTableWgt->macroList->count(), 4);
    QVERIFY(window.macroTableWgt->macroList->findItems(QStringLiteral("m1"), Qt::MatchExactly).isEmpty());
    // The m1 chosen before the window was hidden can no longer be committed.
    QCOMPARE(clickOk(window).commits, 0);
}

TANDRY_TEST_MAIN(TestMacroSetWindow)
#include "tst_macrosetwindow.moc"
