// The settings window against a server of the test's own on 127.0.0.1 and
// the simulated keyboard.
#include "IAPFirmwareWindow.h"
#include "KB2FirmwareDevelop.h"
#include "KeyboardAction.h"
#include "LoopbackHttpServer.h"
#include "OnlineUpdate.h"
#include "ResetEachCase.h"
#include "SessionState.h"
#include "SignalObject.h"
#include "SimKbdControl.h"
#include "SystemConfig.h"
#include "TestWaits.h"
#include "WindowDrag.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

using Mode = LoopbackHttpServer::Mode;

namespace {
// The id appears again in kFolder, and init() gives it to the update checker; the three have to
// agree or the server is asked for a path it does not serve.
const QString kBoardId = QStringLiteral("50331649");
const QString kFolder = QStringLiteral("/firmware/50331649/");
// Upper limit for a whole transfer. The waits return as soon as the end signal arrives, so a large
// value costs time only when a case fails.
constexpr int kTransferWaitMs = 60000;

// Byte i is (i * 13 + seed) modulo 256, so seed 7 begins 7, 20, 33. Since 13 is odd, 256 bytes in
// a row are all different, and images made from seeds such as 1 and 2 differ at each position,
// which gives them different checksums.
QByteArray pattern(int size, int seed)
{
    QByteArray image(size, 0);
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 13 + seed) & 0xFF);
    return image;
}

// Gives lower-case hex; a case that wants the other spelling converts it itself.
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Builds the version document the server offers. The values go in unescaped, so a quote or
// backslash in one would break the JSON. The log is filled by default because an equal version is
// reported as up to date in the rows that have one; a row that wants none passes an empty string.
QByteArray document(const QString &version, const QString &fileName, const QString &md5,
                    const QString &log = QStringLiteral("notes"))
{
    return QStringLiteral(R"({"version":"%1","fileName":"%2","md5":"%3","log":"%4"})")
        .arg(version, fileName, md5, log)
        .toUtf8();
}

// What the keyboard's flash holds from 0, as long as the image padded to
// whole 512-byte pages.
QByteArray flashOf(const QByteArray &image)
{
    // Rounds up to whole pages: 3000 bytes become 3511 / 512 = 6 pages, or 3072 bytes, and a size
    // that is already a multiple of 512 stays as it is.
    const int size = (image.size() + 511) / 512 * 512;
    const std::vector<uint8_t> bytes = SimKbdControl::flash(0, unsigned(size));
    // QByteArray copies the bytes here, which it must, as the vector ends with the function.
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// The expected counterpart of flashOf(): the rest of the last page is filled with 0xFF. An image
// of 3000 bytes gets 72 of them.
QByteArray padded(const QByteArray &image)
{
    const int size = (image.size() + 511) / 512 * 512;
    return image + QByteArray(size - image.size(), char(0xFF));
}

// Answers the next message box with `button`, keeping its title and text.
QStringList answerMessageBox(QMessageBox::StandardButton button, const std::function<void()> &action)
{
    QStringList texts;
    // The message box runs its own event loop inside action(), so nothing after that call could
    // answer it. The timer is started beforehand and ticks within the box's loop.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&texts, button] {
        // Until the box is up there is no such modal widget and the tick does nothing. If no box
        // ever opens, action() returns by itself and the list of texts stays empty.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            texts << box->windowTitle() + QLatin1Char('|') + box->text();
            // The click closes the box and lets action() return. The box must have the wanted
            // button, as button() gives null for one it lacks.
            box->button(button)->click();
        }
    });
    poll.start();
    action();
    return texts;
}
} // namespace

// Each case gets a fresh server, folder, hub and update checker from init(), but makes its window
// itself: whether the version document arrives before or after the window is built is part of what
// is tested. Widgets are reached by object name, so those names are a contract between the window
// and these cases.
class tst_IAPFirmwareWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void versionState_data();
    void versionState();
    void presentTakesTheNewVersion();
    void watchdogThresholds_data();
    void watchdogThresholds();
    void watchdogExpiryEndsTheUpdate();
    void transferOutcomes_data();
    void transferOutcomes();
    void pollingRateItemsAndRequests();
    void factoryResetAsksFirst();
    void resetQuestionKeepsFramedButtons();
    void languageSwitch();
    void updateProgramStartsDetached();

    void onlineUpdateRefused_data();
    void onlineUpdateRefused();
    void onlineUpdateFlashesTheKeyboard();
    void onlineUpdateOutlivesANewCheck();
    void localFileChoice();
    void localFlashVerified();
    void localFlashRefusedBlock();
    void localFlashWithoutKeyboard();
    void dragBand_data();
    void dragBand();
    void fitsTheScreen_data();
    void fitsTheScreen();

private:
    void setSetting(const QString &key, const QString &value);
    // Serves the version document and lets the window's check read it.
    void offer(const QByteArray &json, Mode mode = Mode::Good);
    IAPFirmwareWindow *makeWindow(const QString &version, int bootFlag);
    // Gives null when no widget has this name and type; most callers use the result directly, so a
    // renamed widget stops the test program instead of failing one check.
    template<typename T>
    T *child(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }
    QString status() const { return child<QLabel>("statusLabel")->text(); }
    // QAbstractButton::click() does nothing on a disabled button, so a case that depends on the
    // click checks the button or its effect as well.
    void click(const char *name) { child<QAbstractButton>(name)->click(); }
    // Picks `path` in the file dialog; the dialog's filter goes to m_filter.
    void choose(const QString &path);
    // Flashes through "本地更新" and waits for the end.
    void flashLocal(const QByteArray &image, const QString &fileName);

    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SignalObject> m_hub;
    std::unique_ptr<OnlineUpdate> m_online;
    std::unique_ptr<IAPFirmwareWindow> m_window;
    // Both spies are made anew with each window, so their counts start at 0 in makeWindow().
    std::unique_ptr<QSignalSpy> m_started;
    std::unique_ptr<QSignalSpy> m_ended;
    QString m_filter;
    QString m_oldCurrent;
};

