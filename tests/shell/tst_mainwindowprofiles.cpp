// The real main window against the simulated keyboard, through its profile
// column: a stored profile applied and read back from the keyboard, the
// progress popup, profiles that are damaged or name a missing macro, a
// profile applied with no keyboard, save, import, copy, rename, export and
// delete with the files and rows they leave, and the factory reset.

#include "FileItemWgt.h"
#include "FileListWgt.h"
#include "MainWindowTestKit.h"
#include "ProfileFile.h"
#include "ProfileProgress.h"
#include "QueuedSignalSpy.h"
#include "ResetEachCase.h"
#include "RowMenu.h"
#include "SendDataProgress.h"
#include "TestKeyIds.h"
#include "TestWaits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kNoKeyboard = QStringLiteral("键盘未连接，无法应用配置。");

QString id(int keyId) { return QString::number(keyId); }

// Every step the profile manager and the views put on the popup, passed on
// to the popup itself.
struct ProgressRecorder : ProfileProgress {
    QList<int> values;
    void setText(const QString &text) override { SendDataProgress::instance()->setText(text); }
    void setValue(int value) override
    {
        values << value;
        SendDataProgress::instance()->setValue(value);
    }
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void storeProfile(const QString &folder, const QString &name, const QJsonObject &profile)
{
    QDir(folder).mkpath(QStringLiteral("LocalProfile"));
    QString error;
    QVERIFY2(ProfileFile::write(folder + QStringLiteral("/LocalProfile/") + name + QStringLiteral(".kb"),
                                profile, error),
             qPrintable(error));
}

QJsonObject stored(const QString &path)
{
    QJsonObject profile;
    QString error;
    ProfileFile::read(path, profile, error);
    return profile;
}

QJsonObject withMember(QJsonObject object, const QString &name, const QJsonValue &value)
{
    object.insert(name, value);
    return object;
}

// The factory state differs from this profile in every section: two
// remapped layers, travel and rapid trigger, seven kinds of advanced keys
// (one a macro whose file holds the "," key), lighting and dead zones.
QJsonObject fullProfile(QJsonObject base)
{
    QJsonObject custom = base.value("KeyCustom").toObject();
    QJsonObject layer0 = custom.value("fn0-layout").toObject();
    for (int key : {kQ, kW, kT, kY, kG})
        layer0.insert(id(key), kMute);
    custom.insert("fn0-layout", layer0);
    QJsonObject layer1 = custom.value("fn1-layout").toObject();
    layer1.insert(id(kQ), kA);
    layer1.insert(id(kA), kQ);
    custom.insert("fn1-layout", layer1);
    base.insert("KeyCustom", custom);

    QJsonObject touch = base.value("KeyTouchDB").toObject();
    auto entry = [](int mode, int travel, int press, int release) {
        return QJsonObject{{"work-mode", mode},
                           {"keyTouchDis", travel},
                           {"quickTouchPressDis", press},
                           {"quickTouchUpDis", release}};
    };
    touch.insert(id(kW), entry(1, 1500, 300, 300));
    touch.insert(id(kS), entry(2, 1800, 250, 400));
    base.insert("KeyTouchDB", touch);

    base.insert(
        "KeyboardRGB",
        withMember(withMember(base.value("KeyboardRGB").toObject(), "rgb-luminance", 2), "rgb-mode", 6));
    base.insert("KeyPerformance", withMember(base.value("KeyPerformance").toObject(), "deadSpacePress", 150));

    auto switchEntry = [](const char *item, int partner) {
        return QJsonObject{{"bindItem", item}, {"switchType", partner}};
    };
    QJsonObject advanced;
    advanced.insert(id(kE), QJsonObject{{"bindItem", "TGL"}, {"switchType", kMute}, {"delay", 200}});
    advanced.insert(id(kR),
                    QJsonObject{{"bindItem", "MT"}, {"pressType", kA}, {"clickType", kS}, {"delay", 300}});
    advanced.insert(id(kF), QJsonObject{{"bindItem", "MACRO"}, {"macroName", "m1"}});
    advanced.insert(id(kA), switchEntry("SOCD", kD));
    advanced.insert(id(kD), switchEntry("SOCD", kA));
    advanced.insert(id(kT), switchEntry("END", kZ));
    advanced.insert(id(kG), switchEntry("RS", kH));
    advanced.insert(id(kH), switchEntry("RS", kG));
    advanced.insert(id(kY), QJsonObject{{"bindItem", "MPT"},
                                        {"bindKey", QJsonArray{kA, kS, kD}},
                                        {"triggerValue", QJsonArray{500, 1500, 3000}}});
    base.insert("AdvancedKey", advanced);
    return base;
}

void writeMacroM1(const QString &folder)
{
    writeFile(folder + "/Macro/m1.csv", "Key,Key UP/DOWN,Delay(ms)\r\n"
                                        "A,DOWN,10\r\n"
                                        "\",\",DOWN,20\r\n"
                                        "\",\",UP,30\r\n"
                                        "A,UP,40\r\n");
}

QString differences(const QJsonObject &shown, const QJsonObject &expected)
{
    QStringList lines;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (shown.value(it.key()) != it.value())
            lines << it.key() + ": "
                         + QJsonDocument(QJsonObject{{"got", shown.value(it.key())}})
                               .toJson(QJsonDocument::Compact)
                         + " expected "
                         + QJsonDocument(QJsonObject{{"v", it.value()}}).toJson(QJsonDocument::Compact);
    }
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (!expected.contains(it.key()))
            lines << it.key() + ": not expected";
    }
    return lines.join('\n');
}

