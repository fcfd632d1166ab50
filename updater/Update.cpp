/*
 * Drives an update as a chain of callbacks, with no step waiting for the next. The constructor
 * builds the widgets, connects the helpers and starts the check; parseVersionJson then decides
 * whether the update button appears. A click ends the running program, and onTandryStopped,
 * downloadProgram and installUpdate follow in turn, until the start watch leads to a commit or a
 * rollback. m_phase tells requestClose what is still under way, m_tandryEnded records that a
 * program ended here still has to be started again, and m_retry tells the shared button what a
 * click means. Failures after the click meet in failInstall, and the quit action is reached
 * through quitOnce.
 */
#include "Update.h"

#include "Downloader.h"
#include "PlainFileName.h"
#include "ProcessControl.h"
#include "ProgramFile.h"
#include "ProgramReplacement.h"
#include "StartWatch.h"
#include "SystemConfig.h"
#include "UpdateServer.h"
#include "VersionCompare.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The category starts at info level, so the qCDebug lines below stay silent until a logging rule
// turns them on.
Q_LOGGING_CATEGORY(lcUpdate, "tandry.updater", QtInfoMsg)

const QString kProgramNameKey = QStringLiteral("Kestrov/softwareName");
const QString kVersionKey = QStringLiteral("Kestrov/softwareVersion");
const QString kLatestVersionKey = QStringLiteral("lastVersion");

// A version document is a few lines of JSON.
constexpr qint64 kMaxDocumentBytes = 64 * 1024;
// Room for status texts that wrap, inside the 480-pixel frame.
constexpr int kStatusWidth = 440;

// Digests a version document may give for the program file, strongest first.
const QList<QPair<QString, QCryptographicHash::Algorithm>> kDigestKeys{
    {QStringLiteral("sha256"), QCryptographicHash::Sha256}, {QStringLiteral("md5"), QCryptographicHash::Md5}};

// base + "drive/" + N + "/" + file.
QUrl serverUrl(const QString &base, const QString &programName, const QString &fileName)
{
    return UpdateServer::fileUrl(base, {QStringLiteral("drive"), programName, fileName});
}

QString dataSize(qint64 bytes)
{
    // The traditional format counts in steps of 1024, so 1536 bytes read as 1.5 of the next unit.
    // The C locale keeps the decimal point the same whatever the user's locale is.
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// This is mode 0755. The execute bits matter most: without them the file could be put in place but
// not started.
constexpr QFileDevice::Permissions kProgramPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
    | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::ExeOther;
} // namespace

Update::Update(const UpdateOptions &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_processControl(new ProcessControl(this))
    , m_startWatch(new StartWatch(this))
{
    // The order matters: initFrameWgt creates m_frameWgt and m_contentLayout, which the next two
    // calls use. The two stretches keep the content vertically centred in the room left under the
    // title row.
    initFrameWgt();
    initTitleWgt();
    m_contentLayout->addStretch();
    initContentWgt();
    m_contentLayout->addStretch();

    m_dotTimer.setInterval(m_options.dotIntervalMs);
    connect(&m_dotTimer, &QTimer::timeout, this, &Update::advanceDots);
    m_dotTimer.start();

    // These connections last as long as the window, whereas each downloader gets its own when it
    // is created. They stand before checkUpdate so that no result can arrive without a receiver.
    connect(m_processControl, &ProcessControl::ended, this, &Update::onTandryStopped);
    connect(m_startWatch, &StartWatch::proven, this, &Update::onNewProgramProven);
    connect(m_startWatch, &StartWatch::gone, this, [this] {
        qCWarning(lcUpdate) << "the new program ended at once";
        rollBack(tr("新版本无法运行，已恢复原版本。"));
    });

    checkUpdate();
}

Update::~Update() = default;

void Update::initFrameWgt()
{
    // The 10-pixel margins leave a 480 by 280 frame inside the 500 by 300 window. The translucent
    // rim gives the shadow, with its blur radius of 10, somewhere to be drawn.
    setFixedSize(500, 300);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(10, 10, 10, 10);
    m_frameWgt = new QWidget(this);
    m_frameWgt->setObjectName(QStringLiteral("mainWindow"));
    // A plain QWidget used as a child needs this attribute to paint a background given by the
    // style sheet.
    m_frameWgt->setAttribute(Qt::WA_StyledBackground);
    auto *shadow = new QGraphicsDropShadowEffect(m_frameWgt);
    shadow->setColor(Qt::darkGray);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 0);
    m_frameWgt->setGraphicsEffect(shadow);
    windowLayout->addWidget(m_frameWgt);
    m_contentLayout = new QVBoxLayout(m_frameWgt);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
}

