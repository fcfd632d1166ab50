// The advanced-key page in the real main window against the simulated
// keyboard: one binding of each of the eight kinds, made by clicks on the
// keyboard view, the chooser and the set windows (the macro recorded in the
// recorder), or written by another program and then changed; a fresh
// read-out shows the same eight in the list, on the keys, on the keyboard
// and in the profile. Also when the keyboard answers late or loses a reply.

#include "AdvanceTypeChooseWindow.h"
#include "AdvanceTypeItemWgt.h"
#include "AdvancedKeySetPageWgt.h"
#include "AdvancedPageTestKit.h"
#include "BindItemWgt.h"
#include "MacroFile.h"
#include "MacroManageWindow.h"
#include "MacroRecorderHooks.h"
#include "MainWindowTestKit.h"
#include "PagesTestSteps.h"
#include "ResetEachCase.h"
#include "TestKeyIds.h"

#include <QJsonObject>
#include <QTimer>

namespace {

// The low nibble of a key's mode on the keyboard for each kind.
const QMap<int, int> kKeyModes{{BindDKS, 1}, {BindMPT, 2},   {BindMT, 3},   {BindTGL, 4},
                               {BindEND, 5}, {BindMACRO, 6}, {BindSOCD, 8}, {BindRS, 9}};

QString keyModeOnKeyboard(int keyType)
{
    const int mode = SimKbdControl::keyParam(SimKeyboardWriter::indexOf(keyType), KB2ParamKeyMode);
    return getKeyName(keyType) + QLatin1Char(' ') + QString::number(mode & 0x0F);
}

bool writeRsPair(SimKeyboardWriter &writer, int key, int partner)
{
    STU_BoardFromRS rs;
    rs.fillUnused();
    rs.key[0] = SimKeyboardWriter::indexOf(key);
    rs.pairKey[0] = SimKeyboardWriter::indexOf(partner);
    rs.key[1] = SimKeyboardWriter::indexOf(partner);
    rs.pairKey[1] = SimKeyboardWriter::indexOf(key);
    KB2Frame frame;
    kb2_build_rs(frame, kKB2Write, rs);
    return writer.send(frame);
}

} // namespace

class tst_MainWindowAdvancedKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eightKindsSurviveAReadOut_data();
    void eightKindsSurviveAReadOut();

private:
    QStringList rows() const;
    QStringList boundKeys() const;
    // A click on the key in the layer-0 view, a type in the chooser, what
    // OK needs in the set window, and OK.
    OkResult bindOnView(int key, Choice choice, int partner = KeyNone);
    // Records A and B in the recorder that "宏管理" opens, saves the macro
    // and closes the recorder; the name it was saved under.
    QString recordMacro(MacroSetWindow *window);

    MainWindowTestKit *m_kit = nullptr;
    AdvancedKeySetPageWgt *m_page = nullptr;
    QStringList m_messages;
};

void tst_MainWindowAdvancedKeys::initTestCase()
{
    QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard (LD_LIBRARY_PATH)");
    initKeyNameMap();
    const QList<QPair<int, QString>> names{{kQ, "Q"}, {kY, "Y"}, {kJ, "J"}, {kK, "K"}, {kL, "L"}, {kZ, "Z"}};
    for (const auto &name : names)
        QCOMPARE(getKeyName(name.first), name.second);
}

QStringList tst_MainWindowAdvancedKeys::rows() const
{
    QStringList out;
    for (int i = 0; i < m_page->rowCount(); ++i)
        out << describe(m_page->rowAt(i)->keyInfo());
    out.sort();
    return out;
}

QStringList tst_MainWindowAdvancedKeys::boundKeys() const
{
    QStringList out;
    for (const KeyboardBtn *key : m_kit->view(0)->keyButtons()) {
        if (key->bindType() != BindNone)
            out << describe(key->getKeyInfo());
    }
    out.sort();
    return out;
}

OkResult tst_MainWindowAdvancedKeys::bindOnView(int key, Choice choice, int partner)
{
    KeyboardBaseWgt *view = m_kit->view(0);
    QTest::mouseClick(view->keyButton(key), Qt::LeftButton);
    AdvanceTypeChooseWindow *chooser = view->typeChooser();
    if (!chooser || !chooser->isVisible())
        return {};
    QTest::mouseClick(chooser->findChildren<AdvanceTypeItemWgt *>().at(choice), Qt::LeftButton, {},
                      QPoint(20, 40));
    if (auto *macroWindow = qobject_cast<MacroSetWindow *>(m_page->currentSetWindow()))
        return fillAndCommit(macroWindow, KeyNone, recordMacro(macroWindow));
    return fillAndCommit(m_page->currentSetWindow(), partner);
}

QString tst_MainWindowAdvancedKeys::recordMacro(MacroSetWindow *window)
{
    MacroManageWindow *recorder = window->macroTableWgt->macroManageWindow;
    if (!recorder)
        return {};
    QString saved;
    // The recorder runs its own event loop; it is driven from inside it.
    QTimer::singleShot(0, recorder, [recorder, &saved] {
        QTRY_VERIFY_WITH_TIMEOUT(recorder->isVisible(), kWaitMs);
        QTest::mouseClick(recorder->recordBtn, Qt::LeftButton);
        qint64 clock = 5000;
        MacroRecorderHooks::instance().keyClock = [&clock] { return clock; };
        QWidget *grabber = QWidget::keyboardGrabber() ? QWidget::keyboardGrabber() : recorder;
        for (const Qt::Key key : {Qt::Key_A, Qt::Key_B}) {
            clock += 40;
            QTest::keyPress(grabber, key);
            clock += 60;
            QTest::keyRelease(grabber, key);
        }
        QTest::mouseClick(recorder->recordBtn, Qt::LeftButton);
        QTest::mouseClick(recorder->saveBtn, Qt::LeftButton);
        if (recorder->macroList->currentItem())
            saved = recorder->macroList->currentItem()->text();
        recorder->close();
    });
    QTest::mouseClick(window->macroTableWgt->manageBtn, Qt::LeftButton);
    return saved;
}

