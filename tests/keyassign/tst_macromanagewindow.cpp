/*
 * Drives the macro window as a user would, by clicks and key events, and checks its two lists, its
 * buttons, the files on disk and the messages shown. Each test gets a new MacroSandbox, which
 * supplies the folder, the clock behind recorded pauses, the time behind file names and the
 * answers to file dialogs, and which collects messages. The action list is flat: a step item may
 * be followed by its delay item, and the order of the items decides which belongs to which. Steps
 * are recorded, edited there, read back with stepsFromActionList() and written as a file with an
 * entry in the macro list. The profile tests add a ProfileManager, so that renaming and deleting
 * can be checked against stored key bindings.
 */
#include "MacroManageWindow.h"
#include "MacroTestKit.h"
#include "ProfileBinding.h"
#include "ProfileFile.h"
#include "ProfileManager.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>

namespace {

// "A#1000" for a step item, "80@1000" for a delay item.
QStringList actionItems(const MacroManageWindow &w)
{
    QStringList items;
    for (int row = 0; row < w.actionList->count(); ++row) {
        const QListWidgetItem *item = w.actionList->item(row);
        // The type of the id tells the two kinds apart: a step holds it as a string, a delay as
        // something else.
        const QVariant id = item->data(MacroManageWindow::kIdRole);
        items << item->text() + (id.userType() == QMetaType::QString ? "#" : "@") + id.toString();
    }
    return items;
}

QStringList entryNames(const MacroManageWindow &w)
{
    QStringList names;
    for (int row = 0; row < w.macroList->count(); ++row)
        names << w.macroList->item(row)->text();
    return names;
}

void clickEntry(MacroManageWindow &w, const QString &name)
{
    // A failed check leaves this helper, not the test that called it; the test is marked as failed
    // but runs on.
    const QList<QListWidgetItem *> found = w.macroList->findItems(name, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(name));
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the list widget itself.
    QTest::mouseClick(w.macroList->viewport(), Qt::LeftButton, {},
                      w.macroList->visualItemRect(found.first()).center());
}

// The key type that carries the macro binding. heldProfile() writes it and appliedMacro() looks it
// up, so both have to use the same one.
constexpr int kMacroKey = 4;

// A profile file in the profile folder, held by the manager, whose key
// plays the macro; its id.
int heldProfile(ProfileManager &profiles, const QString &name, const QString &macro)
{
    QJsonObject profile = ProfileManager::CreateDefaultProfile();
    // Replaces the whole "AdvancedKey" object of the default profile, so this is the one binding
    // in it.
    profile.insert(QStringLiteral("AdvancedKey"),
                   QJsonObject{{QString::number(kMacroKey),
                                QJsonObject{{"bindItem", "MACRO"}, {"macroName", macro}}}});
    QDir().mkpath(ProfileManager::profileFolder());
    QString error;
    int id = 0;
    // The import runs once the file is written, and a failure of either gives 0, which callers
    // test as false.
    if (!ProfileFile::write(ProfileManager::profileFolder() + name + ".kb", profile, error)
        || !profiles.ImportProfile(name + ".kb", &id))
        return 0;
    return id;
}

// The key's binding as applying the stored profile reads it: the macro's
// steps, or what went wrong.
QString appliedMacro(const QString &profileName)
{
    QJsonObject profile;
    QString error;
    // The error text is returned as the result, so that a failing comparison prints the cause.
    if (!ProfileFile::read(ProfileManager::profileFolder() + profileName + ".kb", profile, error))
        return error;
    KeyInfo key;
    key.firstType = kMacroKey;
    const QVariantMap member = profile.value(QStringLiteral("AdvancedKey"))
                                   .toObject()
                                   .value(QString::number(kMacroKey))
                                   .toObject()
                                   .toVariantMap();
    // read() fills the macro part of "key" from the stored binding, and the steps are taken from
    // there once the binding proves sendable.
    const ProfileBinding binding = ProfileBinding::read(member, key);
    if (!binding.isSendable())
        return QStringLiteral("problem %1").arg(int(binding.problem()));
    return key.macroInfo.macroName + QLatin1Char(':') + describe(key.macroInfo.macroKeys);
}

} // namespace

class TestMacroManageWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recordsKeyEventsAndSavesThem();
    void recordingSkipsRepeatsAndUnknownKeys();
    void firstEventsOfARecording();
    void fixedDelayMode();
    void stepsWithoutDelayKeepTheirPlace();
    void delayEditRules_data();
    void delayEditRules();
    void stepLimit();
    void moveAndDeleteSteps();
    void twoSavesInOneSecondGetTwoFiles();
    void saveWithNothingRecorded();
    void copyNames();
    void importWritesTheFile();
    void importRefusals();
    void exportWritesTheSteps();
    void renameMovesTheFile();
    void deleteMacro();
    void renameFollowsIntoTheProfiles();
    void deleteAsksNamingTheProfiles();
    void badFolderFileWarnsOnce();
    void recordingStopsWhenHidden();
    void listClicksIgnoredWhileRecording();