FileListWgt *profileList(const MainWindowTestKit &kit) { return kit.window()->findChild<FileListWgt *>(); }

QStringList rowNames(const MainWindowTestKit &kit)
{
    QStringList names;
    FileListWgt *list = profileList(kit);
    for (int row = 0; row < list->count(); ++row)
        names << list->rowWidget(row)->text();
    return names;
}

QStringList storedFiles(const MainWindowTestKit &kit)
{
    return QDir(kit.folder() + "/LocalProfile").entryList({"*.kb"}, QDir::Files, QDir::Name);
}

void clickRow(MainWindowTestKit &kit, const QString &name)
{
    const int row = rowNames(kit).indexOf(name);
    QVERIFY2(row >= 0, qPrintable(name));
    QVERIFY(kit.clickProfileRow(row));
}

QToolButton *buttonWithTip(const MainWindowTestKit &kit, const QString &tip)
{
    for (QToolButton *button : kit.window()->findChildren<QToolButton *>()) {
        if (button->toolTip() == tip)
            return button;
    }
    return nullptr;
}

// Everything queued so far has gone out once the keyboard has answered a
// request queued after it.
bool keyboardCaughtUp(MainWindowTestKit &kit)
{
    QueuedSignalSpy answered(kit.worker(), &KeyboardAction::sigKB2SYSModeInfo);
    kit.worker()->queryWinMode();
    return answered.wait(kWaitMs);
}

QMessageBox *refusedBox(const MainWindowTestKit &kit)
{
    return kit.window()->findChild<QMessageBox *>(QStringLiteral("profileBindingsRefused"));
}

} // namespace

class tst_MainWindowProfiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void appliedProfileIsWhatTheKeyboardHolds_data();
    void appliedProfileIsWhatTheKeyboardHolds();
    void badPartsAreSkippedAndTheRestApplied();
    void applyingOrSavingWithoutAKeyboardSaysSo();
    void busyWhileTheSweepRuns();
    void winMacFnLayersAndPages();
    void profileColumnKeepsFilesAndRows();
    void doubleClickRenamesAClickApplies();
    void factoryResetThenReadOut();

private:
    // What a read-out of the simulated keyboard in its factory state puts
    // into the current profile.
    QJsonObject m_factory;
};

