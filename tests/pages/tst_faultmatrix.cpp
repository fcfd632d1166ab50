// The keyboard loses or garbles the reply to one record of the read-out (or,
// after a clean one, refuses a binding's removal or a new macro's steps);
// then the user binds an MPT key and edits on the lighting and performance
// pages and keys of the keyboard view. The keyboard must end up with only what the user set (every
// other field its own, the keys' bindings among them, travels within its own
// range), and no page may show a record it did not read as read. One
// read-out and one set of pages serve every case.

#include "AdvancedKeySetPageWgt.h"
#include "AdvancedPageTestKit.h"
#include "BindItemWgt.h"
#include "KB2Commands.h"
#include "KB2KeyTables.h"
#include "KeyType.h"
#include "KeyboardActionTestKit.h"
#include "LightingTestKit.h"
#include "MPTSetWindow.h"
#include "MacroFile.h"
#include "PerformancePageWgt.h"
#include "ResetEachCase.h"
#include "SessionState.h"
#include "SetWindowTestKit.h"
#include "TestKeyIds.h"
#include "TravelEntryRow.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>

#include <optional>

using namespace lighting;

namespace {

// One request of the read-out, in the order the main window queues them.
struct ReadStep {
    const char *name;
    std::function<void(KeyboardAction *)> queue;
};

const QList<ReadStep> &readOut()
{
    static const QList<ReadStep> steps = {
        {"basic information",
         [](KeyboardAction *w) {
             STU_BoardRequest info = initBoardRequest();
             info.type = KB2ReqBoardInfo;
             w->pushRequest(info);
         }},
        {"name", [](KeyboardAction *w) { w->queryKeyboardName(); }},
        {"polling rate", [](KeyboardAction *w) { w->setRateOfReturn(7); }},
        {"precision", [](KeyboardAction *w) { w->queryPrecision(); }},
        {"layout rows", [](KeyboardAction *w) { w->queryLayoutRows(0, 1); }},
        {"layout rows 2-5",
         [](KeyboardAction *w) {
             w->queryLayoutRows(2, 3);
             w->queryLayoutRows(4, 5);
         }},
        {"win/mac", [](KeyboardAction *w) { w->queryWinMode(); }},
        // Lighting and sensitivity reads, then the per-key sweep.
        {"lighting", [](KeyboardAction *w) { w->readBoardConfig(); }},
    };
    return steps;
}

int stepIndex(const char *name)
{
    for (int i = 0; i < readOut().size(); ++i) {
        if (qstrcmp(readOut().at(i).name, name) == 0)
            return i;
    }
    return -1;
}

constexpr int kSmallModel = 8;

int indexOf(int keyId) { return kb2_code_to_index(kb2DefaultKeyValueMap().value(keyId)); }

// The keyboard's own bindings: MT on A (hold Z, tap X, 200 ms), TGL on S.
bool giveKeyboardOwnBindings(SignalRecorder &recorder)
{
    KeyboardAction *worker = KeyboardAction::instance();
    STU_BoardRequest mt = initBoardRequest();
    mt.type = KB2ReqMT;
    mt.mt.key[0] = uint8_t(indexOf(kA));
    mt.mt.holdKey[0] = uint8_t(indexOf(kZ));
    mt.mt.tapKey[0] = uint8_t(indexOf(kX));
    mt.mt.time[0] = 20;
    worker->pushRequest(mt);
    STU_BoardRequest tgl = initBoardRequest();
    tgl.type = KB2ReqTGL;
    tgl.tgl.key[0] = uint8_t(indexOf(kS));
    tgl.tgl.toggleKey[0] = uint8_t(indexOf(kD));
    tgl.tgl.time[0] = 5;
    worker->pushRequest(tgl);
    return kit::settled(recorder);
}

int keyParam(int keyId, int param) { return SimKbdControl::keyParam(indexOf(keyId), param); }

int sim(const char *name) { return SimKbdControl::value(name); }

bool anyChecked(const QList<QToolButton *> &buttons)
{
    return std::any_of(buttons.begin(), buttons.end(), [](QToolButton *b) { return b->isChecked(); });
}

} // namespace

