// End to end: the Update window against a server of the test's own on
// 127.0.0.1, in a temporary install folder whose Tandry is a small fake
// program built for the tests.

#include "Downloader.h"
#include "InstallFolder.h"
#include "LoopbackHttpServer.h"
#include "ResetEachCase.h"
#include "TestWaits.h"
#include "Update.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkProxy>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

using Mode = LoopbackHttpServer::Mode;

namespace {
// These two must equal the versions built into the fakes, since the tests look them up in
// "marker.log". The texts below are compared whole with the status label, so a change of wording
// in the window has to be made here too.
const QString kOld = QStringLiteral("1.1.1.21");
const QString kNew = QStringLiteral("1.1.1.22");
const QString kSuccess = QStringLiteral("更新完成！正在启动！");
const QString kUpToDate = QStringLiteral("已是最新版本！");
const QString kCheckFailed = QStringLiteral("检查更新失败，请重试。");
const QString kDownloadFailed = QStringLiteral("下载失败，请重试。");
const QString kVerifyFailed = QStringLiteral("文件校验失败，请重试。");
const QString kReplaceFailed = QStringLiteral("替换程序失败，请重试。");
const QString kStartFailed = QStringLiteral("新程序无法启动，请重试。");
const QString kRolledBack = QStringLiteral("新版本无法运行，已恢复原版本。");
const QString kTooLarge = QStringLiteral("新程序文件过大，已拒绝。");
const QString kUnverifiable = QStringLiteral("服务器未提供文件长度或校验值，无法确认下载完整。");
const QString kRetry = QStringLiteral("重试");

// A macro and not a function, so that a failure ends the calling test and is reported at its line.
// The wait runs the event loop, which the window needs in order to make progress, and it sees a
// text only if it is still shown at the next look.
#define WAIT_FOR_STATUS(window, expected)                                                                    \
    QTRY_COMPARE_WITH_TIMEOUT(window.findChild<QLabel *>(QStringLiteral("statusLabel"))->text(), expected,   \
                              kWaitMs)

QString availableText(const QString &latest)
{
    return QStringLiteral("当前版本：V") + kOld + QStringLiteral("    最新版本：V") + latest;
}

QByteArray versionDocument(const QString &latest, const QString &digestKey = {}, const QString &digest = {})
{
    QJsonObject object{{QStringLiteral("lastVersion"), latest}};
    if (!digestKey.isEmpty())
        object.insert(digestKey, digest);
    return QJsonDocument(object).toJson();
}

QString hexDigest(const QByteArray &bytes, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

// A rename works within one file system, and the device number tells whether two paths share one.
// When either path cannot be read the answer is false.
bool onSameDevice(const QString &a, const QString &b)
{
    struct stat sa {
    };
    struct stat sb {
    };
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0
           && ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}
} // namespace

// Every row of every test gets its own server and install folder from init() and loses them in
// cleanup(). The tests build the window on the stack, so it is gone before cleanup() takes away
// what it works with. A typical case prepares the folder, sets what the server answers, opens the
// window, clicks its button and then checks the status text, the files, the processes and the
// count of quits.
class tst_Update : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void versionTable_data();
    void versionTable();
    void updatesTandry_data();
    void updatesTandry();
    void failedUpdateKeepsTandry_data();
    void failedUpdateKeepsTandry();
    void retryAfterFailedDownload();
    void closedWindowStartsTandryAgain_data();
    void closedWindowStartsTandryAgain();
    void cutDownloadWithoutLengthOrDigestKeepsTandry();
    void newProgramThatExitsAtOnceIsRolledBack();
    void tandryOfAnotherFolderKeepsRunning();
    void slowTandryExitKeepsTheWindowResponsive();
    void failedCheckOffersRetry_data();
    void failedCheckOffersRetry();
    void invalidProgramNameTouchesNothing_data();
    void invalidProgramNameTouchesNothing();
    void noServerSetMakesNoRequest();
    void serverVersionIsShownAsPlainText();
    void dotCycle();
    void dragAndClose();
    void programStartsAndAsksTheServer();

private:
    UpdateOptions options();
    QString documentPath() const;
    QString programPath() const;
    // The window's parts are found by object name, so renaming one in the window makes this return
    // null and the test crash or fail.
    QLabel *status(Update &update) const { return update.findChild<QLabel *>(QStringLiteral("statusLabel")); }
    QToolButton *button(Update &update) const
    {
        return update.findChild<QToolButton *>(QStringLiteral("updateBtn"));
    }
    // Sets up the folder with the old fake installed and, if asked, running.
    qint64 prepare(const QString &server, bool running = true, bool ignoreTerm = false);
    // The document offers the new release with the body's sha256, or with
    // no digest when `withDigest` is false, and the server sends the body.
    void offer(const QByteArray &body, Mode mode, bool withDigest = true);
    // The old program is in place, unchanged, with nothing left beside it,
    // and a Tandry started from it runs (not the one of `endedPid`).
    void verifyOldTandryRunsAgain(qint64 endedPid);

    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<InstallFolder> m_folder;
    QByteArray m_oldProgram;
    QByteArray m_newProgram;
    // The folder the test program was started in, to go back to before an install folder is
    // deleted.
    QString m_startDir;
    // Counts the calls of the quit hook from options(), which stands in for ending the
    // application.
    int m_quits = 0;
};