void tst_MainWindowProfiles::initTestCase()
{
    QVERIFY(SimKbdControl::available());
    MainWindowTestKit kit;
    kit.start();
    QVERIFY(kit.waitForReadOut());
    m_factory = kit.profiles()->currentProfile();
    for (const char *section : {"KeyCustom", "KeyTouchDB", "KeyboardRGB", "KeyPerformance"})
        QVERIFY2(m_factory.value(section).isObject(), section);
}

void tst_MainWindowProfiles::appliedProfileIsWhatTheKeyboardHolds_data()
{
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<int>("lostReplies");  // key-parameter replies lost, the writes done
    QTest::addColumn<QString>("doneText"); // what the popup says at 100
    const QString done = QStringLiteral("配置下发完成！");
    QTest::newRow("prompt keyboard") << 0 << 0 << done;
    QTest::newRow("late keyboard") << 4 << 0 << done;
    // The keyboard took the writes, but nothing says so.
    QTest::newRow("lost replies") << 0 << 2 << QStringLiteral("键盘没有应答，设置可能未生效。");
}

void tst_MainWindowProfiles::appliedProfileIsWhatTheKeyboardHolds()
{
    QFETCH(int, latencyMs);
    QFETCH(int, lostReplies);
    QFETCH(QString, doneText);
    ProgressRecorder progress; // outlives the kit's profile manager
    MainWindowTestKit kit;
    const QJsonObject profile = fullProfile(m_factory);
    storeProfile(kit.folder(), "full", profile);
    writeMacroM1(kit.folder());
    kit.start()->show();
    QVERIFY(kit.waitForReadOut());
    QCOMPARE(rowNames(kit), QStringList{"full"});

    SimKbdControl::setLatency(latencyMs);
    if (lostReplies)
        SimKbdControl::addFault(0x23, SimKbdControl::NoReply, 0, lostReplies);
    kit.profiles()->setProgress(&progress);
    SendDataProgress *popup = SendDataProgress::instance();
    // What the popup says, and what the keyboard holds, once it shows 100.
    QString shownAtDone;
    int macrosAtDone = -1;
    QObject scope; // the popup outlives this test
    connect(popup->findChild<QProgressBar *>(), &QProgressBar::valueChanged, &scope, [&](int value) {
        if (value == 100 && shownAtDone.isEmpty()) {
            shownAtDone = popup->text();
            macrosAtDone = int(SimKbdControl::value("macro_count"));
        }
    });
    kit.answer(QMessageBox::Yes);
    clickRow(kit, "full");
    QCOMPARE(kit.questions().last(), QStringLiteral("应用配置|是否应用该配置到键盘？"));
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->value(), 0);
    // Centred over the window, its real size counted.
    QCOMPARE(popup->parentWidget(), kit.window());
    QVERIFY((popup->geometry().center() - kit.window()->rect().center()).manhattanLength() <= 2);

    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), kWaitMs);
    QCOMPARE(shownAtDone, doneText);
    QCOMPARE(macrosAtDone, 1);
    QCOMPARE(kit.profiles()->currentId(), kit.profiles()->ProfileIdForFile("full.kb"));
    QVERIFY(!progress.values.isEmpty());
    QCOMPARE(progress.values.last(), 100);
    for (int i = 1; i < progress.values.size(); ++i)
        QVERIFY2(progress.values[i] >= progress.values[i - 1] || progress.values[i - 1] == 100,
                 qPrintable(QString::number(i)));
    QVERIFY(progress.values.contains(15));
    QVERIFY(progress.values.contains(30));
    QVERIFY(progress.values.contains(60));
    QVERIFY(progress.values.contains(90));
    QVERIFY(!refusedBox(kit));

    QVERIFY(keyboardCaughtUp(kit));
    SimKbdControl::clearFaults();
    SimKbdControl::setLatency(0);
    QCOMPARE(SimKbdControl::value("macro_count"), 1);

    // A fresh read-out fills an empty current profile from the keyboard.
    kit.replug();
    QVERIFY(kit.waitForReadOut());
    QVERIFY(!kit.readOutFailed());
    const QJsonObject read = kit.profiles()->currentProfile();
    for (const char *section : {"KeyCustom", "KeyTouchDB", "KeyboardRGB", "KeyPerformance"}) {
        const QJsonObject got = read.value(section).toObject();
        const QJsonObject want = profile.value(section).toObject();
        QVERIFY2(got == want, qPrintable(QString(section) + "\n" + differences(got, want)));
    }
    // The keyboard holds a macro's steps, not its name: its own macro names
    // no file.
    QJsonObject advanced = profile.value("AdvancedKey").toObject();
    advanced.insert(id(kF), QJsonObject{{"bindItem", "MACRO"}, {"macroName", ""}});
    QVERIFY2(read.value("AdvancedKey").toObject() == advanced,
             qPrintable(differences(read.value("AdvancedKey").toObject(), advanced)));
}