void tst_IAPFirmwareWindow::initTestCase()
{
    // A failure here keeps all the cases from running; without the simulated keyboard they would
    // have nothing to talk to.
    QVERIFY2(SimKbdControl::available(), "the simulated keyboard is not loaded");
    // The server listens on the loopback address, and a proxy set on the machine must not get
    // between it and the window.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    m_oldCurrent = QDir::currentPath();
}

void tst_IAPFirmwareWindow::init()
{
    SimKbdControl::reset();
    m_server = std::make_unique<LoopbackHttpServer>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The window works one folder down, so that a write beside it would show.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("work")));
    QVERIFY(QDir::setCurrent(m_dir->filePath(QStringLiteral("work"))));
    // The settings end up in sysConfig.ini in the current directory, so they can be written only
    // after the move into "work". The server has to exist by now as well, since its address is one
    // of them.
    setSetting(QStringLiteral("Kestrov/updateServer"), m_server->baseUrl().toString());
    setSetting(QStringLiteral("Kestrov/softwareVersion"), QStringLiteral("1.1.1.21"));
    setSetting(QStringLiteral("Kestrov/language"), QStringLiteral("Chinese"));
    m_hub = std::make_unique<SignalObject>();
    m_online = std::make_unique<OnlineUpdate>();
    // The id decides which version document is asked for: kFolder followed by the id and ".json".
    m_online->setBoardId(kBoardId);
}

void tst_IAPFirmwareWindow::cleanup()
{
    // The window holds plain pointers to the update checker and the hub, so it is destroyed before
    // them, and the spies that listen to it go first.
    m_started.reset();
    m_ended.reset();
    m_window.reset();
    m_online.reset();
    m_hub.reset();
    // Hidden entries are listed too, so even a dot file written beside "work" fails the case.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("work")});
    // Back to the old directory first, as the temporary folder is removed on the next line.
    QDir::setCurrent(m_oldCurrent);
    m_dir.reset();
    m_server.reset();
}

void tst_IAPFirmwareWindow::setSetting(const QString &key, const QString &value)
{
    SystemConfig config;
    config.setValue(key, value);
}

// Returns once the check is over, whether it succeeded or not, so the caller can look at its
// effects at once. A timeout marks the case as failed but returns only from this method.
void tst_IAPFirmwareWindow::offer(const QByteArray &json, Mode mode)
{
    m_server->serve(kFolder + kBoardId + QStringLiteral(".json"), json, mode);
    m_online->RequestLastBinVersion();
    QTRY_VERIFY_WITH_TIMEOUT(!m_online->isChecking(), kWaitMs);
}

// Builds the window with the current settings and whatever offer has been read so far. A second
// call replaces the window and both spies.
IAPFirmwareWindow *tst_IAPFirmwareWindow::makeWindow(const QString &version, int bootFlag)
{
    m_window = std::make_unique<IAPFirmwareWindow>(nullptr, version, bootFlag, KeyboardAction::instance(),
                                                   m_hub.get(), m_online.get());
    m_window->setOpenFileDialog([this](QWidget *, const QString &, const QString &, const QString &filter) {
        m_filter = filter;
        return QString();
    });
    m_started = std::make_unique<QSignalSpy>(m_window.get(), &IAPFirmwareWindow::sigStartUpdate);
    m_ended = std::make_unique<QSignalSpy>(m_window.get(), &IAPFirmwareWindow::sigEndUpdate);
    return m_window.get();
}

// The path does not have to exist: the dialog's reply is taken as it is, which lets a case choose
// a file that is gone.
void tst_IAPFirmwareWindow::choose(const QString &path)
{
    m_window->setOpenFileDialog(
        [this, path](QWidget *, const QString &, const QString &, const QString &filter) {
            m_filter = filter;
            return path;
        });
    click("chooseBtn");
}

// Needs a window from makeWindow(), since it waits on that window's end signal. The image is
// written into "work" and removed again after the transfer; the outcome is left for the caller to
// check.
void tst_IAPFirmwareWindow::flashLocal(const QByteArray &image, const QString &fileName)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(image);
    file.close();
    choose(QDir::current().absoluteFilePath(fileName));
    QVERIFY(child<QAbstractButton>("localUpdateBtn")->isEnabled());
    click("localUpdateBtn");
    // The update counts as running as soon as the click returns, and the button is locked with it,
    // so a second click cannot start another transfer.
    QVERIFY(m_window->isUpdateRunning());
    QVERIFY(!child<QAbstractButton>("localUpdateBtn")->isEnabled());
    // wait() counts only signals that arrive from now on, so the transfer has to end from the
    // event loop, not within the click. This holds for a transfer that fails early too.
    QVERIFY(m_ended->wait(kTransferWaitMs));
    QFile::remove(fileName);
}

// --- version state ---

void tst_IAPFirmwareWindow::versionState_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("bootFlag");
    QTest::addColumn<QByteArray>("json");  // empty: no check
    QTest::addColumn<int>("mode");         // of the document
    QTest::addColumn<bool>("noServer");    // "updateServer" empty
    QTest::addColumn<bool>("openedFirst"); // the document arrives while the window is open
    QTest::addColumn<QString>("versionText");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<bool>("online"); // "在线更新" enabled

    // The checksum "00" is a filler: these rows read the offer but do not download the image.
    const QByteArray newer = document("1.0.6", "fw.bin", "00");
    const int good = int(Mode::Good);
    QTest::newRow("no version, no document") << "" << 0 << QByteArray() << good << false << false << "V0.0.0"
                                             << "" << false;
    // An equal version with a log is reported as the latest. The next row, an older version
    // without a log, leaves the status line empty. Neither enables the online button.
    QTest::newRow("same version with a log")
        << "1.0.5" << 0 << document("1.0.5", "fw.bin", "00") << good << false << false << "V1.0.5"
        << "已是最新版本" << false;
    QTest::newRow("older offered, no log")
        << "1.0.5" << 0 << document("1.0.4", "fw.bin", "00", "") << good << false << false << "V1.0.5"
        << "" << false;
    // The same offer under three boot flags: 0 leaves the status line empty, 1 asks for firmware
    // to be installed first and 2 names the new version. The button is enabled in all three.
    QTest::newRow("newer, from settings") << "1.0.5" << 0 << newer << good << false << false << "V1.0.5"
                                          << "" << true;
    QTest::newRow("newer, bootloader") << "1.0.5" << 1 << newer << good << false << false << "V1.0.5"
                                       << "固件不存在，请先升级固件" << true;
    QTest::newRow("newer, working keyboard") << "1.0.5" << 2 << newer << good << false << false << "V1.0.5"
                                             << "★最新版本：V1.0.6" << true;
    // The result must equal the row above, where the offer was read before the window existed.
    QTest::newRow("newer, arriving while open") << "1.0.5" << 2 << newer << good << false << true << "V1.0.5"
                                                << "★最新版本：V1.0.6" << true;
    // The document is answered with "not found" while the window is open, so the failure reaches
    // the status line and the newer version in the document counts for nothing.
    QTest::newRow("check failed") << "1.0.5" << 0 << newer << int(Mode::NotFound) << false << true << "V1.0.5"
                                  << "检查固件更新失败。" << false;
    // Boot flag 1 would ask for firmware, but the missing server takes precedence in the status
    // line.
    QTest::newRow("no server") << "1.0.5" << 1 << QByteArray() << good << true << false << "V1.0.5"
                               << "未设置更新服务器。" << false;
}