void tst_Update::initTestCase()
{
    // A proxy set for the system could otherwise take the requests meant for the server on
    // 127.0.0.1.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    m_oldProgram = InstallFolder::readFile(QStringLiteral(FAKE_OLD));
    m_newProgram = InstallFolder::readFile(QStringLiteral(FAKE_NEW));
    QVERIFY(!m_oldProgram.isEmpty());
    QVERIFY(!m_newProgram.isEmpty());
    // Many cases tell the two programs apart by their bytes alone. Were they equal, a replacement
    // and a rollback would look the same.
    QVERIFY(m_oldProgram != m_newProgram);
    m_startDir = QDir::currentPath();
}

void tst_Update::init()
{
    m_server = std::make_unique<LoopbackHttpServer>();
    m_folder = std::make_unique<InstallFolder>();
    QVERIFY(m_folder->isValid());
    // The window is given no folder, so the current one is what leads it to the settings and the
    // program of this case.
    QVERIFY(QDir::setCurrent(m_folder->path()));
    m_quits = 0;
}

void tst_Update::cleanup()
{
    // The process leaves the folder before it is deleted. Resetting the folder also kills the
    // fakes that still run from it.
    QDir::setCurrent(m_startDir);
    m_folder.reset();
    m_server.reset();
}

// Short times keep the cases quick: 300 ms for the new program to prove itself and 300 ms of grace
// for the old one. Cases that need a stage to last longer raise the value in their own copy. The
// quit hook counts instead of quitting, which would end the test run.
UpdateOptions tst_Update::options()
{
    UpdateOptions o;
    o.proofMs = 300;
    o.closeGraceMs = 300;
    o.closeWaitMs = kWaitMs;
    o.transferTimeoutMs = kWaitMs;
    o.quit = [this] { ++m_quits; };
    return o;
}

// Both places of %1 are filled by the one arg(), giving for example
// "/drive/TandryFake4711/TandryFake4711.json". The program itself is served from the same folder
// without the suffix.
QString tst_Update::documentPath() const
{
    const QString name = m_folder->programName();
    return QStringLiteral("/drive/%1/%1.json").arg(name);
}

QString tst_Update::programPath() const
{
    return QStringLiteral("/drive/%1/%1").arg(m_folder->programName());
}

// Returns the pid of the started fake, 0 when none was asked for or it did not start, and -1 when
// the program could not be installed. Callers that want a running Tandry therefore check for a
// value above 0, the others for exactly 0.
qint64 tst_Update::prepare(const QString &server, bool running, bool ignoreTerm)
{
    m_folder->writeSettings(m_folder->programName(), kOld, server);
    if (!m_folder->installProgram(QStringLiteral(FAKE_OLD)))
        return -1;
    return running ? m_folder->startProgram(ignoreTerm) : 0;
}

void tst_Update::offer(const QByteArray &body, Mode mode, bool withDigest)
{
    // The digest is taken from the body that is served, so it fits whatever the body is. A failure
    // in a case using this has to come from the transfer or from the program, not from a wrong
    // digest.
    const QString digest = hexDigest(body, QCryptographicHash::Sha256);
    m_server->serve(documentPath(), withDigest ? versionDocument(kNew, QStringLiteral("sha256"), digest)
                                               : versionDocument(kNew));
    m_server->serve(programPath(), body, mode);
}

// The files are checked first, then the processes. Clearing the cache and starting the old program
// may still be under way when the status text appears, so these two are waited for. A failed check
// in here returns to the calling test, which goes on with the failure recorded.
void tst_Update::verifyOldTandryRunsAgain(qint64 endedPid)
{
    QCOMPARE(InstallFolder::readFile(m_folder->programPath()), m_oldProgram);
    QVERIFY(QFileInfo(m_folder->programPath()).isExecutable());
    QVERIFY(!QFile::exists(m_folder->programPath() + QStringLiteral(".bak")));
    QTRY_VERIFY_WITH_TIMEOUT(
        QDir(m_folder->filePath(QStringLiteral("cache"))).entryList(QDir::Files | QDir::Hidden).isEmpty(),
        kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_folder->running(kOld).isEmpty(), kWaitMs);
    // The version is the same before and after, so only a different pid shows that the program was
    // started anew and not simply left running.
    QVERIFY(!m_folder->running(kOld).contains(endedPid));
    QVERIFY(!InstallFolder::isRunning(endedPid));
    QVERIFY(m_folder->running(kNew).isEmpty());
}

void tst_Update::versionTable_data()
{
    QTest::addColumn<QString>("latest");
    QTest::addColumn<bool>("newer");

    QTest::newRow("same") << kOld << false;
    QTest::newRow("last part larger") << "1.1.1.22" << true;
    QTest::newRow("shorter but larger") << "1.1.2" << true;
    QTest::newRow("9 is less than 21") << "1.1.1.9" << false;
    QTest::newRow("trailing zero part") << "1.1.1.21.0" << false;
    QTest::newRow("extra part") << "1.1.1.21.1" << true;
    QTest::newRow("letter prefix counts 0") << "V1.2" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_Update::versionTable()
{
    QFETCH(QString, latest);
    QFETCH(bool, newer);

    // The comparison is checked on its own first, then through the window, so a failure shows
    // which of the two is wrong.
    QCOMPARE(Update::isNewVersion(latest, kOld), newer);
    QVERIFY(prepare(m_server->baseUrl().toString(), false) == 0);
    m_server->serve(documentPath(), versionDocument(latest));
    Update update(options());
    WAIT_FOR_STATUS(update, newer ? availableText(latest) : kUpToDate);
    // The window is not shown here, so isVisible() would be false in all rows. isVisibleTo() tells
    // whether the button would appear with its window.
    QCOMPARE(button(update)->isVisibleTo(&update), newer);
    // One request and no more: the program is not fetched before the user asks for it.
    QCOMPARE(m_server->requests(), QStringList{documentPath()});
    // Read and gone, and "cache" made where Tandry had not made it.
    QVERIFY(QFileInfo(m_folder->filePath(QStringLiteral("cache"))).isDir());
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("cache/%1.json").arg(m_folder->programName()))));
}