void tst_MainWindowProfiles::badPartsAreSkippedAndTheRestApplied()
{
    MainWindowTestKit kit;
    QJsonObject missingMacro = fullProfile(m_factory);
    // No file for m1 here; a name that is no plain file name either.
    QJsonObject advanced = missingMacro.value("AdvancedKey").toObject();
    advanced.insert(id(kW), QJsonObject{{"bindItem", "MACRO"}, {"macroName", "../m1"}});
    missingMacro.insert("AdvancedKey", advanced);
    storeProfile(kit.folder(), "missing", missingMacro);
    // Sections and members of the wrong kind.
    QJsonObject damaged = m_factory;
    damaged.insert("KeyCustom", QJsonObject{{"fn0-layout", "x"}, {"fn1-layout", QJsonObject{{"abc", 5}}}});
    damaged.insert("KeyTouchDB", QJsonObject{{id(kW), "deep"}, {"9999", QJsonObject{{"work-mode", 2}}}});
    damaged.insert("AdvancedKey",
                   QJsonObject{{id(kE), QJsonObject{{"bindItem", "NOPE"}}},
                               {id(kR), QJsonArray{1, 2}},
                               {id(kT), QJsonObject{{"bindItem", "TGL"}, {"switchType", kMute}}}});
    damaged.insert("KeyboardRGB", QJsonArray{});
    storeProfile(kit.folder(), "odd", damaged);
    // Not a profile at all: never listed.
    writeFile(kit.folder() + "/LocalProfile/broken.kb", "\x01\x02 not a profile");
    kit.start()->show();
    QVERIFY(kit.waitForReadOut());
    QCOMPARE(rowNames(kit), (QStringList{"missing", "odd"}));
    kit.answer(QMessageBox::Yes);
    SendDataProgress *popup = SendDataProgress::instance();

    clickRow(kit, "missing");
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), kWaitMs);
    QMessageBox *box = refusedBox(kit);
    QVERIFY(box);
    QVERIFY2(box->text().contains("m1") && box->text().contains("../m1"), qPrintable(box->text()));
    box->close();
    box->deleteLater();
    QVERIFY(keyboardCaughtUp(kit));
    // The rest reached the keyboard: the travel and the other bindings.
    const uint8_t s = SimKeyboardWriter::indexOf(kS);
    QCOMPARE(SimKbdControl::keyParam(s, 4), 1800);
    QCOMPARE(SimKbdControl::keyParam(SimKeyboardWriter::indexOf(kE), 8) & 0x0F, 4);
    QCOMPARE(SimKbdControl::keyParam(SimKeyboardWriter::indexOf(kF), 8) & 0x0F, 0);
    QCOMPARE(SimKbdControl::value("macro_count"), 0);

    clickRow(kit, "odd");
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), kWaitMs);
    QVERIFY(keyboardCaughtUp(kit));
    // The one well-formed binding went out; the bindings of the profile
    // before were undone.
    QCOMPARE(SimKbdControl::keyParam(SimKeyboardWriter::indexOf(kT), 8) & 0x0F, 4);
    QCOMPARE(SimKbdControl::keyParam(SimKeyboardWriter::indexOf(kE), 8) & 0x0F, 0);
    QCOMPARE(SimKbdControl::keyParam(s, 4), 2000);
}