void Update::initTitleWgt()
{
    auto *row = new QWidget(m_frameWgt);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->addStretch();
    m_closeBtn = new QToolButton(row);
    m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
    m_closeBtn->setFixedSize(30, 30);
    m_closeBtn->setIcon(QIcon(QStringLiteral(":/Update/res/close.png")));
    m_closeBtn->setIconSize(QSize(20, 20));
    m_closeBtn->setStyleSheet(
        QStringLiteral("QToolButton{border:none;border-radius:4px;}"
                       "QToolButton:hover{background:rgb(238, 238, 242);border-radius:4px;}"));
    connect(m_closeBtn, &QToolButton::clicked, this, &Update::closeBtnClicked);
    rowLayout->addWidget(m_closeBtn);
    m_contentLayout->addWidget(row);
}

void Update::initContentWgt()
{
    auto *body = new QVBoxLayout;
    body->setSpacing(20);

    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(0);
    m_statusLabel = new QLabel(m_frameWgt);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    // It carries the server's version text, which is never markup.
    m_statusLabel->setTextFormat(Qt::PlainText);
    // Longer texts, and English ones, wrap instead of running out.
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_dotLabel = new QLabel(m_frameWgt);
    m_dotLabel->setObjectName(QStringLiteral("dotLabel"));
    // The fixed width keeps the status text from shifting sideways as dots are added and removed.
    m_dotLabel->setFixedWidth(15);
    statusRow->addStretch();
    statusRow->addWidget(m_statusLabel);
    statusRow->addWidget(m_dotLabel, 0, Qt::AlignBottom);
    statusRow->addStretch();
    body->addLayout(statusRow);

    auto *progress = new QVBoxLayout;
    progress->setSpacing(6);
    m_progressBar = new QProgressBar(m_frameWgt);
    m_progressBar->setObjectName(QStringLiteral("updateProgressBar"));
    m_progressBar->setFixedSize(320, 10);
    m_progressBar->setOrientation(Qt::Horizontal);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_progressBar->hide();
    progress->addWidget(m_progressBar, 0, Qt::AlignHCenter);
    m_receivedLabel = new QLabel(m_frameWgt);
    m_receivedLabel->setObjectName(QStringLiteral("receivedLabel"));
    m_receivedLabel->setAlignment(Qt::AlignCenter);
    m_receivedLabel->hide();
    progress->addWidget(m_receivedLabel, 0, Qt::AlignHCenter);
    body->addLayout(progress);

    m_updateBtn = new QToolButton(m_frameWgt);
    m_updateBtn->setObjectName(QStringLiteral("updateBtn"));
    m_updateBtn->setText(tr("立即更新"));
    m_updateBtn->setFixedSize(220, 40);
    m_updateBtn->setStyleSheet(QStringLiteral(
        "QToolButton{font-size:18px;border:none;border-radius:4px;background:rgb(227, 229, 232);}"
        "QToolButton:hover{font-size:18px;background:rgb(216, 218, 221);}"
        "QToolButton:checked{font-size:18px;color:white; background:rgb(208, 209, 212); }"));
    m_updateBtn->hide();
    connect(m_updateBtn, &QToolButton::clicked, this, &Update::updateBtnClicked);
    body->addWidget(m_updateBtn, 0, Qt::AlignHCenter);
    body->addStretch();

    m_contentLayout->addLayout(body);
    m_contentLayout->setAlignment(body, Qt::AlignCenter);
}

void Update::advanceDots()
{
    static const QString dots[] = {QString(), QStringLiteral("."), QStringLiteral(".."),
                                   QStringLiteral("...")};
    // The text is set before the count moves on, so the first tick shows no dot and the following
    // ones show one, two and three. The modulo takes 3 back to 0 and keeps the index inside the
    // four entries.
    m_dotLabel->setText(dots[m_dotCount]);
    m_dotCount = (m_dotCount + 1) % 4;
}