void tst_Update::updatesTandry_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("digestKey");
    QTest::addColumn<bool>("ignoreTerm");

    // A download can be confirmed by its length or by a digest, and these rows cover both together
    // and either one alone. The last row has a Tandry that has to be killed, which must not keep
    // the update from succeeding.
    QTest::newRow("good, sha256") << int(Mode::Good) << "sha256" << false;
    QTest::newRow("good, no digest") << int(Mode::Good) << "" << false;
    QTest::newRow("no length, sha256") << int(Mode::NoLength) << "sha256" << false;
    QTest::newRow("slow chunks, md5") << int(Mode::SlowChunks) << "md5" << false;
    QTest::newRow("slow chunks, no length, sha256") << int(Mode::SlowChunksNoLength) << "sha256" << false;
    QTest::newRow("Tandry ignores SIGTERM") << int(Mode::Good) << "sha256" << true;
}

void tst_Update::updatesTandry()
{
    QFETCH(int, mode);
    QFETCH(QString, digestKey);
    QFETCH(bool, ignoreTerm);

    const qint64 oldPid = prepare(m_server->baseUrl().toString(), true, ignoreTerm);
    QVERIFY(oldPid > 0);
    // The md5 is sent in capitals and the sha256 in small letters, so the window has to accept
    // both spellings.
    const QString digest = digestKey == QLatin1String("md5")
                               ? hexDigest(m_newProgram, QCryptographicHash::Md5).toUpper()
                               : hexDigest(m_newProgram, QCryptographicHash::Sha256);
    m_server->serve(documentPath(), versionDocument(kNew, digestKey, digest));
    m_server->serve(programPath(), m_newProgram, Mode(mode));

    Update update(options());
    update.show();
    WAIT_FOR_STATUS(update, availableText(kNew));
    auto *bar = update.findChild<QProgressBar *>(QStringLiteral("updateProgressBar"));
    // Connected before the click, so that no change of the bar is missed.
    QSignalSpy progress(bar, &QProgressBar::valueChanged);
    const bool slow = Mode(mode) == Mode::SlowChunks || Mode(mode) == Mode::SlowChunksNoLength;
    // The server waits after three of its eight parts and after seven,
    // until the line under the bar has told something new. Qt reports
    // progress at most every 100 ms: three parts 40 ms apart before each
    // hold, counted from the request or the release, let one report through.
    if (slow)
        m_server->holdAfterChunks({3, 7});
    auto *received = update.findChild<QLabel *>(QStringLiteral("receivedLabel"));
    QStringList receivedTexts;
    QTest::mouseClick(button(update), Qt::LeftButton);
    // One round for each of the two holds: wait for a text not seen before, keep it, let the
    // server go on. Without the release the transfer would stay at the hold. For the modes that
    // are not slow the condition is false from the start and the loop is skipped.
    for (int hold = 0; slow && hold < 2; ++hold) {
        QTRY_VERIFY_WITH_TIMEOUT(received->isVisible() && !received->text().isEmpty()
                                     && !receivedTexts.contains(received->text()),
                                 kWaitMs);
        receivedTexts << received->text();
        // At most seven of the eight parts have been sent at a hold, so a full bar would be
        // claiming too much. With no length the bar has no such meaning and is not checked.
        if (Mode(mode) == Mode::SlowChunks)
            QVERIFY2(bar->value() < 100, qPrintable(receivedTexts.last()));
        m_server->release();
    }
    WAIT_FOR_STATUS(update, kSuccess);

    // The old one was ended (politely, unless it would not listen).
    QVERIFY(!InstallFolder::isRunning(oldPid));
    // The fake notes "term" when it handles the signal. One that ignores SIGTERM has to be killed
    // and leaves no such mark, so the two values are opposites.
    QCOMPARE(m_folder->hasMarker(QStringLiteral("term"), kOld, oldPid), !ignoreTerm);
    // The new file is in place, byte for byte, executable, nothing left over.
    QCOMPARE(InstallFolder::readFile(m_folder->programPath()), m_newProgram);
    // A downloaded file has no right to execute by itself; the update has to give it that before
    // the start.
    QVERIFY(QFileInfo(m_folder->programPath()).isExecutable());
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    QCOMPARE(QDir(m_folder->filePath(QStringLiteral("cache"))).entryList(QDir::Files | QDir::Hidden),
             QStringList());
    // The document, then the program; Qt may send a GET again on its own when
    // a connection with no length in its answer closes under load.
    const QStringList requests = m_server->requests();
    QVERIFY2(requests.size() >= 2 && requests.first() == documentPath()
                 && requests.mid(1) == QStringList(requests.mid(1)).filter(programPath()),
             qPrintable(requests.join(QLatin1Char(' '))));

    // Update quits once the new program has run for a while, keeping it
    // and dropping the backup; the new program runs on.
    QTRY_COMPARE_WITH_TIMEOUT(m_quits, 1, kWaitMs);
    // The success text already appears when the new program is started, but the backup is kept
    // until that program has lasted. This is why the check comes after the quit and not after the
    // text.
    QVERIFY(!QFile::exists(m_folder->programPath() + QStringLiteral(".bak")));
    const qint64 newPid = m_folder->waitForStart(kNew);
    QVERIFY(newPid > 0);
    QVERIFY(InstallFolder::isRunning(newPid));
    QCOMPARE(m_folder->running(kOld), QList<qint64>());

    if (Mode(mode) == Mode::SlowChunksNoLength) {
        // With no length the bar cannot tell how far; the line counts the
        // bytes as they come.
        for (const QString &text : receivedTexts)
            QVERIFY2(text.startsWith(QStringLiteral("已接收 ")), qPrintable(text));
    } else if (Mode(mode) == Mode::SlowChunks) {
        QVERIFY(!progress.isEmpty());
        // The last value must be the full bar, however few steps Qt reported on the way.
        QCOMPARE(progress.last().at(0).toInt(), 100);
        for (const QString &text : receivedTexts)
            QVERIFY2(text.contains(QStringLiteral(" / ")), qPrintable(text));
    }
}