void tst_MainWindowProfiles::applyingOrSavingWithoutAKeyboardSaysSo()
{
    MainWindowTestKit kit;
    storeProfile(kit.folder(), "full", fullProfile(m_factory));
    kit.start(false);
    kit.answer(QMessageBox::Yes);
    clickRow(kit, "full");
    QCOMPARE(kit.questions(), QStringList{"提示|" + kNoKeyboard});
    QVERIFY(!SendDataProgress::instance()->isVisible());
    QCOMPARE(kit.profiles()->currentId(), 0);
    QCOMPARE(profileList(kit)->currentRow(), -1);
    // Nothing read, nothing current: saving says so and writes nothing.
    kit.window()->setNameDialog([](QWidget *) { return QStringLiteral("empty"); });
    buttonWithTip(kit, "保存配置文件")->click();
    QCOMPARE(kit.toasts(), QStringList{"当前没有可保存的配置。"});
    QCOMPARE(storedFiles(kit), QStringList{"full.kb"});
}

void tst_MainWindowProfiles::busyWhileTheSweepRuns()
{
    MainWindowTestKit kit;
    storeProfile(kit.folder(), "full", fullProfile(m_factory));
    // Slow enough for the clicks to land inside the per-key sweep.
    SimKbdControl::setLatency(20);
    kit.start();
    QTRY_VERIFY_WITH_TIMEOUT(kit.worker()->isInitializing(), kWaitMs);
    SimKbdControl::clearLog();
    kit.answer(QMessageBox::Yes);
    clickRow(kit, "full");
    QString name = "never";
    kit.window()->setNameDialog([&](QWidget *) { return name; });
    buttonWithTip(kit, "保存配置文件")->click();
    const QString busy = QStringLiteral("提示|正在初始化设备配置中，请稍后在操作...");
    QCOMPARE(kit.questions(), (QStringList{busy, busy}));
    QCOMPARE(profileList(kit)->currentRow(), -1);
    QCOMPARE(kit.profiles()->currentId(), 0);
    QCOMPARE(storedFiles(kit), QStringList{"full.kb"});
    SimKbdControl::setLatency(0);
    QVERIFY(kit.waitForReadOut());
    // Nothing was written: only the read-out's own requests went out.
    for (const std::string &hex : SimKbdControl::frames('>')) {
        const QByteArray frame = QByteArray::fromHex(QByteArray::fromStdString(hex));
        const uint8_t command = uint8_t(frame.at(2));
        QVERIFY2(command < 0x20 || command > 0x2D || frame.at(4) == 0, hex.c_str());
    }
}

void tst_MainWindowProfiles::winMacFnLayersAndPages()
{
    MainWindowTestKit kit;
    MainWindow *window = kit.start();
    QVERIFY(kit.waitForReadOut());
    QWidget *fnBar = kit.fnBar();
    QToolButton *win = kit.modeButton(false);
    QToolButton *mac = kit.modeButton(true);
    QList<QToolButton *> fn = fnBar->findChildren<QToolButton *>(QStringLiteral("fnMenuBtn"));
    QCOMPARE(fn.size(), 4);
    auto *stack = window->findChild<QStackedWidget *>(QStringLiteral("keyboardStack"));
    QSignalSpy tinted(kit.hub(), &SignalObject::sigShowFnKeyColor);

    for (int layer : {1, 2, 3, 0}) {
        fn[layer]->click();
        QCOMPARE(stack->currentIndex(), layer);
        QCOMPARE(g_currentLayer, layer);
    }
    QCOMPARE(tinted.count(), 2); // layers 1 and 3

    // The user says No: the Win button again, nothing sent.
    fn[2]->click();
    SimKbdControl::clearLog();
    kit.answer(QMessageBox::No);
    mac->click();
    QCOMPARE(kit.questions().last(), QStringLiteral("切换模式|是否从Win模式切换到Mac模式？"));
    QVERIFY(win->isChecked());
    QCOMPARE(stack->currentIndex(), 0);
    QVERIFY(keyboardCaughtUp(kit));
    QCOMPARE(SimKbdControl::value("mac_mode"), 0);

    // Yes: the keyboard switches and its layers are read again.
    QueuedSignalSpy layers(kit.worker(), &KeyboardAction::sigKB2LayoutKey);
    kit.answer(QMessageBox::Yes);
    mac->click();
    QVERIFY(mac->isChecked());
    QVERIFY(layers.wait(kWaitMs));
    QCOMPARE(SimKbdControl::value("mac_mode"), 1);
    QCOMPARE(kit.questions().size(), 2);

    // The Fn bar belongs to the custom-key page alone.
    fn[2]->click();
    emit kit.hub()->sigKeyConfigPage(CustomKeyPageId);
    QVERIFY(!fnBar->isHidden());
    QCOMPARE(stack->currentIndex(), 2);
    for (int page : {LightingPageId, PerformancePageId, AdvancedKeyPageId}) {
        fn[2]->click();
        emit kit.hub()->sigKeyConfigPage(page);
        QVERIFY(fnBar->isHidden());
        QCOMPARE(stack->currentIndex(), 0);
        QVERIFY(fn[0]->isChecked());
    }
}