bool Update::isNewVersion(const QString &latest, const QString &current)
{
    return compareVersion(latest, current);
}

// --- what the window shows ---

// One line as wide as the text, wrapped where it is wider than the room.
void Update::setStatus(const QString &text)
{
    // With the cap at 440, a text measuring 200 pixels gets a label of 202 and stays on one line,
    // while one measuring 600 gets 440 and wraps. The width is measured with the label's current
    // font, so a later font change needs another call.
    const int width = m_statusLabel->fontMetrics().horizontalAdvance(text) + 2;
    m_statusLabel->setFixedWidth(std::min(width, kStatusWidth));
    m_statusLabel->setText(text);
}

void Update::showChecking()
{
    m_retry = Retry::None;
    setStatus(tr("正在检查更新"));
    m_updateBtn->hide();
    m_progressBar->hide();
    m_receivedLabel->hide();
    if (!m_dotTimer.isActive())
        m_dotTimer.start();
}

void Update::showNotice(const QString &text)
{
    // A notice offers no button, so closing the window is all that is left to the user. That suits
    // results which trying again would not change.
    m_retry = Retry::None;
    m_dotTimer.stop();
    m_dotLabel->clear();
    setStatus(text);
    m_updateBtn->hide();
    m_progressBar->hide();
    m_receivedLabel->hide();
}

void Update::showAvailable(const QString &current, const QString &latest)
{
    // With no retry pending, a click on the button passes the Retry::Check test in
    // updateBtnClicked and starts the update itself.
    m_retry = Retry::None;
    m_latestVersion = latest;
    m_dotTimer.stop();
    m_dotLabel->clear();
    setStatus(tr("当前版本：V%1    最新版本：V%2").arg(current, latest));
    m_updateBtn->setText(tr("立即更新"));
    m_updateBtn->show();
    m_progressBar->hide();
    m_receivedLabel->hide();
}

void Update::showStopping()
{
    m_retry = Retry::None;
    m_updateBtn->hide();
    m_progressBar->hide();
    m_receivedLabel->hide();
    setStatus(tr("正在关闭 %1").arg(m_programName));
    if (!m_dotTimer.isActive())
        m_dotTimer.start();
}

void Update::showDownloading()
{
    m_dotTimer.stop();
    m_dotLabel->clear();
    m_updateBtn->hide();
    setStatus(tr("正在下载新版本 V%1").arg(m_latestVersion));
    // An earlier download without a known length may have left the range at 0 to 0, so it is set
    // again for this attempt.
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->show();
    m_receivedLabel->clear();
    m_receivedLabel->show();
}

void Update::showReceived(qint64 received, qint64 total)
{
    if (total > 0) {
        m_progressBar->setRange(0, 100);
        m_progressBar->setValue(Downloader::progressPercent(received, total));
        m_receivedLabel->setText(QStringLiteral("%1 / %2").arg(dataSize(received), dataSize(total)));
    } else {
        // No length: the bar can only show that bytes keep coming.
        m_progressBar->setRange(0, 0);
        m_receivedLabel->setText(tr("已接收 %1").arg(dataSize(received)));
    }
}

void Update::showFailure(const QString &text, Retry retry)
{
    m_retry = retry;
    m_dotTimer.stop();
    m_dotLabel->clear(); // dots would read as work still going on
    setStatus(text);
    m_progressBar->hide();
    m_receivedLabel->hide();
    m_updateBtn->setText(tr("重试"));
    // Retry::None hides the button, for failures that a second try cannot cure, such as an invalid
    // program name.
    m_updateBtn->setVisible(retry != Retry::None);
}

void Update::showRestarting()
{
    m_retry = Retry::None;
    m_progressBar->hide();
    m_receivedLabel->hide();
    m_updateBtn->hide();
    setStatus(tr("更新完成！正在启动！"));
}

// --- the check ---

QString Update::programPath() const
{
    return QDir::currentPath() + QLatin1Char('/') + ProgramFile::fileName(m_programName);
}