private:
    void press(MacroManageWindow &w, Qt::Key key, qint64 at);
    void release(MacroManageWindow &w, Qt::Key key, qint64 at);
    void startRecording(MacroManageWindow &w);
    void stopRecording(MacroManageWindow &w);
    // With no message yet the index is -1, for which value() gives an empty message; the
    // comparison then fails instead of the test crashing.
    MacroSandbox::Message lastMessage() const { return m_box->messages.value(m_box->messages.size() - 1); }

    std::unique_ptr<MacroSandbox> m_box;
};

void TestMacroManageWindow::init() { m_box = std::make_unique<MacroSandbox>(); }

// Windows are locals of the test functions, so they are destroyed before the sandbox they work in.
void TestMacroManageWindow::cleanup() { m_box.reset(); }

void TestMacroManageWindow::press(MacroManageWindow &w, Qt::Key key, qint64 at)
{
    // Set before the event, because the pause is worked out while the key is handled: a press at
    // 5000 and a release at 5080 give 80.
    m_box->clock = at;
    // Qt sends real key input to the widget that grabs the keyboard, but QTest delivers to the
    // widget it is given, so the grabber is looked up here. Outside a recording the window itself
    // is the target.
    QWidget *target = QWidget::keyboardGrabber() ? QWidget::keyboardGrabber() : &w;
    QTest::keyPress(target, key);
}

void TestMacroManageWindow::release(MacroManageWindow &w, Qt::Key key, qint64 at)
{
    m_box->clock = at;
    QWidget *target = QWidget::keyboardGrabber() ? QWidget::keyboardGrabber() : &w;
    QTest::keyRelease(target, key);
}

void TestMacroManageWindow::startRecording(MacroManageWindow &w)
{
    // The button toggles, so clicking it during a recording would stop it.
    QVERIFY(!w.recordBtn->isChecked());
    QTest::mouseClick(w.recordBtn, Qt::LeftButton);
    QVERIFY(w.isRecording());
}

void TestMacroManageWindow::stopRecording(MacroManageWindow &w)
{
    QVERIFY(w.recordBtn->isChecked());
    QTest::mouseClick(w.recordBtn, Qt::LeftButton);
    QVERIFY(!w.isRecording());
}

void TestMacroManageWindow::recordsKeyEventsAndSavesThem()
{
    MacroManageWindow w;
    w.show();
    QVERIFY(w.importBtn->isEnabled());
    QVERIFY(!w.saveBtn->isEnabled());
    startRecording(w);
    QCOMPARE(QWidget::keyboardGrabber(), &w);
    QCOMPARE(w.recordBtn->text(), QStringLiteral("停止录制"));
    for (QToolButton *b : {w.importBtn, w.exportBtn, w.deleteBtn, w.copyBtn, w.saveBtn})
        QVERIFY(!b->isEnabled());

    press(w, Qt::Key_A, 5000);
    release(w, Qt::Key_A, 5080);
    press(w, Qt::Key_B, 5200);
    // A delay item follows the step it belongs to and repeats its id. Ids start from 1000 for a
    // press and 2000 for a release, plus half the number of items already listed: with four items
    // there, B gets 1002.
    QCOMPARE(actionItems(w), (QStringList{"A#1000", "80@1000", "A#2001", "120@2001", "B#1002"}));

    stopRecording(w);
    QCOMPARE(QWidget::keyboardGrabber(), nullptr);
    QCOMPARE(w.recordBtn->text(), QStringLiteral("开始录制"));
    QVERIFY(w.saveBtn->isEnabled() && w.importBtn->isEnabled() && w.exportBtn->isEnabled());
    // Nothing is chosen in the macro list yet, so there is nothing to delete.
    QVERIFY(!w.deleteBtn->isEnabled());

    QTest::mouseClick(w.saveBtn, Qt::LeftButton);
    QVERIFY(m_box->messages.isEmpty());
    QVERIFY(!w.saveBtn->isEnabled());
    QCOMPARE(entryNames(w), QStringList{"20240305140709"});
    QCOMPARE(w.macroList->currentRow(), 0);
    const QString path = m_box->macroPath("20240305140709");
    // No event follows the press of B, so its pause is unknown and 10 is written for it.
    QCOMPARE(readAll(path), kBom + kHeaderLine + "A,DOWN,80\r\nA,UP,120\r\nB,DOWN,10\r\n");
    QCOMPARE(describe(MacroFile::read(path).steps), QStringLiteral("A,DOWN,80;A,UP,120;B,DOWN,10"));
    QCOMPARE(describe(w.macroList->item(0)->data(MacroManageWindow::kStepsRole).value<QList<MACRO_Key>>()),
             QStringLiteral("A,DOWN,80;A,UP,120;B,DOWN,10"));
}