void tst_IAPFirmwareWindow::versionState()
{
    QFETCH(QString, firmware);
    QFETCH(int, bootFlag);
    QFETCH(QByteArray, json);
    QFETCH(int, mode);
    QFETCH(bool, noServer);
    QFETCH(bool, openedFirst);
    // The server setting is cleared before the window is built, because without a check nothing
    // later would make the window look at it.
    if (noServer)
        setSetting(QStringLiteral("Kestrov/updateServer"), QString());
    if (openedFirst)
        makeWindow(firmware, bootFlag);
    if (!json.isEmpty())
        offer(json, Mode(mode));
    if (!openedFirst)
        makeWindow(firmware, bootFlag);

    // QTEST compares with the named column of the current row.
    QTEST(child<QLabel>("firmwareVersionLabel")->text(), "versionText");
    QTEST(status(), "statusText");
    QTEST(child<QAbstractButton>("onlineUpdateBtn")->isEnabled(), "online");
    QCOMPARE(child<QLabel>("softwareVersionLabel")->text(), QStringLiteral("V1.1.1.21"));
    // The window is not shown in this case, so isVisible() would be false in any event.
    // isVisibleTo() tells whether the bar would appear if the window did.
    QVERIFY(!child<QProgressBar>("progressBar")->isVisibleTo(m_window.get()));
    // No file has been chosen yet, so there is nothing to flash from disk.
    QVERIFY(!child<QAbstractButton>("localUpdateBtn")->isEnabled());
}

// Takes one window through three situations without building it again: no firmware in the
// bootloader, firmware equal to the offer, and firmware older than the offer. The status line and
// the online button must follow each call of present().
void tst_IAPFirmwareWindow::presentTakesTheNewVersion()
{
    offer(document("1.0.6", "fw.bin", "00", "<b>faster</b>"));
    makeWindow(QString(), IAPFirmwareWindow::FromBootloader);
    QCOMPARE(status(), QStringLiteral("固件不存在，请先升级固件"));
    // The server's notes are shown as they are written, never as markup.
    QVERIFY2(child<QLabel>("statusLabel")->toolTip().contains(QStringLiteral("&lt;b&gt;faster&lt;/b&gt;")),
             qPrintable(child<QLabel>("statusLabel")->toolTip()));

    m_window->present(QStringLiteral("1.0.6"), IAPFirmwareWindow::FromSettings);
    QVERIFY(m_window->isVisible());
    QCOMPARE(child<QLabel>("firmwareVersionLabel")->text(), QStringLiteral("V1.0.6"));
    QCOMPARE(status(), QStringLiteral("已是最新版本"));
    QVERIFY(!child<QAbstractButton>("onlineUpdateBtn")->isEnabled());

    click("closeBtn"); // hides only
    QVERIFY(!m_window->isVisible());
    // The window was only hidden, so it comes back with the offer it had and compares it with the
    // version passed now.
    m_window->present(QStringLiteral("1.0.5"), IAPFirmwareWindow::FromNewFirmware);
    QVERIFY(m_window->isVisible());
    QCOMPARE(status(), QStringLiteral("★最新版本：V1.0.6"));
    QVERIFY(child<QAbstractButton>("onlineUpdateBtn")->isEnabled());
}

// --- progress, watchdog and transfer texts ---

void tst_IAPFirmwareWindow::watchdogThresholds_data()
{
    QTest::addColumn<QList<int>>("reports");
    // The rows add up to this: 100 stops the timer, 35 to 85 give 3 seconds, and the restart steps
    // up to 30 give 10. From 86 to 99 it depends on the timer: 3 seconds if it is already running,
    // 10 if not.
    QTest::addColumn<QList<int>>("intervals"); // after each report; -1: stopped

    QTest::newRow("first report of 90") << QList<int>{90} << QList<int>{10000};
    // The first 90 finds the timer stopped and gets 10000; the second finds it running and gets
    // 3000.
    QTest::newRow("90 again") << QList<int>{90, 90} << QList<int>{10000, 3000};
    QTest::newRow("100 stops it") << QList<int>{90, 100} << QList<int>{10000, -1};
    QTest::newRow("restart path") << QList<int>{5, 10, 15, 20, 25, 30}
                                  << (QList<int>{10000, 10000, 10000, 10000, 10000, 10000});
    QTest::newRow("writing") << QList<int>{35, 61, 85} << QList<int>{3000, 3000, 3000};
    // Here 74 has started the timer, so 86, 90 and 95 stay at 3000, while the next row's lone 86
    // gets 10000.
    QTest::newRow("86 to 99 while armed") << QList<int>{74, 86, 90, 95} << QList<int>{3000, 3000, 3000, 3000};
    QTest::newRow("86 unarmed") << QList<int>{86} << QList<int>{10000};
}