Downloader *Update::newDownloader(const QString &fileName, Downloader *&slot)
{
    // `slot` refers to one of the two downloader members, so assigning it below switches the
    // handlers to the new object at once. The previous object lives on until control returns to
    // the event loop, and the new one belongs to this window.
    if (slot)
        slot->deleteLater();
    // "cache" is Tandry's, but Update may run without Tandry ever having
    // started here; a failure shows as a failed download.
    if (!QDir().mkpath(UpdateServer::cacheFolder()))
        qCWarning(lcUpdate) << "cannot create" << UpdateServer::cacheFolder();
    const QUrl url = serverUrl(m_serverBase, m_programName, fileName);
    qCDebug(lcUpdate) << "请求链接：" << url.toDisplayString();
    slot = new Downloader(url, UpdateServer::cachePath(fileName), this);
    slot->setTransferTimeout(m_options.transferTimeoutMs);
    return slot;
}

void Update::checkUpdate()
{
    showChecking();
    {
        SystemConfig config;
        m_programName = config.value(kProgramNameKey).toString();
        m_currentVersion = config.value(kVersionKey).toString();
        m_serverBase = UpdateServer::baseAddress();
    }
    // The name becomes part of the server address, the cache path and the path of the program to
    // be ended and replaced, so it has to pass this test before any of them is built.
    if (!PlainFileName::isValid(m_programName)) {
        qCWarning(lcUpdate) << "refusing the program name" << m_programName << "from sysConfig.ini";
        showFailure(tr("程序名称无效，无法更新。"), Retry::None);
        return;
    }
    if (m_serverBase.isEmpty()) {
        qCInfo(lcUpdate) << "no update server is set (Kestrov/updateServer)";
        showNotice(tr("未设置更新服务器，无法检查更新。"));
        return;
    }
    // m_phase stays Idle during the check because nothing has been stopped yet; closing the window
    // now simply quits.
    Downloader *downloader = newDownloader(m_programName + QStringLiteral(".json"), m_versionDownloader);
    downloader->setMaximumSize(kMaxDocumentBytes);
    connect(downloader, &Downloader::downloadFinish, this, &Update::parseVersionJson);
    downloader->startDownload();
}

void Update::parseVersionJson()
{
    const QByteArray bytes = m_versionDownloader->takeContent();
    // A failed transfer, broken JSON and JSON that is not an object end alike, with a button that
    // runs checkUpdate again from the start.
    if (!m_versionDownloader->succeeded()) {
        showFailure(tr("检查更新失败，请重试。"), Retry::Check);
        return;
    }
    qCDebug(lcUpdate) << "输出获取到的json数据" << QString::fromUtf8(bytes);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcUpdate) << (document.isNull() ? "Failed to parse JSON data."
                                                  : "JSON data is not an object.");
        showFailure(tr("检查更新失败，请重试。"), Retry::Check);
        return;
    }
    const QJsonObject object = document.object();
    m_latestVersion = object.value(kLatestVersionKey).toString();
    m_hasDigest = false;
    // The first usable entry wins. With a null sha256 and a filled md5, the loop skips the first
    // and takes MD5. A sha256 given as a number still stops the loop, so a malformed strong digest
    // is not quietly exchanged for the weaker one.
    for (const auto &key : kDigestKeys) {
        const QJsonValue value = object.value(key.first);
        if (value.isUndefined() || value.isNull()
            || (value.isString() && value.toString().trimmed().isEmpty()))
            continue;
        // Present but not a text: no check can be made, so the download fails.
        m_hasDigest = true;
        m_digestAlgorithm = key.second;
        m_digest = value.toString();
        break;
    }

    if (isNewVersion(m_latestVersion, m_currentVersion))
        showAvailable(m_currentVersion, m_latestVersion);
    else
        showNotice(tr("已是最新版本！"));
}

// --- the update ---

void Update::updateBtnClicked()
{
    // One button serves three cases: repeating the check, starting the update, and retrying a
    // failed update. The last two both begin by ending the program again, since failInstall may
    // have restarted it. The phase test drops clicks that arrive while an update is under way.
    if (m_retry == Retry::Check) {
        checkUpdate();
        return;
    }
    if (m_phase != Phase::Idle)
        return;
    closeApplication(m_programName);
}