void tst_Update::failedUpdateKeepsTandry_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("digest"); // sha256 in the document; empty: none
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("running");

    const QByteArray newProgram = InstallFolder::readFile(QStringLiteral(FAKE_NEW));
    const QString good = hexDigest(newProgram, QCryptographicHash::Sha256);
    const QByteArray page("<html><body>Not a program</body></html>");
    // The first four bytes are those of an ELF file, but the rest cannot be loaded, so this passes
    // for a program until it is started. The literal is split because E is a hex digit: written in
    // one piece, "\x7fE" would be read as a single escape.
    const QByteArray broken = QByteArray("\x7f"
                                         "ELF")
                              + QByteArray(4096, '\x01');

    QTest::newRow("404") << int(Mode::NotFound) << newProgram << good << kDownloadFailed << true;
    // No digest is given here, so the announced length alone must show that bytes are missing.
    QTest::newRow("truncated body") << int(Mode::Truncated) << newProgram << QString() << kDownloadFailed
                                    << true;
    QTest::newRow("no length, no digest") << int(Mode::NoLength) << newProgram << QString() << kUnverifiable
                                          << true;
    // The test sets the limit one byte below the size of the body. The row after it sends no
    // length, so the excess can show only while the bytes arrive.
    QTest::newRow("too large") << int(Mode::Good) << newProgram << good << kTooLarge << true;
    QTest::newRow("too large, no length") << int(Mode::NoLength) << newProgram << good << kTooLarge << true;
    QTest::newRow("wrong hash") << int(Mode::Good) << newProgram
                                << hexDigest(page, QCryptographicHash::Sha256) << kVerifyFailed << true;
    // The digest is right for this page, so it is the content that must be refused. In the row
    // before it is the other way round: a real program with the digest of something else.
    QTest::newRow("not a program") << int(Mode::Good) << page << hexDigest(page, QCryptographicHash::Sha256)
                                   << kVerifyFailed << true;
    QTest::newRow("empty body") << int(Mode::Good) << QByteArray() << QString() << kDownloadFailed << true;
    QTest::newRow("stalled") << int(Mode::Stall) << newProgram << good << kDownloadFailed << true;
    QTest::newRow("server hangs up") << int(Mode::HangUp) << newProgram << good << kDownloadFailed << true;
    QTest::newRow("cache on another device")
        << int(Mode::Good) << newProgram << good << kReplaceFailed << true;
    // The digest fits as well, so this body gets past the checks of the download and fails at the
    // start, after the old file has been replaced. The old program therefore has to be put back,
    // not just left alone.
    QTest::newRow("new program does not start")
        << int(Mode::Good) << broken << hexDigest(broken, QCryptographicHash::Sha256) << kStartFailed << true;
    QTest::newRow("404, Tandry not running")
        << int(Mode::NotFound) << newProgram << good << kDownloadFailed << false;
}