void tst_MainWindowProfiles::profileColumnKeepsFilesAndRows()
{
    MainWindowTestKit kit;
    storeProfile(kit.folder(), "a", fullProfile(m_factory));
    kit.start();
    QVERIFY(kit.waitForReadOut());
    MainWindow *window = kit.window();
    QString name;
    window->setNameDialog([&](QWidget *) { return name; });
    QString picked;
    window->setOpenFileDialog(
        [&](QWidget *, const QString &, const QString &, const QString &) { return picked; });
    QToolButton *save = buttonWithTip(kit, "保存配置文件");
    QToolButton *import = buttonWithTip(kit, "导入外部配置文件");
    QVERIFY(save && import);
    const QString folder = kit.folder() + "/LocalProfile/";

    // Save: the keyboard's read-out under a new name, then over it.
    name = "b";
    save->click();
    QCOMPARE(storedFiles(kit), (QStringList{"a.kb", "b.kb"}));
    QCOMPARE(rowNames(kit), (QStringList{"a", "b"}));
    QCOMPARE(stored(folder + "b.kb"), kit.profiles()->currentProfile());
    kit.profiles()->UpdateKeyboardRGBValue("rgb-mode", 9);
    kit.answer(QMessageBox::No);
    save->click();
    QCOMPARE(kit.questions().last(), QStringLiteral("覆盖已有配置|配置b已存在，是否覆盖该配置？"));
    QVERIFY(stored(folder + "b.kb").value("KeyboardRGB").toObject().value("rgb-mode").toInt() != 9);
    kit.answer(QMessageBox::Yes);
    save->click();
    QCOMPARE(stored(folder + "b.kb").value("KeyboardRGB").toObject().value("rgb-mode").toInt(), 9);
    const int bId = kit.profiles()->ProfileIdForFile("b.kb");
    QCOMPARE(kit.profiles()->profile(bId).value("KeyboardRGB").toObject().value("rgb-mode").toInt(), 9);
    QCOMPARE(rowNames(kit), (QStringList{"a", "b"}));
    // Other letter case is another name; a path is no name.
    name = "B";
    save->click();
    QCOMPARE(rowNames(kit), (QStringList{"a", "b", "B"}));
    for (const char *bad : {"../up", "x/y", ".hidden"}) {
        name = bad;
        save->click();
    }
    QCOMPARE(storedFiles(kit), (QStringList{"B.kb", "a.kb", "b.kb"}));
    QVERIFY(QDir(kit.folder()).entryList({"up.kb"}).isEmpty());
    QVERIFY(kit.toasts().join('\n').contains("配置名称无效"));

    // Import: copied in and listed; the same name again asks first; a file
    // that is no profile changes nothing.
    const QString outside = kit.folder() + "/outside/";
    storeProfile(outside.chopped(1), "x", withMember(m_factory, "KeyboardRGB", QJsonObject{{"rgb-mode", 3}}));
    QDir().rename(outside + "LocalProfile/x.kb", outside + "x.kb");
    picked = outside + "x.kb";
    import->click();
    QCOMPARE(rowNames(kit), (QStringList{"a", "b", "B", "x"}));
    QCOMPARE(stored(folder + "x.kb").value("KeyboardRGB").toObject().value("rgb-mode").toInt(), 3);
    storeProfile(outside.chopped(1), "x", withMember(m_factory, "KeyboardRGB", QJsonObject{{"rgb-mode", 4}}));
    QDir().remove(outside + "x.kb");
    QDir().rename(outside + "LocalProfile/x.kb", outside + "x.kb");
    kit.answer(QMessageBox::No);
    import->click();
    QCOMPARE(stored(folder + "x.kb").value("KeyboardRGB").toObject().value("rgb-mode").toInt(), 3);
    kit.answer(QMessageBox::Yes);
    import->click();
    QCOMPARE(stored(folder + "x.kb").value("KeyboardRGB").toObject().value("rgb-mode").toInt(), 4);
    QCOMPARE(rowNames(kit), (QStringList{"a", "b", "B", "x"}));
    writeFile(outside + "junk.kb", "no profile");
    writeFile(outside + "notes.txt", "no profile");
    for (const QString &file : {outside + "junk.kb", outside + "notes.txt"}) {
        picked = file;
        import->click();
    }
    QCOMPARE(storedFiles(kit), (QStringList{"B.kb", "a.kb", "b.kb", "x.kb"}));
    QCOMPARE(rowNames(kit).size(), 4);

    // The row menu: rename, export, delete.
    FileListWgt *list = profileList(kit);
    FileItemWgt *row = list->rowWidget(3);
    QVERIFY(chooseFromMenu(row, "重命名"));
    row->setText("y");
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(row, &out);
    QCOMPARE(storedFiles(kit), (QStringList{"B.kb", "a.kb", "b.kb", "y.kb"}));
    QCOMPARE(rowNames(kit), (QStringList{"a", "b", "B", "y"}));
    list->setSaveFileDialog(
        [&](QWidget *, const QString &, const QString &, const QString &) { return outside + "shared.kb"; });
    QVERIFY(chooseFromMenu(list->rowWidget(3), "导出"));
    QCOMPARE(stored(outside + "shared.kb"), stored(folder + "y.kb"));
    QVERIFY(chooseFromMenu(list->rowWidget(3), "删除"));
    QCOMPARE(storedFiles(kit), (QStringList{"B.kb", "a.kb", "b.kb"}));
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(kit), (QStringList{"a", "b", "B"}), kWaitMs);

    // A copy is held and current, with no file and no row of its own.
    const int aId = kit.profiles()->ProfileIdForFile("a.kb");
    const QList<int> before = kit.profiles()->profileIds();
    emit list->sigMenuItemCopy(aId);
    QCOMPARE(kit.profiles()->profileIds().size(), before.size() + 1);
    QCOMPARE(kit.profiles()->currentProfile(), kit.profiles()->profile(aId));
    QCOMPARE(storedFiles(kit), (QStringList{"B.kb", "a.kb", "b.kb"}));
}