void tst_IAPFirmwareWindow::watchdogThresholds()
{
    QFETCH(QList<int>, reports);
    QFETCH(QList<int>, intervals);
    makeWindow(QStringLiteral("1.0.5"), 0);
    for (int i = 0; i < reports.size(); ++i) {
        m_window->onNotifyProgress(reports[i]);
        const QTimer &watchdog = m_window->watchdog();
        // Folds the two facts into one number: the interval while the timer runs, or -1 when it is
        // stopped.
        QCOMPARE(watchdog.isActive() ? watchdog.interval() : -1, intervals[i]);
    }
    // A stopped timer still has an interval. After 100 it is back at 10000, so the short one does
    // not carry over into the next update.
    if (reports.last() == 100)
        QCOMPARE(m_window->watchdog().interval(), 10000);
}

void tst_IAPFirmwareWindow::watchdogExpiryEndsTheUpdate()
{
    makeWindow(QStringLiteral("1.0.5"), 0);
    m_window->onNotifyProgress(60); // a transfer the window did not start: announced
    QCOMPARE(m_started->count(), 1);
    QVERIFY(m_window->isUpdateRunning());
    QVERIFY(child<QProgressBar>("progressBar")->isVisibleTo(m_window.get()));
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 60);
    QCOMPARE(child<QLabel>("percentLabel")->text(), QStringLiteral("60%"));

    // Restarts the timer with one millisecond in place of the seconds it would take, so the expiry
    // arrives through the timer's own signal. The cast is needed because the window only gives
    // read access.
    const_cast<QTimer &>(m_window->watchdog()).start(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_ended->count(), 1, kWaitMs);
    QCOMPARE(status(), QStringLiteral("设备断开，升级失败，请重试。"));
    QVERIFY(!m_window->isUpdateRunning());

    // Still going after all: announced again, and ended by its outcome.
    m_window->onNotifyProgress(70);
    // The expiry had ended the update, so a further report counts as a new start and the start
    // signal comes a second time.
    QCOMPARE(m_started->count(), 2);
    QVERIFY(m_window->isUpdateRunning());
    m_window->onNotifyProgress(100);
    QCOMPARE(m_ended->count(), 2);
    QCOMPARE(status(), QStringLiteral("更新完成"));
    QVERIFY(!m_window->watchdog().isActive());
    QVERIFY(!child<QProgressBar>("progressBar")->isVisibleTo(m_window.get()));
}

void tst_IAPFirmwareWindow::transferOutcomes_data()
{
    QTest::addColumn<FirmwareOutcome>("outcome");
    QTest::addColumn<QString>("text"); // as the transfer reports it
    // Whether the outcome alone ends the update. The failures in the table do; the three rows
    // after it do not.
    QTest::addColumn<bool>("ends");

    using O = FirmwareOutcome;
    const std::pair<O, const char *> failures[] = {
        {O::CheckKeyboard, "Please check keyboard is work!"},
        {O::EraseFailed, "Keyboard data erasure exception!"},
        {O::UnlockForWriteFailed, "Firmware data writing, please wait for completion!"},
        {O::NotFound, "No new device is found!"},
        {O::OpenFailed, "Don't Have Device!"},
        {O::ImageRefused, "The firmware image is empty or too large!"},
        {O::VerifyFailed, "Firmware verification failed!"},
        {O::FinishFailed, "Firmware update could not be finished!"},
        {O::Cancelled, "Firmware update was cancelled!"},
        {O::Busy, "The keyboard is busy, please try again later!"},
        {O::BadKeys, "The bootloader key settings are invalid!"},
        {O::WriteFailed, "Firmware data writing failed!"}};
    // The text is also the row's name, so a failing row can be recognised in the log.
    for (const auto &[outcome, text] : failures)
        QTest::newRow(text) << outcome << QString::fromLatin1(text) << true;
    QTest::newRow("opening") << O::Verifying << "Verify the firmware information, Please wait..." << false;
    QTest::newRow("failed CRC query")
        << O::CrcQueryFailed << "Keyboard read and write operations are abnormal!-8" << false;
    // Completion does not end the update here: the progress report of 100 does that, as the
    // watchdog case shows.
    QTest::newRow("complete") << O::Complete << "Firmware update complete!" << false;
}

void tst_IAPFirmwareWindow::transferOutcomes()
{
    QFETCH(FirmwareOutcome, outcome);
    QFETCH(QString, text);
    QFETCH(bool, ends);
    // The one text of each outcome, as the transfer writes it.
    QVERIFY(text.startsWith(QLatin1String(firmwareOutcomeText(outcome))));
    // With the Chinese texts installed, a translated status differs from the English text of the
    // transfer, so the two cannot be confused below.
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(TANDRY_LANG_DIR "/zh_CN.qm")));
    QApplication::installTranslator(&chinese);
    makeWindow(QStringLiteral("1.0.5"), 0);
    // Puts the window into a running update first; otherwise there would be nothing to end and no
    // timer to stop.
    m_window->onNotifyProgress(40);
    const QString before = status();

    // The two reports have separate jobs: the message goes into the notes in the transfer's own
    // words, the outcome decides the status line and the end of the update.
    m_window->onNotifyMessage(text);
    m_window->onNotifyOutcome(outcome);
    QVERIFY(m_window->notes().last().endsWith(QLatin1Char(' ') + text));
    QCOMPARE(m_ended->count(), ends ? 1 : 0);
    QCOMPARE(m_window->isUpdateRunning(), !ends);
    if (ends) {
        // Shown in the interface language, like every other text.
        const QString shown = QCoreApplication::translate(kFirmwareOutcomeContext, text.toUtf8().constData());
        // translate() gives back the source text when it finds no entry, so equality here means a
        // missing translation.
        QVERIFY2(shown != text, qPrintable(QStringLiteral("no Chinese text for ") + text));
        QCOMPARE(status(), shown);
        QVERIFY(!m_window->watchdog().isActive());
        QVERIFY(!child<QProgressBar>("progressBar")->isVisibleTo(m_window.get()));
    } else {
        // An outcome that does not end the update leaves the status line alone and the timer
        // running.
        QCOMPARE(status(), before);
        QVERIFY(m_window->watchdog().isActive());
    }
    QApplication::removeTranslator(&chinese);
}

// --- the other rows ---