void tst_Update::failedUpdateKeepsTandry()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, body);
    QFETCH(QString, digest);
    QFETCH(QString, text);
    QFETCH(bool, running);

    const qint64 oldPid = prepare(m_server->baseUrl().toString(), running);
    // Covers both kinds of row: -1 is a failed installation, and a pid above 0 must be there
    // exactly when the row asks for a running Tandry.
    QVERIFY(oldPid >= 0 && (oldPid > 0) == running);
    std::unique_ptr<QTemporaryDir> elsewhere;
    if (QTest::currentDataTag() == QLatin1String("cache on another device")) {
        // "cache" becomes a link into a file system held in memory. Moving the finished download
        // from there to the program's place would cross devices, which a rename cannot do, so the
        // replacement fails while the old program is still intact.
        elsewhere = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tst_update-XXXXXX"));
        if (!elsewhere->isValid() || onSameDevice(elsewhere->path(), m_folder->path()))
            QSKIP("needs /dev/shm on another file system than the temporary folder");
        QVERIFY(QFile::link(elsewhere->path(), m_folder->filePath(QStringLiteral("cache"))));
    }
    m_server->serve(documentPath(), versionDocument(kNew, digest.isEmpty() ? QString() : "sha256", digest));
    m_server->serve(programPath(), body, Mode(mode));

    UpdateOptions o = options();
    // Without this the stalled transfer would take as long to give up as the test waits for the
    // status text.
    if (Mode(mode) == Mode::Stall)
        o.transferTimeoutMs = 300;
    // A body of 5000 bytes gets a limit of 4999, so it is too large by the smallest possible
    // amount.
    if (text == kTooLarge)
        o.maxProgramBytes = body.size() - 1;
    Update update(o);
    update.show();
    WAIT_FOR_STATUS(update, availableText(kNew));
    QTest::mouseClick(button(update), Qt::LeftButton);
    WAIT_FOR_STATUS(update, text);

    // The retry is offered; nothing claims success or quits.
    QVERIFY(button(update)->isVisible());
    QCOMPARE(button(update)->text(), kRetry);
    QCOMPARE(m_quits, 0);

    if (running) {
        // The Tandry that Update ended runs again, from the program it had.
        QVERIFY(m_folder->hasMarker(QStringLiteral("term"), kOld, oldPid));
        verifyOldTandryRunsAgain(oldPid);
    } else {
        // Update ended none, so it starts none.
        QCOMPARE(InstallFolder::readFile(m_folder->programPath()), m_oldProgram);
        // A leftover backup would mean that the replacement had been begun, although the download
        // failed.
        QVERIFY(!QFile::exists(m_folder->programPath() + QStringLiteral(".bak")));
        // A program Update started would be running by now (a start returns
        // once the program is executing), or would have left its marker.
        const QString program = QFileInfo(m_folder->programPath()).canonicalFilePath();
        // Links in /proc hold resolved paths, which is why the program's path was resolved above.
        // Directories that are not processes, and processes whose link may not be read, give an
        // empty target and do not match.
        const QDir proc(QStringLiteral("/proc"));
        for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY2(QFileInfo(proc.filePath(pid + QStringLiteral("/exe"))).symLinkTarget() != program,
                     qPrintable(pid));
        // The scan sees what runs now. The empty log adds that nothing noted a start in this
        // folder and ended again before the scan.
        QVERIFY(m_folder->markers().isEmpty());
    }
}

void tst_Update::retryAfterFailedDownload()
{
    QVERIFY(prepare(m_server->baseUrl().toString()) > 0);
    m_server->serve(documentPath(), versionDocument(kNew, QStringLiteral("sha256"),
                                                    hexDigest(m_newProgram, QCryptographicHash::Sha256)));
    m_server->serve(programPath(), m_newProgram, Mode::NotFound);
    Update update(options());
    update.show();
    WAIT_FOR_STATUS(update, availableText(kNew));
    QTest::mouseClick(button(update), Qt::LeftButton);
    WAIT_FOR_STATUS(update, kDownloadFailed);
    // The failed attempt ended Tandry and starts it again. Waiting for that gives the second
    // attempt a running program to end, as it would find in practice.
    QTRY_VERIFY_WITH_TIMEOUT(!m_folder->running(kOld).isEmpty(), kWaitMs);

    // The same path now gets a new answer, so the retry succeeds where the first try got a 404.
    m_server->serve(programPath(), m_newProgram);
    QTest::mouseClick(button(update), Qt::LeftButton);
    WAIT_FOR_STATUS(update, kSuccess);
    QCOMPARE(InstallFolder::readFile(m_folder->programPath()), m_newProgram);
    QVERIFY(m_folder->waitForStart(kNew) > 0);
    // The Tandry started after the failure has to be ended as well, not just the one from the
    // beginning.
    QTRY_VERIFY_WITH_TIMEOUT(m_folder->running(kOld).isEmpty(), kWaitMs);
}

void tst_Update::closedWindowStartsTandryAgain_data()
{
    QTest::addColumn<QString>("when"); // "ending", "download" or "new program"
    QTest::addColumn<bool>("byButton"); // else by the window manager

    // Each stage is closed in both ways, because a click on the button and a close from outside
    // can reach the window by different paths but must end alike.
    QTest::newRow("close button, Tandry ending") << "ending" << true;
    QTest::newRow("window manager, Tandry ending") << "ending" << false;
    QTest::newRow("close button, download") << "download" << true;
    QTest::newRow("window manager, download") << "download" << false;
    QTest::newRow("close button, new program starting") << "new program" << true;
    QTest::newRow("window manager, new program starting") << "new program" << false;
}

