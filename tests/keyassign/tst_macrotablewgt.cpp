/*
 * Checks the panel that offers recorded macros for picking and opens the recorder to manage them.
 * The panel copies names and steps from the sandbox's macros, reports a clicked name by signal,
 * and refreshes its list after the recorder closes. Each sandbox is filled before its panel is
 * built, because the list is checked right after construction.
 */
#include "MacroManageWindow.h"
#include "MacroTableWgt.h"
#include "MacroTestKit.h"
#include "ResetEachCase.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

class TestMacroTableWgt : public QObject
{
    Q_OBJECT

private slots:
    void listsTheRecordersMacros();
    void manageRunsTheRecorderAndReloads();
};

void TestMacroTableWgt::listsTheRecordersMacros()
{
    MacroSandbox box;
    QVERIFY(box.putMacro("m1", "A,DOWN,5"));
    QVERIFY(box.putMacro("m2", "B,UP,6"));
    MacroTableWgt panel;
    QVERIFY(panel.macroManageWindow);
    QCOMPARE(panel.manageBtn->text(), QStringLiteral("宏管理"));
    QCOMPARE(panel.macroList->count(), 2);
    QListWidgetItem *second = panel.macroList->item(1);
    QCOMPARE(second->text(), QStringLiteral("m2"));
    QVERIFY(!(second->flags() & Qt::ItemIsEditable));
    // The steps travel with the item under the recorder's role, so they can be read without going
    // back to the file.
    QCOMPARE(describe(second->data(MacroManageWindow::kStepsRole).value<QList<MACRO_Key>>()),
             QStringLiteral("B,UP,6"));

    panel.show();
    QSignalSpy picked(&panel, &MacroTableWgt::sigMacroGroupInfo);
    QTest::mouseClick(panel.macroList->viewport(), Qt::LeftButton, {},
                      panel.macroList->visualItemRect(second).center());
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).toString(), QStringLiteral("m2"));

    QPointer<MacroManageWindow> recorder = panel.macroManageWindow;
    {
        // A second panel in its own scope, so that its end can be watched while the first one
        // lives on.
        MacroTableWgt gone;
        recorder = gone.macroManageWindow;
    }
    QVERIFY(!recorder); // the panel takes its recorder along
}

void TestMacroTableWgt::manageRunsTheRecorderAndReloads()
{
    MacroSandbox box;
    QVERIFY(box.putMacro("only", "A,DOWN,5"));
    MacroTableWgt panel;
    QCOMPARE(panel.macroList->count(), 1);
    QSignalSpy reopened(&panel, &MacroTableWgt::sigMacroWindow);

    // In the recorder the user deletes the only macro, then closes it.
    QTimer::singleShot(0, panel.macroManageWindow, [&panel] {
        // Runs while the click on manageBtn below is still being handled. reject() closes the
        // recorder and lets that click return.
        MacroManageWindow *w = panel.macroManageWindow;
        QVERIFY(w->isModal() || w->isVisible());
        QListWidgetItem *item = w->macroList->item(0);
        QTest::mouseClick(w->macroList->viewport(), Qt::LeftButton, {},
                          w->macroList->visualItemRect(item).center());
        QTest::mouseClick(w->deleteBtn, Qt::LeftButton);
        w->reject();
    });
    // Has to exist before the click, as the deletion is confirmed while the recorder is open.
    ModalBoxAnswerer yes(QMessageBox::Yes);
    QTest::mouseClick(panel.manageBtn, Qt::LeftButton);
    QCOMPARE(reopened.count(), 1);
    QCOMPARE(panel.macroList->count(), 0); // no entry left without its file
    QVERIFY(box.macroFiles().isEmpty());
}

TANDRY_TEST_MAIN(TestMacroTableWgt)
#include "tst_macrotablewgt.moc"