void TestMacroManageWindow::recordingSkipsRepeatsAndUnknownKeys()
{
    MacroManageWindow w;
    w.show();
    startRecording(w);
    press(w, Qt::Key_Shift, 100);
    m_box->clock = 130;
    QTest::simulateEvent(&w, true, Qt::Key_Shift, Qt::ShiftModifier, QString(), true); // auto-repeat
    press(w, Qt::Key_Equal, 150); // not in the table, but the next pause counts from it
    press(w, Qt::Key_F13, 160);
    // The ignored keys at 150 and 160 add no item but still move the starting point, so the pause
    // is 200 - 160 = 40, not the 100 since Shift went down.
    release(w, Qt::Key_Shift, 200);
    press(w, Qt::Key_Escape, 260); // a key to record, not a way out
    // A pause of 5000 is cut to the limit of 4095.
    release(w, Qt::Key_Escape, 5260);
    QVERIFY(w.isVisible());
    QCOMPARE(actionItems(w), (QStringList{"L-Shift#1000", "40@1000", "L-Shift#2001", "60@2001", "Esc#1002",
                                          "4095@1002", "Esc#2003"}));
}

void TestMacroManageWindow::firstEventsOfARecording()
{
    MacroManageWindow w;
    w.show();
    startRecording(w);
    press(w, Qt::Key_F13, 10); // unknown first key: its pause is not kept
    release(w, Qt::Key_A, 90);
    press(w, Qt::Key_A, 100);
    // The 80 between F13 and the release of A has no step to hang on and is dropped; the first
    // pause kept is 100 - 90 = 10.
    QCOMPARE(actionItems(w), (QStringList{"A#2000", "10@2000", "A#1001"}));

    // A new recording starts afresh.
    stopRecording(w);
    startRecording(w);
    QVERIFY(actionItems(w).isEmpty());
    // The time 5000 must not be measured from the recording before: a first step has no delay in
    // front of it.
    press(w, Qt::Key_B, 5000);
    QCOMPARE(actionItems(w), QStringList{"B#1000"});
}

void TestMacroManageWindow::fixedDelayMode()
{
    MacroManageWindow w;
    w.show();
    w.fixedDelayEdit->setText("50");
    QTest::mouseClick(w.fixedDelayRadio, Qt::LeftButton);
    startRecording(w);
    press(w, Qt::Key_A, 100);
    release(w, Qt::Key_A, 130);
    // The fixed value stands in for real pauses, but a pause of 0 adds no item even in this mode.
    press(w, Qt::Key_B, 130); // same time: no delay item
    w.fixedDelayEdit->setText("");
    release(w, Qt::Key_B, 400);
    press(w, Qt::Key_C, 500);
    // After the field is emptied, delay items are still added, with empty text. They count towards
    // the ids like others: five items precede the release of B, half of that is 2, hence 2002.
    QCOMPARE(actionItems(w),
             (QStringList{"A#1000", "50@1000", "A#2001", "B#1001", "@1001", "B#2002", "@2002", "C#1003"}));
    stopRecording(w);
    // Three rules meet here. An empty delay item reads as 0, a step followed directly by another
    // step has 0, and the last step without a delay item gets 10.
    QCOMPARE(describe(w.stepsFromActionList()), QStringLiteral("A,DOWN,50;A,UP,0;B,DOWN,0;B,UP,0;C,DOWN,10"));

    QTest::mouseClick(w.recordedDelayRadio, Qt::LeftButton);
    startRecording(w);
    press(w, Qt::Key_A, 1000);
    press(w, Qt::Key_B, 1033);
    QCOMPARE(actionItems(w), (QStringList{"A#1000", "33@1000", "B#1001"}));
}

void TestMacroManageWindow::stepsWithoutDelayKeepTheirPlace()
{
    // A delay of 0 in the file gets no item, so A and C stand alone while B and D have theirs.
    QVERIFY(m_box->putMacro("z", "A,DOWN,0;B,DOWN,5;C,UP,0;D,UP,7"));
    MacroManageWindow w;
    // Ids follow the item count, so A and B share one; only adjacency pairs.
    QCOMPARE(actionItems(w), (QStringList{"A#1000", "B#1000", "5@1000", "C#2001", "D#2002", "7@2002"}));
    QCOMPARE(describe(w.stepsFromActionList()), QStringLiteral("A,DOWN,0;B,DOWN,5;C,UP,0;D,UP,7"));

    w.actionList->setCurrentRow(2); // B's delay: B goes with it, A stays
    QTest::mouseClick(w.deleteActionBtn, Qt::LeftButton);
    QCOMPARE(actionItems(w), (QStringList{"A#1000", "C#2001", "D#2002", "7@2002"}));
    w.actionList->setCurrentRow(0); // A alone
    QTest::mouseClick(w.deleteActionBtn, Qt::LeftButton);
    QCOMPARE(actionItems(w), (QStringList{"C#2001", "D#2002", "7@2002"}));
    w.actionList->setCurrentRow(1); // D moves up past C, alone
    QTest::mouseClick(w.moveUpBtn, Qt::LeftButton);
    QCOMPARE(actionItems(w), (QStringList{"D#2002", "7@2002", "C#2001"}));
    // C is now the last step without a delay item, so it reads as 10, where it had 0 between two
    // other steps.
    QCOMPARE(describe(w.stepsFromActionList()), QStringLiteral("D,UP,7;C,UP,10"));

    w.actionList->setCurrentRow(-1);
    QTest::mouseClick(w.deleteActionBtn, Qt::LeftButton); // nothing current: nothing happens
    QCOMPARE(w.actionList->count(), 3);
}