void tst_IAPFirmwareWindow::pollingRateItemsAndRequests()
{
    // Set before the window is built, since the box takes its starting entry from it. Entry 5 is
    // 250Hz.
    setRateOfReturnIndex(5);
    makeWindow(QStringLiteral("1.0.0"), 0);
    auto *combo = child<QComboBox>("rateCombo");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, (QStringList{"8KHz", "4KHz", "2KHz", "1KHz", "500Hz", "250Hz", "125Hz"}));
    QCOMPARE(combo->currentIndex(), 5);

    KeyboardAction *worker = KeyboardAction::instance();
    QCOMPARE(worker->connectDevice(), 0);
    // The keyboard still has 3 although the box shows 5: building the window displays a rate but
    // sends none.
    QCOMPARE(SimKbdControl::value("polling_index"), 3LL);
    // Both ends of the list and one between. Each differs from the value before it, 3 to 0 to 6 to
    // 2, so every wait sees a real change.
    for (int index : {0, 6, 2}) {
        // Emitted by hand as if the user had picked the entry; a change of index from code would
        // not raise this signal.
        emit combo->activated(index);
        QTRY_COMPARE_WITH_TIMEOUT(SimKbdControl::value("polling_index"), (long long)index, kWaitMs);
    }
    // The worker is a shared instance, so the connection opened above would otherwise last into
    // the next case.
    worker->closeDevice();
}

void tst_IAPFirmwareWindow::factoryResetAsksFirst()
{
    makeWindow(QStringLiteral("1.0.0"), 0);
    QSignalSpy reset(m_hub.get(), &SignalObject::sigBoardReset);
    // The window only asks and then signals the hub: "No" must leave the count at 0 and "Yes" must
    // raise it to 1.
    const QStringList asked = answerMessageBox(QMessageBox::No, [this] { click("resetBtn"); });
    QCOMPARE(asked, QStringList{QStringLiteral("恢复出厂设置|是否将键盘恢复出厂设置？")});
    QCOMPARE(reset.count(), 0);
    answerMessageBox(QMessageBox::Yes, [this] { click("resetBtn"); });
    QCOMPARE(reset.count(), 1);
}

// The settings window's own look stays out of the question box opened over
// it: its Yes and No are still framed buttons, not bare white patches.
void tst_IAPFirmwareWindow::resetQuestionKeepsFramedButtons()
{
    makeWindow(QStringLiteral("1.0.0"), 0);
    QList<QImage> buttons;
    QTimer poll;
    poll.setInterval(10);
    // Works like answerMessageBox(), but takes pictures of the buttons before it closes the box,
    // as they are gone afterwards.
    connect(&poll, &QTimer::timeout, this, [&buttons] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            for (QMessageBox::StandardButton which : {QMessageBox::Yes, QMessageBox::No})
                buttons << box->button(which)->grab().toImage();
            box->button(QMessageBox::No)->click();
        }
    });
    poll.start();
    click("resetBtn");
    // One picture for each button. Fewer would mean that no box was seen, and the loop below would
    // then pass without checking anything.
    QCOMPARE(buttons.size(), 2);
    for (const QImage &button : buttons) {
        // The edge along the top, away from the rounded corners.
        int darkest = 255;
        // Looks at the middle half of the width and the top three pixel rows: for a button 80
        // wide, x runs from 20 to 59. The darkest pixel found stands for the frame.
        for (int x = button.width() / 4; x < button.width() * 3 / 4; ++x) {
            for (int y = 0; y < 3; ++y)
                darkest = qMin(darkest, qGray(button.pixel(x, y)));
        }
        // A plain white patch has a grey value of 255 and stays above this limit; a frame line has
        // to fall below it.
        QVERIFY2(darkest < 215,
                 qPrintable(QStringLiteral("no frame: its top edge is no darker than %1").arg(darkest)));
    }
}

void tst_IAPFirmwareWindow::languageSwitch()
{
    makeWindow(QStringLiteral("1.0.0"), 0);
    QList<QAbstractButton *> chinese, english;
    // No translator is installed yet, so the two buttons can be found by their source texts. The
    // pointers are kept, because after the switch these texts no longer match.
    for (QAbstractButton *button : m_window->findChildren<QAbstractButton *>()) {
        if (button->text() == QStringLiteral("中文"))
            chinese << button;
        else if (button->text() == QStringLiteral("英文"))
            english << button;
    }
    QCOMPARE(chinese.size(), 1);
    QCOMPARE(english.size(), 1);
    QVERIFY(chinese[0]->isChecked());

    english[0]->click();
    // A new SystemConfig reads the value back, so this checks what was stored and not what the
    // window remembers.
    QCOMPARE(SystemConfig().value(QStringLiteral("Kestrov/language")).toString(), QStringLiteral("English"));
    chinese[0]->click();
    QCOMPARE(SystemConfig().value(QStringLiteral("Kestrov/language")).toString(), QStringLiteral("Chinese"));

    // A language change sets the row texts, the title and the status line
    // (the same report) again.
    m_window->onNotifyMessage(QStringLiteral("Don't Have Device!"));
    // Gives the status line a text that came from an outcome, so that the switch has something to
    // translate again.
    m_window->onNotifyOutcome(FirmwareOutcome::OpenFailed);
    const QString statusBefore = status();
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(TANDRY_LANG_DIR "/en_US.qm")));
    QApplication::installTranslator(&translator);
    // The widgets learn of the new translator through events, so the text may change only after
    // the event loop has run.
    QTRY_COMPARE_WITH_TIMEOUT(child<QAbstractButton>("onlineUpdateBtn")->text(),
                              QCoreApplication::translate("IAPFirmwareWindow", "在线更新"), kWaitMs);
    // Guards the comparison above: with no English entry, both of its sides would be the Chinese
    // source text and it would pass.
    QVERIFY(child<QAbstractButton>("onlineUpdateBtn")->text() != QStringLiteral("在线更新"));
    QVERIFY(chinese[0]->text() != QStringLiteral("中文"));
    // The line is worked out again from the stored outcome. A window that kept only the finished
    // string could not change it.
    QCOMPARE(status(), QCoreApplication::translate(kFirmwareOutcomeContext,
                                                   firmwareOutcomeText(FirmwareOutcome::OpenFailed)));
    QVERIFY(status() != statusBefore);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Settings"));
    QApplication::removeTranslator(&translator);
    QTRY_COMPARE_WITH_TIMEOUT(child<QAbstractButton>("onlineUpdateBtn")->text(), QStringLiteral("在线更新"),
                              kWaitMs);
    // With the translator gone the same outcome gives the first text again, so switching there and
    // back loses nothing.
    QCOMPARE(status(), statusBefore);
}