class tst_FaultMatrix : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(SimKbdControl::available(), "the simulated keyboard is not loaded");
        m_dir = std::make_unique<WorkDir>();
        fillKeyNameMap(); // the macro file names its keys
        QVERIFY(QDir().mkpath(MacroFile::folderPath()));
        QList<MACRO_Key> steps{{true, QStringLiteral("A"), 5}, {false, QStringLiteral("A"), 10}};
        QVERIFY(MacroFile::write(MacroFile::folderPath() + QStringLiteral("/m1.csv"), steps));
        m_profiles = std::make_unique<ProfileManager>();
        giveProfile(*m_profiles);
        m_lighting = std::make_unique<ColorConfigWgt>(nullptr, nullptr, m_profiles.get(), &m_hub);
        m_lighting->setQuestion([](QWidget *, const QString &, const QString &) { return QMessageBox::Yes; });
        m_performance = std::make_unique<PerformancePageWgt>(nullptr, nullptr, m_profiles.get(), &m_hub);
        m_advanced = std::make_unique<AdvancedKeySetPageWgt>(nullptr, nullptr, m_profiles.get(), &m_hub);
    }
    void cleanupTestCase()
    {
        m_advanced.reset();
        m_performance.reset();
        m_lighting.reset();
        KeyboardAction::instance()->closeDevice();
        SimKbdControl::setLatency(0);
        SimKbdControl::reset();
    }

    void onlyWhatTheUserSetReachesTheKeyboard_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("latencyMs");
        const struct {
            const char *step;
            int command;
        } records[] = {
            {"basic information", KB2CmdBoardInfo},
            {"name", KB2CmdSystem},
            {"polling rate", KB2CmdSystem},
            {"precision", KB2CmdSystem},
            {"layout rows", KB2CmdLayoutRows},
            {"win/mac", KB2CmdSystem},
            {"lighting", KB2CmdLighting},
            {"sensitivity", KB2CmdSensitivity},
            // The sweep's first read, and with it the key modes.
            {"per-key sweep", KB2CmdKeyParams},
        };
        for (int latency : {0, 20}) {
            for (const auto &r : records) {
                for (int fault : {int(SimKbdControl::NoReply), int(SimKbdControl::BadChecksum)}) {
                    QTest::addRow("%s %s%s", r.step, fault == SimKbdControl::NoReply ? "lost" : "garbled",
                                  latency ? ", 20 ms late" : "")
                        << QString::fromLatin1(r.step) << r.command << fault << latency;
                }
            }
            // A clean read-out; the keyboard refuses the removal of A's MT
            // binding, which must leave A's binding under later writes.
            QTest::addRow("MT removal refused%s", latency ? ", 20 ms late" : "")
                << QStringLiteral("MT removal") << int(KB2CmdKeyParams) << int(SimKbdControl::Status) << latency;
            // A clean read-out; the keyboard refuses the steps of a macro
            // bound on F: F must not be left in macro mode.
            QTest::addRow("macro steps refused%s", latency ? ", 20 ms late" : "")
                << QStringLiteral("macro steps") << int(KB2CmdMacro) << int(SimKbdControl::Status) << latency;
        }
    }

    void onlyWhatTheUserSetReachesTheKeyboard()
    {
        QFETCH(QString, step);
        QFETCH(int, command);
        QFETCH(int, fault);
        QFETCH(int, latencyMs);
        KeyboardAction *worker = KeyboardAction::instance();
        KB2ActionData *model = worker->model();
        SignalRecorder recorder(worker);
        // A fresh start: travel steps only from this keyboard.
        resetSessionStateForTests();
        // A small keyboard (29 keys, the A key among them) keeps the sweeps short.
        QVERIFY(kit::connectFresh(recorder, kSmallModel));
        // Travel up to 3 mm, where a keyboard not heard from would allow 4.
        SimKbdControl::setPrecision(10, 100, 3000);
        QVERIFY(kit::giveKeyboardOwnSettings(recorder));
        QVERIFY(giveKeyboardOwnBindings(recorder));
        QVERIFY(kit::reconnectUnread(recorder));
        SimKbdControl::setLatency(latencyMs);

        // The read-out, the fault armed just before the request it hits.
        const bool removalRefused = step == QLatin1String("MT removal");
        const bool stepsRefused = step == QLatin1String("macro steps");
        const bool writeRefused = removalRefused || stepsRefused;
        const QByteArray stepName = step.toLatin1();
        const int faulted = stepIndex(step == QLatin1String("sensitivity") || step == QLatin1String("per-key sweep")
                                          ? "lighting"
                                          : stepName.constData());
        QVERIFY(faulted >= 0 || writeRefused);
        for (int i = 0; i < readOut().size(); ++i) {
            if (i == faulted) {
                QVERIFY(kit::settled(recorder));
                SimKbdControl::addFault(command, SimKbdControl::Fault(fault));
            }
            readOut().at(i).queue(worker);
        }
        QVERIFY(recorder.waitFor(QStringLiteral("InitDevice")));
        QVERIFY(kit::settled(recorder));
        QCOMPARE(recorder.count(QStringLiteral("RequestFailed")) > 0, !writeRefused);

        // No page shows a record it did not read as read.
        const bool lightingRead = model->isRecordRead(KB2ReqLighting);
        const bool sensitivityRead = model->isRecordRead(KB2ReqSensitivity);
        QCOMPARE(lightingRead, step != QLatin1String("lighting"));
        QCOMPARE(sensitivityRead, step != QLatin1String("sensitivity"));
        QCOMPARE(model->isRecordRead(KB2ReqKeyParams), step != QLatin1String("per-key sweep")
                                                           && step != QLatin1String("layout rows"));
        QCOMPARE(brightnessSlider(m_lighting.get())->isEnabled(), lightingRead);
        QCOMPARE(modeButtons(m_lighting.get()).first()->isEnabled(), lightingRead);
        QCOMPARE(anyChecked(modeButtons(m_lighting.get())), lightingRead);
        auto *globalSlider = m_performance->findChild<QSlider *>(QStringLiteral("globalSlider"));
        auto *globalEdit = m_performance->findChild<QLineEdit *>(QStringLiteral("globalEdit"));
        QCOMPARE(globalSlider->isEnabled(), sensitivityRead);
        QCOMPARE(globalEdit->text() == QStringLiteral("--"), !sensitivityRead);

        // An MPT binding on D, its first travel slid to the end: the window
        // shows the keyboard's own travel range, read first when unread.
        m_advanced->onClearAllKeyBind();
        const QPointer<AdvanceKeySetWindow> before = m_advanced->currentSetWindow();
        emit m_hub.sigAddAdvanceBind(keyAt(kD, kD), BindMPT);
        QVERIFY(kit::waitUntil([&] { return m_advanced->currentSetWindow() != before; }));
        auto *mpt = qobject_cast<MPTSetWindow *>(m_advanced->currentSetWindow());
        QVERIFY(mpt);
        QSlider *mptTravel = mpt->travelRows.first()->slider;
        mptTravel->setValue(mptTravel->maximum());
        QCOMPARE(clickOk(*mpt).commits, 1);
        QVERIFY(kit::settled(recorder));
        if (stepsRefused) {
            // The page and the keyboard agree: F holds no binding, and the
            // user is told once.
            QSignalSpy toasts(&m_hub, &SignalObject::sigShowToastTip);
            SimKbdControl::addFault(command, SimKbdControl::Fault(fault), 2);
            const QPointer<AdvanceKeySetWindow> mptWindow = m_advanced->currentSetWindow();
            emit m_hub.sigAddAdvanceBind(keyAt(kF, kF), BindMACRO);
            QVERIFY(kit::waitUntil([&] { return m_advanced->currentSetWindow() != mptWindow; }));
            QCOMPARE(fillAndCommit(m_advanced->currentSetWindow(), KeyNone).commits, 1);
            QVERIFY(kit::waitUntil([&] { return toasts.size() == 1; }));
            QVERIFY(kit::settled(recorder));
            QCOMPARE(keyParam(kF, KB2ParamKeyMode), 0);
            QCOMPARE(model->keyBinding(kF), 0);
            QStringList rows;
            for (int i = 0; i < m_advanced->rowCount(); ++i)
                rows << describe(m_advanced->rowAt(i)->keyInfo());
            QCOMPARE(rows, QStringList{QStringLiteral("D 1")});
            QCOMPARE(toasts.size(), 1);
        }

        // The edits a user can make now, on each page that writes the record.
        SimKbdControl::clearLog();
        int brightness = 3;
        int travel = 1200;
        int pressDeadZone = 100;
        if (lightingRead) {
            brightness = 1;
            releaseSliderAt(brightnessSlider(m_lighting.get()), brightness);
        }
        // The super-response switch writes the lighting record whether or
        // not the lighting page could show it.
        model->runChange(this, [&] { model->setSuperVelocity(true); }, {});
        if (sensitivityRead) {
            // Typed: it goes out on the keyboard's own steps, whether or
            // not its precision was read.
            globalEdit->selectAll();
            QTest::keyClicks(globalEdit, QStringLiteral("1.23"));
            QTest::keyClick(globalEdit, Qt::Key_Return);
            travel = 1230;
        } else {
            // What a profile does for a record the page could not read.
            pressDeadZone = 300;
            model->runChange(this, [&] { model->setDeadSpacePress(quint16(pressDeadZone)); }, {});
        }
        if (removalRefused) {
            SimKbdControl::addFault(command, SimKbdControl::Fault(fault), 2);
            std::optional<KB2ChangeResult> removal;
            model->runChange(this, [&] { model->clearAdvancedKey(kA, BindMT); },
                             [&](KB2ChangeResult result) { removal = result; });
            QVERIFY(kit::waitUntil([&] { return removal.has_value(); }));
            QCOMPARE(removal->outcome, KB2ChangeResult::Refused);
        }
        // The keyboard view: rapid trigger on A, a travel of its own on S,
        // each key's mode as the screen knows it.
        const bool keyModesShown = model->isRecordRead(KB2ReqKeyParams);
        MapKB2DockerDB rapid;
        KeyTouchEntry entry;
        entry.workMode = KeyTouchEntry::RapidTrigger;
        rapid.insert(kA, entry);
        model->runChange(this, [&] { model->setBoardQuickTouch(rapid); }, {});
        model->runChange(
            this,
            [&] {
                model->setBoardKeyParams({{kS, KB2ParamKeyMode, 0x10 | (keyModesShown ? 0x04 : 0)},
                                          {kS, KB2ParamTravel, 1500}});
            },
            {});
        // Reads first, the writes after them: a pass each.
        for (int pass = 0; pass < 3; ++pass)
            QVERIFY(kit::settled(recorder));

        // Every field the user did not set is the keyboard's own.
        QCOMPARE(sim("rgb_mode"), 5);
        QCOMPARE(sim("rgb_speed"), 1);
        QCOMPARE(sim("colour3"), int(0xFF123456));
        QCOMPARE(sim("grayscale"), brightness);
        QCOMPARE(sim("bitmap") & 0x10, 0x10);
        QCOMPARE(sim("bitmap") & 0x0F, 0x05);
        QCOMPARE(sim("gdBi"), travel);
        QCOMPARE(sim("dt_dB"), pressDeadZone);
        QCOMPARE(sim("dt_RdB"), 100);
        // The bindings stay; the key modes the user set are on them.
        QCOMPARE(keyParam(kA, KB2ParamKeyMode), 0x23);
        QCOMPARE(keyParam(kA, 9), indexOf(kZ));
        QCOMPARE(keyParam(kA, 10), indexOf(kX));
        QCOMPARE(keyParam(kA, 19), 20);
        QCOMPARE(keyParam(kS, KB2ParamKeyMode), 0x14);
        QCOMPARE(keyParam(kS, KB2ParamTravel), 1500);
        QCOMPARE(keyParam(kS, 9), indexOf(kD));
        QCOMPARE(keyParam(kD, KB2ParamKeyMode) & 0x0F, 2);
        QCOMPARE(keyParam(kD, KB2ParamTravel1), 3000);
        SimKbdControl::setLatency(0);
    }

private:
    std::unique_ptr<WorkDir> m_dir;
    SignalObject m_hub;
    std::unique_ptr<ProfileManager> m_profiles;
    std::unique_ptr<ColorConfigWgt> m_lighting;
    std::unique_ptr<PerformancePageWgt> m_performance;
    std::unique_ptr<AdvancedKeySetPageWgt> m_advanced;
};

TANDRY_TEST_MAIN(tst_FaultMatrix)
#include "tst_faultmatrix.moc"