void TestMacroManageWindow::delayEditRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("digits") << "77"
                            << "77";
    // Digits are kept and joined across whatever stands between them: "1a2" becomes 12.
    QTest::newRow("digits joined") << "1a2"
                                   << "12";
    QTest::newRow("runs joined") << "12ab3"
                                 << "123";
    // With no digit to use, the delay goes back to the 80 it had before the edit.
    QTest::newRow("no digit") << "abc"
                              << "80";
    QTest::newRow("empty") << ""
                           << "80";
    QTest::newRow("beyond the keyboard") << "5000"
                                         << "4095";
    // Too long for an integer type, yet it must end at the limit and not at 0 or a wrapped value.
    QTest::newRow("beyond any number") << "99999999999999999999999"
                                       << "4095";
}

void TestMacroManageWindow::delayEditRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QVERIFY(m_box->putMacro("d", "A,DOWN,80;A,UP,5"));
    MacroManageWindow w;
    w.show();
    QListWidgetItem *delay = w.actionList->item(1);
    QVERIFY(!(w.actionList->item(0)->flags() & Qt::ItemIsEditable));
    QVERIFY(delay->flags() & Qt::ItemIsEditable);
    w.actionList->setCurrentItem(delay);
    w.actionList->editItem(delay);
    auto *editor = w.actionList->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return); // the delegate commits on the next turn
    // Waiting for the editor to disappear makes sure that the typed text has been committed and
    // corrected before it is read.
    QTRY_VERIFY_WITH_TIMEOUT(!w.actionList->findChild<QLineEdit *>(), kWaitMs);
    QCOMPARE(delay->text(), shown);
}

void TestMacroManageWindow::stepLimit()
{
    MacroManageWindow w;
    w.show();
    // The largest permitted macro comes first and must be saved; one step more must be refused.
    for (int steps : {MacroFile::kMaxSteps, MacroFile::kMaxSteps + 1}) {
        startRecording(w);
        // Presses of the same key without a release count as separate steps, since they are not
        // flagged as auto-repeat.
        for (int i = 0; i < steps; ++i)
            press(w, Qt::Key_A, 10 * (i + 1));
        stopRecording(w);
        // Moves the name on before each save, so a second file would be seen as one. It is also
        // why the saved file ends in 10 and not 09.
        m_box->now = m_box->now.addSecs(1);
        QTest::mouseClick(w.saveBtn, Qt::LeftButton);
        // Holds for the refused save as well: the button goes off whether or not a file was
        // written.
        QVERIFY(!w.saveBtn->isEnabled());
    }
    QCOMPARE(m_box->macroFiles().size(), 1);
    QCOMPARE(MacroFile::read(m_box->macroPath("20240305140710")).steps.size(), MacroFile::kMaxSteps);
    QCOMPARE(m_box->messages.size(), 1);
    QCOMPARE(lastMessage().title, QStringLiteral("提示"));
    QCOMPARE(lastMessage().text, QStringLiteral("每个宏最大支持64个操作"));
}

void TestMacroManageWindow::moveAndDeleteSteps()
{
    QVERIFY(m_box->putMacro("p", "A,DOWN,10;B,DOWN,20;C,DOWN,30"));
    MacroManageWindow w;
    const QStringList start{"A#1000", "10@1000", "B#1001", "20@1001", "C#1002", "30@1002"};
    QCOMPARE(actionItems(w), start);

    w.actionList->setCurrentRow(0); // the first pair cannot go up
    QTest::mouseClick(w.moveUpBtn, Qt::LeftButton);
    QCOMPARE(actionItems(w), start);

    w.actionList->setCurrentRow(3); // P2's delay item: P2 goes below P3
    QTest::mouseClick(w.moveDownBtn, Qt::LeftButton);
    QCOMPARE(actionItems(w), (QStringList{"A#1000", "10@1000", "C#1002", "30@1002", "B#1001", "20@1001"}));
    // A move leaves no current item, so a row has to be chosen again before the next button click.
    QCOMPARE(w.actionList->currentRow(), -1);

    // B stands in rows 4 and 5. That this click did nothing shows in the next comparison, where B
    // is still last.
    w.actionList->setCurrentRow(4); // the last pair cannot go down
    QTest::mouseClick(w.moveDownBtn, Qt::LeftButton);
    w.actionList->setCurrentRow(2); // a step takes its own delay along
    QTest::mouseClick(w.moveUpBtn, Qt::LeftButton);
    QCOMPARE(actionItems(w), (QStringList{"C#1002", "30@1002", "A#1000", "10@1000", "B#1001", "20@1001"}));
    QCOMPARE(describe(w.stepsFromActionList()), QStringLiteral("C,DOWN,30;A,DOWN,10;B,DOWN,20"));

    // The list is now C, 30, A, 10, B, 20. Row 2 is A, which leaves together with its 10; then row
    // 3 is the 20 of B, which takes B along.
    w.actionList->setCurrentRow(2); // a step goes with its delay
    QTest::mouseClick(w.deleteActionBtn, Qt::LeftButton);
    w.actionList->setCurrentRow(3); // a delay goes with its step
    QTest::mouseClick(w.deleteActionBtn, Qt::LeftButton);
    QCOMPARE(actionItems(w), (QStringList{"C#1002", "30@1002"}));
}