// Real mouse events through the window's event handling, and the window's
// own modal question box, answered No by clicking its button.
void tst_MainWindowProfiles::doubleClickRenamesAClickApplies()
{
    MainWindowTestKit kit;
    storeProfile(kit.folder(), "game", m_factory);
    MainWindow *window = kit.start();
    window->setMessageBox({});
    window->show();
    QVERIFY(kit.waitForReadOut());
    // The reading popup had the focus.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window, kWaitMs));
    QWindow *handle = window->windowHandle();
    FileItemWgt *row = profileList(kit)->rowWidget(0);
    // Left of the row's menu button.
    const auto inRow = [&](int x) { return row->mapTo(window, QPoint(x, row->height() / 2)); };

    QStringList asked;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            if (box && box->isVisible() && box->button(QMessageBox::No)) {
                asked << box->text();
                QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            }
        }
    });
    answerer.start(10);

    QTest::mouseDClick(handle, Qt::LeftButton, {}, inRow(20));
    QVERIFY(!row->isReadOnly());
    QVERIFY(row->hasFocus());
    // A click inside the row being renamed places the cursor: it asks
    // nothing and the rename goes on.
    QTest::mouseClick(handle, Qt::LeftButton, {}, inRow(5));
    QCOMPARE(row->cursorPosition(), 0);
    QTest::keyClicks(row, "new ");
    QTest::keyClick(row, Qt::Key_Return);
    QVERIFY(row->isReadOnly());
    QCOMPARE(rowNames(kit), QStringList{"new game"});
    QCOMPARE(storedFiles(kit), QStringList{"new game.kb"});

    // A single click asks to apply the profile; any click taken for one
    // before would have asked first.
    QTest::mouseClick(handle, Qt::LeftButton, {}, inRow(20));
    QTRY_VERIFY_WITH_TIMEOUT(!asked.isEmpty(), kWaitMs);
    QCOMPARE(asked, QStringList{"是否应用该配置到键盘？"});
}