void tst_Update::closedWindowStartsTandryAgain()
{
    QFETCH(QString, when);
    QFETCH(bool, byButton);

    // Tandry takes its time to end (it ignores SIGTERM) while the window is
    // closed, or the download is under way (half the program, then
    // nothing), or the new program has started and not yet proved itself.
    const bool ending = when == QLatin1String("ending");
    const bool download = when == QLatin1String("download");
    // Ignoring SIGTERM is what makes the "ending" stage last: the fake then lives through the
    // whole grace time. In the other stages it ends at once and the update moves on.
    const qint64 oldPid = prepare(m_server->baseUrl().toString(), true, ending);
    QVERIFY(oldPid > 0);
    offer(m_newProgram, download ? Mode::Stall : Mode::Good);
    UpdateOptions o = options();
    // The stalled download must be stopped by closing the window, so its own timeout is put far
    // beyond the test. The two times of 1500 ms leave room to close the window while Tandry is
    // ending or the new program is still on trial.
    o.transferTimeoutMs = 60000;
    o.closeGraceMs = 1500;
    o.proofMs = 1500;
    Update update(o);
    update.show();
    WAIT_FOR_STATUS(update, availableText(kNew));
    QTest::mouseClick(button(update), Qt::LeftButton);
    if (download) {
        // The request has been made and the old Tandry is gone, so the window is now in the middle
        // of the download with nothing running. For "ending" there is no wait at all, as the stage
        // begins with the click.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->requests().contains(programPath()), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!InstallFolder::isRunning(oldPid), kWaitMs);
    } else if (!ending) {
        WAIT_FOR_STATUS(update, kSuccess);
    }
    QCOMPARE(m_quits, 0);

    if (byButton)
        QTest::mouseClick(update.findChild<QToolButton *>(QStringLiteral("closeBtn")), Qt::LeftButton);
    else
        update.close();
    // The window disappears at once, but the quit comes later, after the work in progress has been
    // brought to a proper end. Quitting straight away could leave the user without a running
    // Tandry.
    QVERIFY(!update.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_quits, 1, kWaitMs);
    QVERIFY(!InstallFolder::isRunning(oldPid));
    if (!download && !ending) {
        // The new program proved itself and stays; its backup goes.
        QCOMPARE(InstallFolder::readFile(m_folder->programPath()), m_newProgram);
        QVERIFY(!QFile::exists(m_folder->programPath() + QStringLiteral(".bak")));
        QVERIFY(m_folder->waitForStart(kNew) > 0);
        QVERIFY(m_folder->running(kOld).isEmpty());
        return;
    }
    // In the other two stages the new program was not put in place, so the old one must be running
    // again under a new pid.
    verifyOldTandryRunsAgain(oldPid);
}

void tst_Update::cutDownloadWithoutLengthOrDigestKeepsTandry()
{
    // A release of several MB, sent with no length, cut after 1 MB, and a
    // document with no digest: nothing tells the cut from the end.
    const QByteArray big = InstallFolder::readFile(QStringLiteral(FAKE_BIG));
    // Makes sure that the cut at 1 MB falls well inside the program and not at its end.
    QVERIFY(big.size() > 2 * 1024 * 1024);
    const qint64 oldPid = prepare(m_server->baseUrl().toString());
    QVERIFY(oldPid > 0);
    m_server->setCutAfterBytes(1024 * 1024);
    // With neither length nor digest, the closed connection looks like a normal end of the body.
    // The megabyte received begins like a real program, so it has to be refused for want of proof
    // and not for its content.
    offer(big, Mode::CutNoLength, false);
    Update update(options());
    update.show();
    WAIT_FOR_STATUS(update, availableText(kNew));
    QTest::mouseClick(button(update), Qt::LeftButton);
    WAIT_FOR_STATUS(update, kUnverifiable);
    QVERIFY(button(update)->isVisible());
    QCOMPARE(button(update)->text(), kRetry);
    verifyOldTandryRunsAgain(oldPid);
    QCOMPARE(m_quits, 0);
}

void tst_Update::newProgramThatExitsAtOnceIsRolledBack()
{
    const qint64 oldPid = prepare(m_server->baseUrl().toString());
    QVERIFY(oldPid > 0);
    // The digest fits and the file is a real program, so the update gets as far as starting it.
    // Only its early exit shows that it does not work.
    offer(InstallFolder::readFile(QStringLiteral(FAKE_EXITS)), Mode::Good);
    UpdateOptions o = options();
    o.proofMs = UpdateOptions().proofMs; // what "at once" means to the program
    Update update(o);
    update.show();
    WAIT_FOR_STATUS(update, availableText(kNew));
    QTest::mouseClick(button(update), Qt::LeftButton);
    WAIT_FOR_STATUS(update, kRolledBack);
    QCOMPARE(button(update)->text(), kRetry);
    QVERIFY(button(update)->isVisible());
    // It started (and noted it), then ended at once.
    QCOMPARE(m_folder->markers().value(2).event, QStringLiteral("start"));
    // The log holds the events in order: the old program's start (0), its "term" (1), then the new
    // program's start (2). The old one's second start follows them. value() gives an empty marker
    // if the list is shorter, so the test fails instead of crashing.
    QCOMPARE(m_folder->markers().value(2).version, kNew);
    verifyOldTandryRunsAgain(oldPid);
    QCOMPARE(m_quits, 0);
}