void TestMacroManageWindow::twoSavesInOneSecondGetTwoFiles()
{
    MacroManageWindow w;
    w.show();
    // The sandbox time does not move between the saves, so both ask for the same name and the
    // second has to get "-2" instead of overwriting the first.
    for (Qt::Key key : {Qt::Key_A, Qt::Key_B}) {
        startRecording(w);
        press(w, key, 100);
        stopRecording(w);
        QTest::mouseClick(w.saveBtn, Qt::LeftButton);
    }
    QCOMPARE(entryNames(w), (QStringList{"20240305140709", "20240305140709-2"}));
    QCOMPARE(describe(MacroFile::read(m_box->macroPath("20240305140709")).steps),
             QStringLiteral("A,DOWN,10"));
    QCOMPARE(describe(MacroFile::read(m_box->macroPath("20240305140709-2")).steps),
             QStringLiteral("B,DOWN,10"));
}

void TestMacroManageWindow::saveWithNothingRecorded()
{
    MacroManageWindow w;
    w.show();
    startRecording(w);
    // F13 is not in the key table, so this recording ends without a step.
    press(w, Qt::Key_F13, 100);
    stopRecording(w);
    QTest::mouseClick(w.saveBtn, Qt::LeftButton);
    QCOMPARE(lastMessage().text, QStringLiteral("请先录制宏信息！"));
    QVERIFY(!w.saveBtn->isEnabled());
    QVERIFY(m_box->macroFiles().isEmpty());
}

void TestMacroManageWindow::copyNames()
{
    QVERIFY(m_box->putMacro("X", "A,DOWN,1;A,UP,2"));
    MacroManageWindow w;
    w.show();
    QVERIFY(!w.copyBtn->isEnabled());
    clickEntry(w, "X");
    QVERIFY(w.copyBtn->isEnabled() && w.deleteBtn->isEnabled());
    QTest::mouseClick(w.copyBtn, Qt::LeftButton);
    QTest::mouseClick(w.copyBtn, Qt::LeftButton);
    // A copy of a copy counts on from the base name: X_1 gives X_3 here, not X_1_1.
    clickEntry(w, "X_1");
    QTest::mouseClick(w.copyBtn, Qt::LeftButton);
    QCOMPARE(entryNames(w), (QStringList{"X", "X_1", "X_2", "X_3"}));
    const QByteArray original = readAll(m_box->macroPath("X"));
    // Copies are compared as bytes, so a difference in quoting or line ends would show too.
    for (const char *copy : {"X_1", "X_2", "X_3"})
        QCOMPARE(readAll(m_box->macroPath(copy)), original);
    QCOMPARE(describe(w.macroList->item(3)->data(MacroManageWindow::kStepsRole).value<QList<MACRO_Key>>()),
             QStringLiteral("A,DOWN,1;A,UP,2"));

    // With its source gone a copy still finds a free name.
    clickEntry(w, "X");
    // Has to exist before the click, because the question box blocks inside it until it is
    // answered.
    ModalBoxAnswerer yes(QMessageBox::Yes);
    QTest::mouseClick(w.deleteBtn, Qt::LeftButton);
    clickEntry(w, "X_2");
    QTest::mouseClick(w.copyBtn, Qt::LeftButton);
    // The freed name "X" is not taken again; with X_1 to X_3 in use the copy becomes X_4.
    QCOMPARE(entryNames(w), (QStringList{"X_1", "X_2", "X_3", "X_4"}));
    QVERIFY(QFile::exists(m_box->macroPath("X_4")));

    // A name with "_" but no copy number is its own base.
    QVERIFY(m_box->putMacro("my_macro", "B,UP,1"));
    // The folder is read when a window is built, so a new one is needed to list the file just
    // added.
    MacroManageWindow other;
    other.show();
    clickEntry(other, "my_macro");
    QTest::mouseClick(other.copyBtn, Qt::LeftButton);
    QVERIFY(entryNames(other).contains("my_macro_1"));
    QVERIFY(m_box->messages.isEmpty());
}