void Update::onTandryStopped()
{
    const ProcessControl::Result result = m_processControl->result();
    // The flag is set here but not cleared when nothing was ended, so a restart still owed from an
    // earlier attempt is not forgotten. It has to be set before the branches below, because both
    // lead to restartIfEnded.
    if (result.ended() > 0)
        m_tandryEnded = true;
    // The window was closed during Stopping, and requestClose left the rest to this method: bring
    // the ended program back, then quit without downloading.
    if (m_closing) {
        m_phase = Phase::Idle;
        restartIfEnded();
        quitOnce();
        return;
    }
    if (!result.allEnded()) {
        // Some of it still runs: replacing the file under it would not help.
        m_phase = Phase::Idle;
        failInstall(tr("无法关闭正在运行的程序，请关闭后重试。"));
        return;
    }
    downloadProgram();
}

void Update::downloadProgram()
{
    // From here until installUpdate runs, closing the window cancels the transfer. The limits and
    // the digest are handed over before startDownload, so they apply to the whole transfer.
    m_phase = Phase::Downloading;
    Downloader *downloader = newDownloader(ProgramFile::fileName(m_programName), m_programDownloader);
    downloader->setRequiredPrefix(ProgramFile::magic());
    downloader->setMaximumSize(m_options.maxProgramBytes);
    // The old program goes only for a file known to be whole.
    downloader->setProvenEndRequired(true);
    if (m_hasDigest)
        downloader->setExpectedDigest(m_digestAlgorithm, m_digest);
    connect(downloader, &Downloader::bytesProgress, this, &Update::showReceived);
    connect(downloader, &Downloader::downloadFinish, this, &Update::installUpdate);
    showDownloading();
    downloader->startDownload();
}

void Update::installUpdate()
{
    Downloader *downloader = m_programDownloader;
    // The phase returns to Idle before any failure is shown; otherwise updateBtnClicked would
    // ignore the retry button.
    m_phase = Phase::Idle;
    if (!downloader->succeeded()) {
        switch (downloader->error()) {
        case Downloader::Error::DigestMismatch:
        case Downloader::Error::UnexpectedContent:
            failInstall(tr("文件校验失败，请重试。"));
            break;
        case Downloader::Error::TooLarge:
            failInstall(tr("新程序文件过大，已拒绝。"));
            break;
        case Downloader::Error::Unverifiable:
            failInstall(tr("服务器未提供文件长度或校验值，无法确认下载完整。"));
            break;
        default:
            failInstall(tr("下载失败，请重试。"));
            break;
        }
        return;
    }
    const QString source = downloader->filePath();
    const QString destination = programPath();
    // Permissions are set while the file is still in the cache, so it is already executable when
    // it reaches its destination. If that fails, the || skips the move and the installed program
    // is left untouched.
    if (!QFile::setPermissions(source, kProgramPermissions) || !moveFileWithDelete(source, destination)) {
        QFile::remove(source);
        failInstall(tr("替换程序失败，请重试。"));
        return;
    }
    // By now the old program has been replaced, so a failed start needs rollBack rather than
    // failInstall alone.
    if (!launchApplication(destination, {})) {
        rollBack(tr("新程序无法启动，请重试。"));
        return;
    }
    // The backup stays until the new program has run for a while.
    m_tandryEnded = false;
    // The new program is running, so no restart is owed any more. The phase tells requestClose to
    // leave the ending to the watch, which follows the pid just stored by launchApplication.
    m_phase = Phase::Proving;
    showRestarting();
    m_startWatch->watch(m_startedPid, destination, m_options.proofMs);
}

void Update::onNewProgramProven()
{
    // Proof ends the run whether the window is still open or was closed meanwhile. The backup is
    // given up before quitting, and after commit() there is no way back to the previous program.
    m_phase = Phase::Idle;
    m_replacement->commit();
    qCInfo(lcUpdate) << "updated to" << m_latestVersion;
    quitOnce();
}

void Update::rollBack(const QString &text)
{
    // Reached when the new program could not be started and when it ended during the proof time.
    // The file is restored first, because failInstall then starts whatever stands at the program
    // path.
    m_phase = Phase::Idle;
    QString error;
    if (!m_replacement->restore(error))
        qCCritical(lcUpdate) << error;
    // The previous program runs again, whether or not it ran before: the
    // user asked for a running Tandry.
    m_tandryEnded = true;
    failInstall(text);
}

void Update::failInstall(const QString &text)
{
    // Callers set m_phase to Idle beforehand so that the retry button works. The m_closing test
    // serves a rollback after the window was closed during Proving; there the hidden window has to
    // quit by itself.
    showFailure(text, Retry::Update);
    restartIfEnded();
    if (m_closing)
        quitOnce();
}