void tst_MainWindowAdvancedKeys::eightKindsSurviveAReadOut_data()
{
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<int>("lostReply"); // command whose reply to the macro key is lost; -1 none
    QTest::newRow("prompt") << 0 << -1;
    QTest::newRow("replies 10 ms late") << 10 << -1;
    QTest::newRow("the macro key's reply lost") << 0 << int(KB2CmdKeyParams);
}

void tst_MainWindowAdvancedKeys::eightKindsSurviveAReadOut()
{
    QFETCH(int, latencyMs);
    QFETCH(int, lostReply);
    MainWindowTestKit kit;
    m_kit = &kit;
    QVERIFY(QDir().mkpath(QStringLiteral("Macro")));
    MacroRecorderHooks::instance().message = [this](QWidget *, QMessageBox::Icon, const QString &,
                                                    const QString &text) { m_messages << text; };
    MacroRecorderHooks::instance().now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };

    // Another program left an RS pair J-K on the keyboard.
    SimKbdControl::plug();
    QVERIFY(writeRsPair(kit.writer(), kJ, kK));
    QVERIFY(startShown(kit));
    QVERIFY(!kit.readOutFailed());
    m_page = kit.pages()->findChild<AdvancedKeySetPageWgt *>();
    QVERIFY(m_page);
    choosePage(kit, AdvancedKeyPageId);
    QVERIFY(m_page->isVisible());
    QCOMPARE(rows(), (QStringList{"J 8>K", "K 8>J"}));
    QCOMPARE(boundKeys(), (QStringList{"J 8>K", "K 8>J"}));

    SimKbdControl::setLatency(latencyMs);
    QueuedSignalSpy failures(kit.worker(), &KeyboardAction::sigKB2RequestFailed);
    ToastLog toasts;
    const QList<QPair<int, Choice>> bindings{
        {kW, ChooseDKS}, {kQ, ChooseMPT}, {kE, ChooseMT}, {kR, ChooseTGL}};
    for (const auto &binding : bindings)
        QCOMPARE(bindOnView(binding.first, binding.second).commits, 1);
    QCOMPARE(bindOnView(kS, ChooseEND, kY).commits, 1);
    QCOMPARE(bindOnView(kA, ChooseSOCD, kD).commits, 1);
    if (lostReply >= 0)
        SimKbdControl::addFault(lostReply, SimKbdControl::NoReply, 0, 1);
    QCOMPARE(bindOnView(kZ, ChooseMACRO).commits, 1);
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(MacroFile::read(QStringLiteral("Macro/20240305140709.csv")).steps.size(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(SimKbdControl::value("macro_count"), 1LL, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(keyModeOnKeyboard(kZ), QStringLiteral("Z 6"), kWaitMs);

    // The RS pair gets a new partner: K is freed on the keyboard.
    for (int i = 0; i < m_page->rowCount(); ++i) {
        BindItemWgt *row = m_page->rowAt(i);
        if (row->keyInfo().firstType == kJ) {
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
            break;
        }
    }
    auto *rs = qobject_cast<SwitchKeySetWindow *>(m_page->currentSetWindow());
    QVERIFY(rs && rs->isVisible());
    QCOMPARE(rs->switchBtn->keyType(), kK);
    QCOMPARE(fillAndCommit(rs, kL).commits, 1);
    QTRY_COMPARE_WITH_TIMEOUT(keyModeOnKeyboard(kK), QStringLiteral("K 0"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(keyModeOnKeyboard(kL), QStringLiteral("L 9"), kWaitMs);

    const QStringList eight{"A 7>D", "D 7>A", "E 2", "J 8>L", "L 8>J", "Q 1", "R 3", "S 4", "W 0", "Z 5"};
    QCOMPARE(rows(), eight);
    QCOMPARE(boundKeys(), eight);
    verifyOnlyLossTold(kit, failures, toasts, lostReply);

    // What the keyboard holds, read out afresh.
    QVERIFY(readOutAgain(kit));
    QCOMPARE(rows(), eight);
    QCOMPARE(boundKeys(), eight);
    QStringList modes;
    QStringList expectedModes;
    QStringList entries;
    for (const KeyboardBtn *key : kit.view(0)->keyButtons()) {
        if (key->bindType() == BindNone)
            continue;
        modes << keyModeOnKeyboard(key->firstType());
        expectedModes << getKeyName(key->firstType()) + QLatin1Char(' ')
                             + QString::number(kKeyModes.value(key->bindType()));
        entries << QString::number(key->firstType());
    }
    QCOMPARE(modes, expectedModes);
    QCOMPARE(keyModeOnKeyboard(kK), QStringLiteral("K 0"));
    entries.sort();
    QStringList stored =
        kit.profiles()->currentProfile().value(QStringLiteral("AdvancedKey")).toObject().keys();
    stored.sort();
    QCOMPARE(stored, entries);
}

TANDRY_TEST_MAIN(tst_MainWindowAdvancedKeys)
#include "tst_mainwindowadvancedkeys.moc"