void TestMacroManageWindow::importWritesTheFile()
{
    const QString source = m_box->path("picked.csv");
    QVERIFY(writeBytes(source, kHeaderLine + "A,DOWN,5\r\nFoo,UP,1\r\n\",\",UP,2\r\n"));
    m_box->openAnswer = source;
    MacroManageWindow w;
    w.show();
    QTest::mouseClick(w.importBtn, Qt::LeftButton);
    QCOMPARE(entryNames(w), QStringList{"20240305140709"});
    QCOMPARE(w.macroList->currentRow(), 0);
    QCOMPARE(actionItems(w), (QStringList{"A#1000", "5@1000", ",#2001", "2@2001"}));
    // The import is written anew in the program's own form: mark added, unknown key left out and
    // comma quoted. The picked file is not simply copied.
    QCOMPARE(readAll(m_box->macroPath("20240305140709")), kBom + kHeaderLine + "A,DOWN,5\r\n\",\",UP,2\r\n");
    // The unknown key is dropped, and the user is told.
    QCOMPARE(m_box->messages.size(), 1);
    QVERIFY(lastMessage().text.contains("Foo"));

    // Imported in the same second: a second file.
    QTest::mouseClick(w.importBtn, Qt::LeftButton);
    QCOMPARE(entryNames(w), (QStringList{"20240305140709", "20240305140709-2"}));
    QCOMPARE(m_box->macroFiles().size(), 2);
}

void TestMacroManageWindow::importRefusals()
{
    MacroManageWindow w;
    w.show();
    // An empty path stands for a cancelled dialog, which is not an error and must stay silent.
    m_box->openAnswer = QString(); // nothing chosen
    QTest::mouseClick(w.importBtn, Qt::LeftButton);
    QVERIFY(m_box->messages.isEmpty());

    m_box->openAnswer = m_box->path("missing.csv");
    QTest::mouseClick(w.importBtn, Qt::LeftButton);
    QCOMPARE(lastMessage().title, QStringLiteral("error"));
    QCOMPARE(lastMessage().text, QStringLiteral("open file failure!"));

    m_box->openAnswer = m_box->path("bad.csv");
    QVERIFY(writeBytes(m_box->openAnswer, "Key;UP;Delay\r\nA,DOWN,1\r\n"));
    QTest::mouseClick(w.importBtn, Qt::LeftButton);
    QCOMPARE(lastMessage().text, QStringLiteral("数据解析异常!"));

    QByteArray long65 = kHeaderLine;
    // The "<=" makes one line more than the limit. The file itself is well formed, so the count
    // alone gets it refused.
    for (int i = 0; i <= MacroFile::kMaxSteps; ++i)
        long65 += "A,DOWN,1\r\n";
    m_box->openAnswer = m_box->path("long.csv");
    QVERIFY(writeBytes(m_box->openAnswer, long65));
    QTest::mouseClick(w.importBtn, Qt::LeftButton);
    QCOMPARE(lastMessage().text, QStringLiteral("每个宏最大支持64个操作"));

    // Three messages for four attempts, the cancelled one having none; no attempt left an entry or
    // a file behind.
    QCOMPARE(m_box->messages.size(), 3);
    QCOMPARE(w.macroList->count(), 0);
    QVERIFY(m_box->macroFiles().isEmpty());
}

void TestMacroManageWindow::exportWritesTheSteps()
{
    MacroManageWindow w;
    w.show();
    // The export button is enabled even with no steps, so the click itself has to be answered with
    // a message.
    QTest::mouseClick(w.exportBtn, Qt::LeftButton);
    QCOMPARE(lastMessage().text, QStringLiteral("请先录制宏信息！"));

    startRecording(w);
    press(w, Qt::Key_Comma, 100);
    release(w, Qt::Key_Comma, 100); // a pause of 0: no delay item, still a step
    press(w, Qt::Key_Up, 150);
    stopRecording(w);
    m_box->saveAnswer = m_box->path("out.csv");
    QTest::mouseClick(w.exportBtn, Qt::LeftButton);
    // The first comma has the pause of 0, the second 150 - 100 = 50, and the arrow as last step
    // gets the 10 that a save would write too.
    QCOMPARE(readAll(m_box->saveAnswer),
             kBom + kHeaderLine + "\",\",DOWN,0\r\n\",\",UP,50\r\n\xE2\x86\x91,DOWN,10\r\n");
    QCOMPARE(w.macroList->count(), 0); // no entry from an export
    QCOMPARE(MacroFile::read(m_box->saveAnswer).steps.size(), 3);
}