void tst_Update::tandryOfAnotherFolderKeepsRunning()
{
    // The same program, under the same name, installed in another folder.
    InstallFolder other;
    // Both folders use the same program name, as it depends on the test's pid alone. Ending
    // programs by name would hit this one too.
    QVERIFY(other.installProgram(QStringLiteral(FAKE_OLD)));
    const qint64 otherPid = other.startProgram();
    QVERIFY(otherPid > 0);
    const qint64 oldPid = prepare(m_server->baseUrl().toString());
    QVERIFY(oldPid > 0);
    offer(m_newProgram, Mode::Good);
    Update update(options());
    update.show();
    WAIT_FOR_STATUS(update, availableText(kNew));
    QTest::mouseClick(button(update), Qt::LeftButton);
    WAIT_FOR_STATUS(update, kSuccess);
    QTRY_COMPARE_WITH_TIMEOUT(m_quits, 1, kWaitMs);
    QVERIFY(m_folder->waitForStart(kNew) > 0);
    QVERIFY(!InstallFolder::isRunning(oldPid));
    QVERIFY(InstallFolder::isRunning(otherPid));
    // Still running is not quite enough: the missing mark shows that this one got no SIGTERM that
    // it handled.
    QVERIFY(!other.hasMarker(QStringLiteral("term"), kOld, otherPid));
    QCOMPARE(InstallFolder::readFile(other.programPath()), m_oldProgram);
}

void tst_Update::slowTandryExitKeepsTheWindowResponsive()
{
    // Tandry does not listen to SIGTERM: Update waits out the grace time
    // before it forces the end.
    const qint64 oldPid = prepare(m_server->baseUrl().toString(), true, true);
    QVERIFY(oldPid > 0);
    offer(m_newProgram, Mode::Good);
    UpdateOptions o = options();
    // The wait for the old program is made long enough to be measured with the ticker below.
    o.closeGraceMs = 1500;
    Update update(o);
    update.show();
    WAIT_FOR_STATUS(update, availableText(kNew));

    // A timer of the window's thread counts the ticks it gets while Tandry
    // still runs after the click.
    int ticksWhileWaiting = 0;
    bool clicked = false;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (clicked && InstallFolder::isRunning(oldPid))
            ++ticksWhileWaiting;
    });
    ticker.start(20);
    // Set before the click, because the handling of the click may already run events, and those
    // ticks should count.
    clicked = true;
    QTest::mouseClick(button(update), Qt::LeftButton);
    WAIT_FOR_STATUS(update, kSuccess);
    QVERIFY(!InstallFolder::isRunning(oldPid));
    // The grace time of 1500 ms has room for about 75 ticks of 20 ms. Five are asked for, so a
    // busy machine passes, while a window that blocks its thread during the wait would get next to
    // none.
    QVERIFY2(ticksWhileWaiting >= 5, qPrintable(QString::number(ticksWhileWaiting)));
    QTRY_COMPARE_WITH_TIMEOUT(m_quits, 1, kWaitMs);
    QVERIFY(m_folder->waitForStart(kNew) > 0);
}

void tst_Update::failedCheckOffersRetry_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("document");

    QTest::newRow("404") << int(Mode::NotFound) << versionDocument(kNew);
    QTest::newRow("server hangs up") << int(Mode::HangUp) << versionDocument(kNew);
    // The word looked for occurs in the text, so a mere search for it would be fooled. The next
    // row is valid JSON but holds an array where an object is needed.
    QTest::newRow("not JSON") << int(Mode::Good) << QByteArray("<html>lastVersion</html>");
    QTest::newRow("JSON array") << int(Mode::Good) << QByteArray("[\"1.1.1.22\"]");
    // Valid, but no version document is that large.
    QTest::newRow("1 MB document") << int(Mode::Good) << versionDocument(kNew) + QByteArray(1024 * 1024, ' ');
    // The spaces after the document are allowed in JSON, so it is refused for its size alone. With
    // no length sent, the size can be seen only as the bytes come in.
    QTest::newRow("1 MB document, no length")
        << int(Mode::NoLength) << versionDocument(kNew) + QByteArray(1024 * 1024, ' ');
}

void tst_Update::failedCheckOffersRetry()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, document);

    QVERIFY(prepare(m_server->baseUrl().toString(), false) == 0);
    m_server->serve(documentPath(), document, Mode(mode));
    Update update(options());
    update.show();
    WAIT_FOR_STATUS(update, kCheckFailed);
    QCOMPARE(button(update)->text(), kRetry);
    QCOMPARE(update.findChild<QLabel *>(QStringLiteral("dotLabel"))->text(),
             QString()); // not "still working"
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("cache/%1.json").arg(m_folder->programName()))));

    // The server now answers properly. The same button that offered the retry repeats the check
    // and, once a newer version is found, changes back to offering the update.
    m_server->serve(documentPath(), versionDocument(kNew));
    QTest::mouseClick(button(update), Qt::LeftButton);
    WAIT_FOR_STATUS(update, availableText(kNew));
    QCOMPARE(button(update)->text(), QStringLiteral("立即更新"));
}

void tst_Update::invalidProgramNameTouchesNothing_data()
{
    QTest::addColumn<QString>("name");
    // The name becomes part of file paths and of the address asked for. The first two rows would
    // lead out of the folder or into one below it, and an empty name would stand for the folder
    // itself.
    QTest::newRow("parent folder") << "../Tandry";
    QTest::newRow("path") << "bin/Tandry";
    QTest::newRow("empty") << "";
    QTest::newRow("hidden") << ".Tandry";
    QTest::newRow("wildcard") << "Tan*";
}