void Update::restartIfEnded()
{
    const QString program = programPath();
    // The flag is cleared only by a successful start. If the launch fails it stays true, and the
    // next failure path tries again.
    if (m_tandryEnded && QFile::exists(program))
        m_tandryEnded = !launchApplication(program, {});
}

// --- closing ---

void Update::closeEvent(QCloseEvent *event)
{
    event->accept();
    requestClose();
}

// The window goes at once; what is under way ends in a state with a Tandry
// in place before Update quits.
void Update::requestClose()
{
    // The close button calls this directly and closeEvent calls it too, so a second request has to
    // do nothing.
    if (m_closing)
        return;
    m_closing = true;
    hide();
    // Stopping and Proving return with the window hidden and the process still alive; their
    // callbacks call quitOnce later. The other phases have no callback to wait for and quit below.
    switch (m_phase) {
    case Phase::Stopping: // onTandryStopped finishes
    case Phase::Proving:  // the watch's verdict finishes
        return;
    case Phase::Downloading:
        m_phase = Phase::Idle;
        // Deleting the downloader aborts the transfer and drops its file.
        delete m_programDownloader;
        // Cleared because newDownloader calls deleteLater on any pointer that is not null.
        m_programDownloader = nullptr;
        restartIfEnded();
        break;
    case Phase::Idle:
        break;
    }
    quitOnce();
}

void Update::quitOnce()
{
    // Guards the quit action, which several endings can reach, so that it runs once.
    if (m_quit)
        return;
    m_quit = true;
    m_options.quit();
}

// --- slots ---

void Update::closeBtnClicked() { requestClose(); }

bool Update::moveFileWithDelete(QString sourceFilePath, QString destinationFilePath)
{
    // Kept in a member because the replacement is settled later, by commit() or restore(). A new
    // attempt destroys the object of the previous one.
    m_replacement = std::make_unique<ProgramReplacement>(destinationFilePath);
    QString error;
    if (m_replacement->replaceWith(sourceFilePath, error)) {
        qCDebug(lcUpdate) << "File moved from" << sourceFilePath << "to" << destinationFilePath;
        return true;
    }
    qCWarning(lcUpdate) << "Failed to move file from" << sourceFilePath << "to" << destinationFilePath
                        << error;
    return false;
}

bool Update::launchApplication(QString programPath, QStringList arguments)
{
    // Detached, from its own folder, so that it outlives Update.
    QProcess process;
    process.setProgram(programPath);
    process.setArguments(arguments);
    // The started program gets its own folder as working directory instead of inheriting the one
    // Update runs in.
    process.setWorkingDirectory(QFileInfo(programPath).absolutePath());
    qint64 pid = 0;
    if (process.startDetached(&pid)) {
        qCDebug(lcUpdate) << "Successfully started" << programPath << pid;
        // Stored only on success, so a failed launch leaves the previous pid in place. Restarts of
        // the old program go through here as well and overwrite it.
        m_startedPid = pid;
        return true;
    }
    qCWarning(lcUpdate) << "Failed to start" << programPath << process.errorString();
    return false;
}

// Starts ending the Tandry of this folder; the update goes on when it is
// gone (onTandryStopped).
bool Update::closeApplication(QString programName)
{
    const QString program = QDir::currentPath() + QLatin1Char('/') + ProgramFile::fileName(programName);
    qCDebug(lcUpdate) << "ending" << program;
    // Set before end() is called, since onTandryStopped moves the phase on and a later assignment
    // could undo that. The returned true means that ending has begun, not that the program is
    // gone.
    m_phase = Phase::Stopping;
    showStopping();
    m_processControl->end(program, m_options.closeGraceMs, m_options.closeWaitMs);
    return true;
}

void Update::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Remembers where inside the window the drag began. With the window at (100, 100) and a press
    // at (150, 120) the offset is (50, 20); moving the pointer to (200, 150) then puts the window
    // at (150, 130).
    m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    event->accept();
}

void Update::mouseMoveEvent(QMouseEvent *event)
{
    // Move events carry the held buttons in buttons(); button() is Qt::NoButton for them.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    move(event->globalPos() - m_dragOffset);
    event->accept();
}