void TestMacroManageWindow::renameMovesTheFile()
{
    QVERIFY(m_box->putMacro("R", "A,DOWN,1"));
    QVERIFY(m_box->putMacro("Other", "B,DOWN,1"));
    // Not a valid macro, so it gets no entry, but it still occupies its name on disk for the
    // renames below.
    QVERIFY(writeBytes(m_box->macroPath("stray"), "not a macro"));
    MacroManageWindow w;
    QListWidgetItem *entry = w.macroList->findItems("R", Qt::MatchExactly).value(0);
    QVERIFY(entry && (entry->flags() & Qt::ItemIsEditable));
    m_box->messages.clear(); // the stray file's warning

    // Changing the text signals the window directly, so the file has been moved by the time the
    // call returns and no event loop is needed.
    entry->setText("Good name");
    QVERIFY(!QFile::exists(m_box->macroPath("R")));
    QCOMPARE(describe(MacroFile::read(m_box->macroPath("Good name")).steps), QStringLiteral("A,DOWN,1"));
    QVERIFY(m_box->messages.isEmpty());

    // The first three are invalid names. "Other" is taken by an entry, "stray" by a file that the
    // list does not show, so looking at the entries alone would miss it.
    for (const char *refused : {"a/b", "..", " ", "Other", "stray"}) {
        entry->setText(refused);
        QCOMPARE(entry->text(), QStringLiteral("Good name"));
        QCOMPARE(lastMessage().title, QStringLiteral("error"));
    }
    // One message for each refusal: putting the old text back changes the item once more, and that
    // must not start another rename.
    QCOMPARE(m_box->messages.size(), 5);
    QCOMPARE(m_box->macroFiles(), (QStringList{"Good name.csv", "Other.csv", "stray.csv"}));
    QCOMPARE(readAll(m_box->macroPath("stray")), QByteArray("not a macro"));
}

void TestMacroManageWindow::deleteMacro()
{
    QVERIFY(m_box->putMacro("a", "A,DOWN,1"));
    QVERIFY(m_box->putMacro("b", "B,DOWN,1"));
    MacroManageWindow w;
    w.show();
    clickEntry(w, "a");
    const QStringList shown = actionItems(w);
    ModalBoxAnswerer yes(QMessageBox::Yes);
    QTest::mouseClick(w.deleteBtn, Qt::LeftButton);
    QCOMPARE(entryNames(w), QStringList{"b"});
    QCOMPARE(actionItems(w), shown); // the steps stay on show
    QCOMPARE(m_box->macroFiles(), QStringList{"b.csv"});
    // One entry is left, so there is still something to delete.
    QVERIFY(w.deleteBtn->isEnabled());

    QVERIFY(QFile::remove(m_box->macroPath("b"))); // gone behind our back
    clickEntry(w, "b");
    // The file is already gone. The entry has to leave the list all the same, without an error
    // message.
    QTest::mouseClick(w.deleteBtn, Qt::LeftButton);
    QCOMPARE(w.macroList->count(), 0);
    QVERIFY(!w.deleteBtn->isEnabled() && !w.copyBtn->isEnabled());
    QVERIFY(m_box->messages.isEmpty());
}

// Renamed by a double-click on its entry: every stored profile that plays
// the macro still applies it, the current one too; others are untouched.
void TestMacroManageWindow::renameFollowsIntoTheProfiles()
{
    QVERIFY(m_box->putMacro("R", "A,DOWN,1;A,UP,2"));
    QVERIFY(m_box->putMacro("S", "B,DOWN,1"));
    ProfileManager profiles;
    const int first = heldProfile(profiles, "first", "R");
    QVERIFY(first && heldProfile(profiles, "second", "R") && heldProfile(profiles, "other", "S"));
    profiles.SelectCurrentProfile(first);
    // Kept as bytes, to show that a profile without this macro is not even rewritten.
    const QByteArray other = readAll(ProfileManager::profileFolder() + "other.kb");

    MacroManageWindow w(nullptr, &profiles);
    w.show();
    // The entry's rectangle is used for the clicks, so the window has to be laid out and on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&w, kWaitMs));
    const QRect entry = w.macroList->visualItemRect(w.macroList->findItems("R", Qt::MatchExactly).value(0));
    QTest::mouseClick(w.macroList->viewport(), Qt::LeftButton, {}, entry.center());
    QTest::mouseDClick(w.macroList->viewport(), Qt::LeftButton, {}, entry.center());
    QTRY_VERIFY_WITH_TIMEOUT(w.macroList->findChild<QLineEdit *>(), kWaitMs);
    auto *editor = w.macroList->findChild<QLineEdit *>();
    // Typing then replaces the old name instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, "Renamed");
    QTest::keyClick(editor, Qt::Key_Return);

    // The view commits a Return from the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(m_box->macroFiles(), (QStringList{"Renamed.csv", "S.csv"}), kWaitMs);
    // Read back from the profile files, so the binding has to name the new macro file and that
    // file has to hold the steps.
    for (const char *name : {"first", "second"})
        QCOMPARE(appliedMacro(name), QStringLiteral("Renamed:A,DOWN,1;A,UP,2"));
    QCOMPARE(appliedMacro("other"), QStringLiteral("S:B,DOWN,1"));
    QCOMPARE(readAll(ProfileManager::profileFolder() + "other.kb"), other);
    // The manager holds the current profile in memory as well, and that copy has to carry the new
    // name like the one on disk.
    QCOMPARE(profiles.currentProfile()
                 .value("AdvancedKey")
                 .toObject()
                 .value(QString::number(kMacroKey))
                 .toObject()
                 .value("macroName")
                 .toString(),
             QStringLiteral("Renamed"));
    QVERIFY(m_box->messages.isEmpty());
}