void tst_Update::invalidProgramNameTouchesNothing()
{
    QFETCH(QString, name);

    const qint64 pid = prepare(m_server->baseUrl().toString());
    QVERIFY(pid > 0);
    // The folder is first set up with a good name so that a Tandry is installed and running, then
    // the settings are overwritten with the bad one. This way there is something that could be
    // harmed.
    m_folder->writeSettings(name, kOld, m_server->baseUrl().toString());
    // Taken before the window is made. A "cache" folder, which the window creates in a normal
    // check, would show up as a difference afterwards.
    const QStringList before = QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    Update update(options());
    WAIT_FOR_STATUS(update, QStringLiteral("程序名称无效，无法更新。"));
    QVERIFY(!button(update)->isVisibleTo(&update));
    // No download was begun, so none can reach the server later.
    QVERIFY(update.findChildren<Downloader *>().isEmpty());
    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(InstallFolder::isRunning(pid));
}

void tst_Update::noServerSetMakesNoRequest()
{
    // The settings do hold the server entry, but it is empty.
    QVERIFY(prepare(QString(), false) == 0);
    Update update(options());
    WAIT_FOR_STATUS(update, QStringLiteral("未设置更新服务器，无法检查更新。"));
    QVERIFY(!button(update)->isVisibleTo(&update));
    QVERIFY(update.findChildren<Downloader *>().isEmpty());
    QVERIFY(m_server->requests().isEmpty());
}

void tst_Update::serverVersionIsShownAsPlainText()
{
    // The leading 9 is above 1, so this counts as a newer version and its text reaches the label.
    const QString latest = QStringLiteral("9.<img src=x>");
    QVERIFY(prepare(m_server->baseUrl().toString(), false) == 0);
    m_server->serve(documentPath(), versionDocument(latest));
    Update update(options());
    WAIT_FOR_STATUS(update, availableText(latest));
    // text() returns the same string whether or not the label would render it as markup, so the
    // format has to be checked by itself.
    QCOMPARE(status(update)->textFormat(), Qt::PlainText);
}

void tst_Update::dotCycle()
{
    QVERIFY(prepare(m_server->baseUrl().toString(), false) == 0);
    // The answer does not complete, so the check stays open and its end cannot clear the dots in
    // between.
    m_server->serve(documentPath(), versionDocument(kOld), Mode::Stall);
    UpdateOptions o = options();
    o.dotIntervalMs = 60000; // ticks by hand below
    Update update(o);
    auto *dots = update.findChild<QLabel *>(QStringLiteral("dotLabel"));
    QCOMPARE(dots->text(), QString());
    QStringList seen;
    for (int tick = 0; tick < 6; ++tick) {
        update.advanceDots();
        seen << dots->text();
    }
    // The cycle has four steps: none, one, two and three dots, then none again. The first tick
    // shows none, so the six ticks reach the wrap at the fifth.
    QCOMPARE(seen, (QStringList{"", ".", "..", "...", "", "."}));
}

void tst_Update::dragAndClose()
{
    QVERIFY(prepare(QString(), false) == 0);
    Update update(options());
    update.show();
    QVERIFY(QTest::qWaitForWindowExposed(&update, kWaitMs));
    update.move(100, 100);
    // A point inside the window but away from its corner, so a drag that put the corner under the
    // pointer would end in the wrong place.
    const QPoint start = update.frameGeometry().topLeft() + QPoint(50, 60);
    // The events are sent straight to the window, so the real pointer plays no part. Local
    // positions are worked out from the global ones just before sending, while the window is still
    // where it was.
    auto drag = [&update](Qt::MouseButton button, QPoint from, QPoint to) {
        QMouseEvent press(QEvent::MouseButtonPress, update.mapFromGlobal(from), from, button, button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&update, &press);
        QMouseEvent move(QEvent::MouseMove, update.mapFromGlobal(to), to, Qt::NoButton, button,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&update, &move);
    };
    // Dragging with the right button must leave the window in place. With the left one it moves by
    // the same distance as the pointer: 100 + 40 and 100 + 30 give (140, 130).
    drag(Qt::RightButton, start, start + QPoint(40, 30));
    QCOMPARE(update.pos(), QPoint(100, 100));
    drag(Qt::LeftButton, start, start + QPoint(40, 30));
    QCOMPARE(update.pos(), QPoint(140, 130));

    QTest::mouseClick(update.findChild<QToolButton *>(QStringLiteral("closeBtn")), Qt::LeftButton);
    // No update is in progress, so the quit happens during the click itself and needs no waiting.
    QCOMPARE(m_quits, 1);
}

void tst_Update::programStartsAndAsksTheServer()
{
    // The program itself, as Tandry starts it: from its folder, no arguments.
    QVERIFY(prepare(m_server->baseUrl().toString(), false) == 0);
    m_server->serve(documentPath(), versionDocument(kOld));
    QProcess program;
    program.setProgram(QStringLiteral(UPDATE_PROGRAM));
    program.setWorkingDirectory(m_folder->path());
    program.start();
    QVERIFY(program.waitForStarted());
    // The program runs as its own process, so the request seen by the server is the first sign
    // that it found the folder's settings. The wait also runs the event loop, in which the server
    // answers.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests(), QStringList{documentPath()}, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        !QFile::exists(m_folder->filePath(QStringLiteral("cache/%1.json").arg(m_folder->programName()))),
        kWaitMs);
    // With the version up to date the program stays open to show that, and does not quit by
    // itself.
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    // The process is waited for, so that it is gone before its folder is deleted.
    QVERIFY(program.waitForFinished());
}

TANDRY_TEST_MAIN(tst_Update)
#include "tst_update.moc"