void tst_IAPFirmwareWindow::updateProgramStartsDetached()
{
    makeWindow(QStringLiteral("1.0.0"), 0);
    int toasts = 0;
    connect(m_hub.get(), &SignalObject::sigShowToastTip, this, [&toasts] { ++toasts; });

    // A small script takes the place of the update program, under the name and in the folder where
    // the window looks for it. It notes its working directory and its number of arguments.
    QFile script(QStringLiteral("Update"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The note appears whole, by a rename, so that seeing it is seeing all of it.
    script.write("#!/bin/sh\n{ pwd; echo \"$#\"; } > started.part && mv started.part started.txt\n");
    script.close();
    // A newly written file is not executable, and the start would fail without this.
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    click("checkUpdateBtn");
    QFile started(QStringLiteral("started.txt"));
    // The program runs on its own, so the window offers nothing to wait on; the file it leaves is
    // the sign that it ran.
    QTRY_VERIFY_WITH_TIMEOUT(started.exists(), kWaitMs);
    QVERIFY(started.open(QIODevice::ReadOnly));
    // The first line is the working directory, which must be the window's own, and the second is 0
    // because no arguments are passed.
    QCOMPARE(QString::fromUtf8(started.readAll()), QDir::currentPath() + QStringLiteral("\n0\n"));
    QCOMPARE(toasts, 0);
    started.remove();

    // No program there: the user is told.
    script.remove();
    click("checkUpdateBtn");
    QCOMPARE(toasts, 1);
}

// --- firmware from the server ---

void tst_IAPFirmwareWindow::onlineUpdateRefused_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("md5");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("statusText");

    // `good` belongs to the image that is served, seed 1, and `wrong` to one with seed 2. The
    // mismatch is therefore a well-formed checksum that simply belongs to other bytes.
    const QString good = md5Of(pattern(3000, 1));
    const QString wrong = md5Of(pattern(3000, 2));
    QTest::newRow("md5 mismatch") << "fw.bin" << wrong << int(Mode::Good) << "固件校验失败，请重试。";
    // A missing checksum must count as a failed one and not as permission to skip the check.
    QTest::newRow("empty md5") << "fw.bin"
                               << "" << int(Mode::Good) << "固件校验失败，请重试。";
    // It has the right length of 32 characters, so a check of the length alone would let it
    // through.
    QTest::newRow("md5 not hex") << "fw.bin" << QString(32, QLatin1Char('z')) << int(Mode::Good)
                                 << "固件校验失败，请重试。";
    // The checksum is right in this row and the two after it, so the transport is the sole reason
    // for the refusal.
    QTest::newRow("404") << "fw.bin" << good << int(Mode::NotFound) << "固件下载失败，请重试。";
    QTest::newRow("truncated") << "fw.bin" << good << int(Mode::Truncated) << "固件下载失败，请重试。";
    QTest::newRow("connection closed") << "fw.bin" << good << int(Mode::HangUp) << "固件下载失败，请重试。";
    // From here on the image and its checksum are good and only the name is at fault: a step
    // upwards, a subfolder and a leading dot.
    QTest::newRow("../x") << "../x" << good << int(Mode::Good) << "服务器提供的固件文件名无效。";
    QTest::newRow("folder/x.bin") << "folder/x.bin" << good << int(Mode::Good)
                                  << "服务器提供的固件文件名无效。";
    QTest::newRow(".hidden.bin") << ".hidden.bin" << good << int(Mode::Good)
                                 << "服务器提供的固件文件名无效。";
}

void tst_IAPFirmwareWindow::onlineUpdateRefused()
{
    QFETCH(QString, fileName);
    QFETCH(QString, md5);
    QFETCH(int, mode);
    QFETCH(QString, statusText);
    // The keyboard is ready to be flashed, so if nothing reaches it, that is due to the refusal.
    SimKbdControl::setBootloader(true);
    m_server->serve(kFolder + fileName, pattern(3000, 1), Mode(mode));
    offer(document("1.0.6", fileName, md5));
    makeWindow(QStringLiteral("1.0.5"), 0);
    // Drops what was recorded while the case was set up, so that the check for frames below covers
    // only the click.
    SimKbdControl::clearLog();

    click("onlineUpdateBtn");
    QTRY_COMPARE_WITH_TIMEOUT(status(), statusText, kWaitMs);
    QCOMPARE(m_started->count(), 0);
    QVERIFY(!m_window->isUpdateRunning());
    QVERIFY(SimKbdControl::frames('>').empty());
    QVERIFY(!child<QProgressBar>("progressBar")->isVisibleTo(m_window.get()));
    QVERIFY(child<QAbstractButton>("onlineUpdateBtn")->isEnabled()); // the user may try again
    // Hidden files count too, so a partial download left behind would show. A cache folder that
    // was not created gives the same empty list.
    QCOMPARE(QDir(QStringLiteral("cache")).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("sysConfig.ini")});
    const bool asked = m_server->requests().contains(kFolder + fileName);
    // A bad name must be refused before the image is requested; the other refusals can only come
    // after a request. The word for "file name" in the expected text tells the two groups apart.
    QCOMPARE(asked, !statusText.contains(QStringLiteral("文件名")));

    // A check made in the background afterwards leaves the message.
    offer(document("1.0.7", fileName, md5));
    QCOMPARE(m_online->getVersion(), QStringLiteral("1.0.7"));
    QCOMPARE(status(), statusText);
}