// The question names the profiles that play the macro; No keeps it.
void TestMacroManageWindow::deleteAsksNamingTheProfiles()
{
    QVERIFY(m_box->putMacro("a", "A,DOWN,1"));
    QVERIFY(m_box->putMacro("b", "B,DOWN,1"));
    ProfileManager profiles;
    QVERIFY(heldProfile(profiles, "plays a", "a") && heldProfile(profiles, "also a", "a"));
    MacroManageWindow w(nullptr, &profiles);
    w.show();
    clickEntry(w, "a");
    {
        // The braces end this answerer before the one that says Yes is made, so the two do not
        // compete for a box.
        ModalBoxAnswerer no(QMessageBox::No);
        QTest::mouseClick(w.deleteBtn, Qt::LeftButton);
        QCOMPARE(no.boxes.size(), 1);
        QVERIFY2(no.boxes.first().contains("plays a") && no.boxes.first().contains("also a"),
                 qPrintable(no.boxes.first()));
    }
    QCOMPARE(m_box->macroFiles(), (QStringList{"a.csv", "b.csv"}));
    QCOMPARE(entryNames(w), (QStringList{"a", "b"}));

    ModalBoxAnswerer yes(QMessageBox::Yes);
    QTest::mouseClick(w.deleteBtn, Qt::LeftButton);
    QCOMPARE(m_box->macroFiles(), QStringList{"b.csv"});
    clickEntry(w, "b");
    QTest::mouseClick(w.deleteBtn, Qt::LeftButton);
    // The question comes for "b" too, though no profile plays it; it then names none.
    QCOMPARE(yes.boxes.size(), 2);
    QVERIFY(!yes.boxes.last().contains("plays a"));
    QVERIFY(m_box->macroFiles().isEmpty());
}

void TestMacroManageWindow::badFolderFileWarnsOnce()
{
    QVERIFY(m_box->putMacro("a", "A,DOWN,1"));
    // The third header column is absent, so the file is refused as a whole although its data line
    // is complete.
    QVERIFY(writeBytes(m_box->macroPath("b"), "Key,Key UP/DOWN\r\nB,DOWN,1\r\n"));
    QVERIFY(m_box->putMacro("c", "C,UP,2;D,UP,3"));
    {
        MacroManageWindow w;
        QCOMPARE(entryNames(w), (QStringList{"a", "c"}));
        // On opening, the last entry is current and its steps are on show.
        QCOMPARE(w.macroList->currentRow(), 1);
        QCOMPARE(actionItems(w), (QStringList{"C#2000", "2@2000", "D#2001", "3@2001"}));
        QCOMPARE(m_box->messages.size(), 1);
        QCOMPARE(lastMessage().title, QStringLiteral("error"));
        QVERIFY(lastMessage().text.contains("b.csv: 数据解析异常!"));
    }
    // The bad file is still in the folder, yet a second window in the same run must not repeat the
    // warning.
    MacroManageWindow again; // every set window builds one
    QCOMPARE(entryNames(again), (QStringList{"a", "c"}));
    QCOMPARE(m_box->messages.size(), 1);
}

void TestMacroManageWindow::recordingStopsWhenHidden()
{
    MacroManageWindow w;
    w.show();
    startRecording(w);
    press(w, Qt::Key_A, 100);
    // A grab that outlived the window's being visible would keep key input from the rest of the
    // program. Hiding ends the recording as the button does, and its step stays ready to be saved.
    w.hide();
    QCOMPARE(QWidget::keyboardGrabber(), nullptr);
    QVERIFY(!w.isRecording());
    QVERIFY(!w.recordBtn->isChecked());
    QCOMPARE(w.recordBtn->text(), QStringLiteral("开始录制"));
    QVERIFY(w.saveBtn->isEnabled());
    QCOMPARE(actionItems(w), QStringList{"A#1000"});

    w.show();
    startRecording(w);
    // Closing has to let go of the keyboard as well, here with nothing recorded.
    w.close();
    QCOMPARE(QWidget::keyboardGrabber(), nullptr);
    QVERIFY(!w.isRecording());
}

void TestMacroManageWindow::listClicksIgnoredWhileRecording()
{
    QVERIFY(m_box->putMacro("a", "A,DOWN,1"));
    MacroManageWindow w;
    w.show();
    startRecording(w);
    press(w, Qt::Key_B, 100);
    // Loading "a" now would replace the steps being recorded, so the click must change neither the
    // list nor the buttons.
    clickEntry(w, "a");
    QCOMPARE(actionItems(w), QStringList{"B#1000"});
    QVERIFY(!w.deleteBtn->isEnabled() && !w.copyBtn->isEnabled());
    stopRecording(w);
    // The same click works once recording is over and replaces the recorded step with those of
    // "a".
    clickEntry(w, "a");
    QCOMPARE(actionItems(w), (QStringList{"A#1000", "1@1000"}));
}

TANDRY_TEST_MAIN(TestMacroManageWindow)
#include "tst_macromanagewindow.moc"