void tst_MainWindowProfiles::factoryResetThenReadOut()
{
    MainWindowTestKit kit;
    storeProfile(kit.folder(), "full", fullProfile(m_factory));
    writeMacroM1(kit.folder());
    kit.start()->show();
    QVERIFY(kit.waitForReadOut());
    kit.answer(QMessageBox::Yes);
    clickRow(kit, "full");
    QTRY_VERIFY_WITH_TIMEOUT(!SendDataProgress::instance()->isVisible(), kWaitMs);
    QVERIFY(keyboardCaughtUp(kit));
    const QByteArray storedBefore = [&] {
        QFile file(kit.folder() + "/LocalProfile/full.kb");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    SimKbdControl::clearLog();

    kit.beginReadOut();
    emit kit.hub()->sigBoardReset();
    QVERIFY(kit.waitForReadOut());
    QVERIFY(!kit.readOutFailed());

    // The pages' own resets went out before the keyboard's, and the
    // read-out after it.
    QStringList sent;
    for (const std::string &hex : SimKbdControl::frames('>')) {
        const QByteArray frame = QByteArray::fromHex(QByteArray::fromStdString(hex));
        sent << (frame.size() > 4 && uint8_t(frame[2]) == 0x00
                     ? QString::asprintf("00:%02X", uint8_t(frame[4]))
                     : QString::asprintf("%02X", uint8_t(frame[2])));
    }
    const int reset = sent.indexOf("00:11");
    QVERIFY2(reset > 0, qPrintable(sent.join(' ')));
    QCOMPARE(sent.lastIndexOf("00:11"), reset);
    QVERIFY2(sent.mid(0, reset).contains("23"), qPrintable(sent.mid(0, reset).join(' ')));
    QVERIFY2(sent.indexOf("29", reset) > reset, qPrintable(sent.mid(reset).join(' ')));

    // The screen and the current profile show the keyboard as it is now.
    QCOMPARE(kit.profiles()->currentId(), 0);
    const QJsonObject read = kit.profiles()->currentProfile();
    for (const char *section : {"KeyCustom", "KeyTouchDB", "KeyboardRGB", "KeyPerformance"})
        QVERIFY2(read.value(section) == m_factory.value(section), section);
    QVERIFY(read.value("AdvancedKey").toObject().isEmpty());
    for (KeyboardBaseWgt *view : kit.views()) {
        for (const KeyboardBtn *key : view->keyButtons())
            QVERIFY2(key->getKeyInfo().bindType == BindNone, qPrintable(getKeyName(key->firstType())));
    }
    // The stored profile is not what was reset.
    kit.window()->close();
    QFile file(kit.folder() + "/LocalProfile/full.kb");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), storedBefore);
}

TANDRY_TEST_MAIN(tst_MainWindowProfiles)
#include "tst_mainwindowprofiles.moc"