void tst_IAPFirmwareWindow::onlineUpdateFlashesTheKeyboard()
{
    SimKbdControl::setBootloader(true);
    const QByteArray image = pattern(3000, 7);
    // The space in the name has to survive the trip through the URL: the request list below
    // expects the path with the space in it.
    m_server->serve(kFolder + QStringLiteral("kb 1.0.6.bin"), image);
    // The checksum is offered in upper case while md5Of() gives lower case, so the comparison must
    // ignore case.
    offer(document("1.0.6", "kb 1.0.6.bin", md5Of(image).toUpper()));
    makeWindow(QStringLiteral("1.0.5"), IAPFirmwareWindow::FromNewFirmware);

    click("onlineUpdateBtn");
    // The status line and the buttons change within the click itself, before the download has had
    // a chance to run.
    QCOMPARE(status(), QStringLiteral("正在更新：V1.0.6"));
    QVERIFY(child<QProgressBar>("progressBar")->isVisibleTo(m_window.get()));
    QVERIFY(!child<QAbstractButton>("onlineUpdateBtn")->isEnabled());
    QVERIFY(m_ended->wait(kTransferWaitMs));

    QCOMPARE(m_started->count(), 1);
    QCOMPARE(m_ended->count(), 1);
    QCOMPARE(status(), QStringLiteral("更新完成"));
    QVERIFY(m_window->notes().last().endsWith(QStringLiteral(" Firmware update complete!")));
    // 3000 bytes fill six pages, the last one completed by 72 bytes of 0xFF.
    QCOMPARE(flashOf(image), padded(image));
    // Exactly two requests in this order: the version document once and the image once.
    QCOMPARE(m_server->requests(), (QStringList{kFolder + kBoardId + QStringLiteral(".json"),
                                                kFolder + QStringLiteral("kb 1.0.6.bin")}));
    QCOMPARE(QDir(QStringLiteral("cache")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The keyboard's read-out asks the server again while the image downloads:
// the new check empties the offered values before the download ends.
void tst_IAPFirmwareWindow::onlineUpdateOutlivesANewCheck()
{
    SimKbdControl::setBootloader(true);
    const QByteArray image = pattern(3000, 9);
    // Sending the image slowly keeps the download going while the new check is started below.
    m_server->serve(kFolder + QStringLiteral("fw.bin"), image, Mode::SlowChunks);
    offer(document("1.0.6", "fw.bin", md5Of(image)));
    makeWindow(QStringLiteral("1.0.5"), IAPFirmwareWindow::FromNewFirmware);

    click("onlineUpdateBtn");
    // The document now stalls, so the new check does not finish during the update and cannot put
    // the offered values back. It is served again only after the click, which relies on the first
    // answer.
    m_server->serve(kFolder + kBoardId + QStringLiteral(".json"), document("1.0.6", "fw.bin", md5Of(image)),
                    Mode::Stall);
    m_online->RequestLastBinVersion();
    QVERIFY(m_online->isChecking());
    QVERIFY(m_ended->wait(kTransferWaitMs));
    // The check is still open at the end, so the update had to finish with the checksum and
    // version it took at the start.
    QVERIFY(m_online->isChecking());

    QCOMPARE(status(), QStringLiteral("更新完成"));
    QCOMPARE(flashOf(image), padded(image));
}

// --- firmware from a local file ---

void tst_IAPFirmwareWindow::localFileChoice()
{
    makeWindow(QStringLiteral("1.0.5"), 0);
    auto *local = child<QAbstractButton>("localUpdateBtn");

    click("chooseBtn"); // cancelled
    QVERIFY(!local->isEnabled());
    QCOMPARE(child<QLabel>("filePathLabel")->text(), QString());
    QVERIFY2(m_filter.contains(QStringLiteral("(*.bin)")), qPrintable(m_filter));

    // Not a .bin file: no transfer, and the user is told why.
    QFile hex(QStringLiteral("fw.hex"));
    QVERIFY(hex.open(QIODevice::WriteOnly));
    hex.write(pattern(600, 3));
    hex.close();
    SimKbdControl::clearLog();
    choose(QDir::current().absoluteFilePath(QStringLiteral("fw.hex")));
    // Any chosen path enables the button. The file type is judged only at the click, so that the
    // user gets a reason and not a dead button.
    QVERIFY(local->isEnabled());
    QCOMPARE(child<QLabel>("percentLabel")->text(), QStringLiteral("0%"));
    click("localUpdateBtn");
    QCOMPARE(status(), QStringLiteral("请选择 .bin 格式的固件文件。"));
    hex.remove();

    // A file that is gone by the time it is flashed.
    choose(QDir::current().absoluteFilePath(QStringLiteral("gone.bin")));
    click("localUpdateBtn");
    QCOMPARE(status(), QStringLiteral("无法读取固件文件。"));
    QVERIFY(m_window->notes().last().endsWith(QStringLiteral(" open bin flie error!")));

    // One byte more than the keyboard holds, or nothing: refused by the
    // file's size, before it is read or a transfer begins.
    for (const qint64 size : {qint64(KB2FirmwareDevelop::kMaxImageSize) + 1, qint64(0)}) {
        QFile sized(QStringLiteral("sized.bin"));
        QVERIFY(sized.open(QIODevice::WriteOnly));
        // Sets the size without writing content, so even the oversized file is quick to make.
        QVERIFY(sized.resize(size));
        sized.close();
        choose(QDir::current().absoluteFilePath(QStringLiteral("sized.bin")));
        click("localUpdateBtn");
        // The text is in English because no translator is installed in this case.
        QCOMPARE(status(), QStringLiteral("The firmware image is empty or too large!"));
        QVERIFY(!m_window->isUpdateRunning());
        sized.remove();
    }

    // Covers all the refusals above at once: none of them announced a start or left a frame in the
    // log.
    QCOMPARE(m_started->count(), 0);
    QVERIFY(SimKbdControl::frames('>').empty());
}

void tst_IAPFirmwareWindow::localFlashVerified()
{
    SimKbdControl::setBootloader(true);
    makeWindow(QStringLiteral("1.0.5"), 0);
    const QByteArray image = pattern(5000, 11);
    // The extension is in capitals, so the check for .bin must ignore case.
    flashLocal(image, QStringLiteral("FW.BIN"));

    QCOMPARE(m_started->count(), 1);
    QCOMPARE(m_ended->count(), 1);
    QCOMPARE(status(), QStringLiteral("更新完成"));
    QVERIFY(m_window->notes().last().endsWith(QStringLiteral(" Firmware update complete!")));
    // 5000 bytes are rounded up to ten pages, 5120 bytes, so 120 bytes of 0xFF follow the image.
    QCOMPARE(flashOf(image), padded(image));
    QCOMPARE(SimKbdControl::value("app_valid"), 1LL);
    QVERIFY(child<QAbstractButton>("localUpdateBtn")->isEnabled());
}

void tst_IAPFirmwareWindow::localFlashRefusedBlock()
{
    SimKbdControl::setBootloader(true);
    // Has to be in place before flashLocal(), which returns only when the transfer is over.
    SimKbdControl::addFault(0x0C, SimKbdControl::Status, 2, 1);
    makeWindow(QStringLiteral("1.0.5"), 0);
    const QByteArray image = pattern(5000, 12);
    flashLocal(image, QStringLiteral("fw.bin"));

    QCOMPARE(m_started->count(), 1);
    QCOMPARE(m_ended->count(), 1);
    QCOMPARE(status(), QStringLiteral("Firmware data writing failed!")); // no translation installed
    // Looks through all the notes, not just the last, since a success followed by an error would
    // be just as wrong.
    for (const QString &note : m_window->notes())
        QVERIFY2(!note.endsWith(QStringLiteral("Firmware update complete!")), qPrintable(note));
    QVERIFY(flashOf(image) != padded(image));
    // The application must not be marked as valid when its image was not written completely.
    QCOMPARE(SimKbdControl::value("app_valid"), 0LL);
    QVERIFY(!m_window->isUpdateRunning());
    QVERIFY(child<QAbstractButton>("localUpdateBtn")->isEnabled());
}

void tst_IAPFirmwareWindow::localFlashWithoutKeyboard()
{
    // The file itself is fine, so the update starts and the missing keyboard is noticed by the
    // transfer: one start, one end, and the reason in the status line.
    SimKbdControl::unplug();
    makeWindow(QStringLiteral("1.0.5"), 0);
    flashLocal(pattern(600, 13), QStringLiteral("fw.bin"));
    QCOMPARE(m_started->count(), 1);
    QCOMPARE(m_ended->count(), 1);
    QCOMPARE(status(), QStringLiteral("No new device is found!"));
    QVERIFY(!m_window->isUpdateRunning());
}

void tst_IAPFirmwareWindow::dragBand_data()
{
    QTest::addColumn<int>("pressY");
    QTest::addColumn<int>("moveY");
    QTest::addColumn<bool>("moves");
    QTest::newRow("in the band") << 10 << 30 << true;
    // The band ends between 30 and 40, so this move goes from inside to outside and must not take
    // the window along.
    QTest::newRow("leaves the band") << 10 << 40 << false;
    // A press below the band never drags, even when the pointer then
    // passes through the band.
    QTest::newRow("pressed below the band") << 200 << 20 << false;
}

void tst_IAPFirmwareWindow::dragBand()
{
    QFETCH(int, pressY);
    QFETCH(int, moveY);
    QFETCH(bool, moves);
    // Placed away from the screen's corner so that the window has room to move.
    makeWindow(QStringLiteral("1.0.5"), 0)->move(100, 100);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kWaitMs));
    // The window must follow the pointer: from 10 to 30 it moves 20 down, and 20 across, the
    // sideways distance expected of dragBy(). When no drag takes place the offset is zero.
    QCOMPARE(dragBy(m_window.get(), 400, pressY, moveY), moves ? QPoint(20, moveY - pressY) : QPoint());
}

void tst_IAPFirmwareWindow::fitsTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1040);
    QTest::newRow("1366 x 768, panel at the top") << QRect(0, 27, 1366, 741);
    // Wide enough for the full window but 30 short of its 720 in height, so of these rows only the
    // first counts as roomy.
    QTest::newRow("1280 x 720, panel at the bottom") << QRect(0, 0, 1280, 690);
    // At 125 % the screen measures 1024 x 576, less 30 for a panel. It begins at x = 1920, so a
    // fit that assumed an origin of 0 would place the window on the wrong screen.
    QTest::newRow("1280 x 720 at 125 %, right of another screen") << QRect(1920, 0, 1024, 546);
    QTest::newRow("1280 x 720 at 200 %") << QRect(0, 0, 640, 345);
}

// The whole window on the screen, the close button in its band, and every
// button scrolled into reach; on a screen that holds it, nothing scrolls.
void tst_IAPFirmwareWindow::fitsTheScreen()
{
    QFETCH(QRect, available);
    makeWindow(QStringLiteral("1.0.5"), 0)->fitToScreen(available);
    m_window->move(available.topLeft());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kWaitMs));
    // The frame geometry includes any decoration, so a title bar hanging over the edge would fail
    // as well.
    QVERIFY(available.contains(m_window->frameGeometry()));
    const bool roomy = available.width() >= 800 && available.height() >= 720;
    if (roomy)
        QCOMPARE(m_window->size(), QSize(800, 720));

    auto *close = child<QAbstractButton>("closeBtn");
    // The button's position is mapped to the window first, since its own coordinates refer to its
    // parent.
    QVERIFY(m_window->rect().contains(QRect(close->mapTo(m_window.get(), QPoint()), close->size())));
    QVERIFY(close->mapTo(m_window.get(), QPoint()).y() < 36);
    auto *scroll = child<QScrollArea>("settingsScroll");
    QVERIFY(scroll);
    if (roomy)
        QVERIFY(!scroll->verticalScrollBar()->isVisible() && !scroll->horizontalScrollBar()->isVisible());
    const QList<QAbstractButton *> shown = scroll->widget()->findChildren<QAbstractButton *>();
    // Keeps the loop below from passing on an empty or nearly empty list.
    QVERIFY(shown.size() >= 6);
    for (QAbstractButton *button : shown) {
        // With margins of 0 it scrolls just as far as needed. The position is read only
        // afterwards, because scrolling moves the button within the viewport.
        scroll->ensureWidgetVisible(button, 0, 0);
        const QRect at(button->mapTo(scroll->viewport(), QPoint()), button->size());
        QVERIFY2(scroll->viewport()->rect().contains(at), qPrintable(button->text()));
    }
}

TANDRY_TEST_MAIN(tst_IAPFirmwareWindow)
#include "tst_iapfirmwarewindow.moc"
