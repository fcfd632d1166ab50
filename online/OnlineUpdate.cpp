/*
 * Fetches the JSON document that describes a board's firmware from the update server and keeps its
 * five text values. RequestLastBinVersion empties the values, builds the address from the board id
 * and starts a Downloader; readDocument takes over when that ends, and takeDocument parses the
 * bytes. The outcome is held in m_state and told by haveNewVersionData or checkFailed.
 * ReceiveLastBinVersion reads a reply the caller already has, through the same parser, but touches
 * neither state nor signals. The board id has to be set before a check is requested.
 */
#include "OnlineUpdate.h"

#include "Downloader.h"
#include "OnlineLog.h"
#include "PlainFileName.h"
#include "UpdateServer.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

#include <utility>

OnlineUpdate *OnlineUpdate::instance()
{
    // Created on the first call; being held by pointer, the object is not destroyed with the
    // statics at exit.
    static OnlineUpdate *const online = new OnlineUpdate;
    return online;
}

OnlineUpdate::OnlineUpdate(QObject *parent)
    : QObject(parent)
{
}

OnlineUpdate::~OnlineUpdate() = default;

void OnlineUpdate::setBoardId(const QString &id)
{
    if (id != boardId && isChecking()) {
        // The answer would be taken for the new keyboard's.
        qCDebug(lcOnline) << "board id changed: the check for" << boardId << "is dropped";
        // deleteLater only acts once control is back in the event loop; the disconnect keeps a
        // downloadFinish before that from reaching readDocument. Neither signal is emitted for the
        // dropped check, so a new one has to be requested.
        downloader->disconnect(this);
        downloader->deleteLater();
        m_state = CheckState::Idle;
    }
    boardId = id;
}

// Without a server or a valid board id, checkFailed is emitted before this returns; the outcome of
// a download comes later, from the event loop. The values are emptied first, so a failed check
// leaves none from an earlier one.
void OnlineUpdate::RequestLastBinVersion()
{
    if (isChecking()) {
        qCDebug(lcOnline) << "a firmware check runs already";
        return;
    }
    clearValues();
    const QString base = UpdateServer::baseAddress();
    if (base.isEmpty()) {
        // Said once: every read-out asks again.
        static bool told = false;
        if (!std::exchange(told, true))
            qCInfo(lcOnline) << "no update server is set (Kestrov/updateServer): no firmware check";
        fail(CheckState::NoServer);
        return;
    }
    // The board id names a folder on the server and a file in "cache".
    if (!PlainFileName::isValid(boardId)) {
        qCWarning(lcOnline) << "no firmware check for the board id" << boardId;
        fail(CheckState::Failed);
        return;
    }
    const QString documentName = boardId + QStringLiteral(".json");
    // For a board id "kb75" the path segments are "firmware", "kb75" and "kb75.json", and the
    // cached file is "kb75.json".
    const QUrl address = UpdateServer::fileUrl(base, {QStringLiteral("firmware"), boardId, documentName});
    qCDebug(lcOnline) << "请求链接：" << address.toDisplayString();
    const QString target = UpdateServer::cachePath(documentName);
    qCDebug(lcOnline) << "json文件的保存路径：" << target;
    if (!QDir().mkpath(UpdateServer::cacheFolder()))
        qCWarning(lcOnline) << "cannot create" << UpdateServer::cacheFolder(); // the download fails

    // A finished downloader is kept until the next request, since readDocument still uses it while
    // its signal is being delivered.
    if (downloader)
        downloader->deleteLater();
    downloader = new Downloader(address, target, this);
    connect(downloader, &Downloader::downloadFinish, this, &OnlineUpdate::readDocument);
    m_state = CheckState::Checking;
    downloader->startDownload();
}

void OnlineUpdate::readDocument()
{
    qCDebug(lcOnline) << "json文件保存完成，开始读取数据";
    // Called before the outcome is looked at, so the cached document is removed in either case;
    // succeeded() and errorString() stay valid afterwards.
    const QByteArray bytes = downloader->takeContent();
    if (!downloader->succeeded()) {
        qCWarning(lcOnline) << "firmware check failed:" << downloader->errorString();
        fail(CheckState::Failed);
        return;
    }
    qCDebug(lcOnline) << "输出获取到的json数据" << QString::fromUtf8(bytes);
    if (!takeDocument(bytes)) {
        fail(CheckState::Failed);
        return;
    }
    // Set before the signal, so that a slot asking for the state sees the finished check.
    m_state = CheckState::Ready;
    emit haveNewVersionData();
    qCDebug(lcOnline) << "latestBinFileVersion:" << m_version;
    qCDebug(lcOnline) << "latestBinFileMD5:" << m_md5;
    qCDebug(lcOnline) << "latestBinFileName:" << m_fileName;
    qCDebug(lcOnline) << "latestBinFileDate:" << m_date;
    qCDebug(lcOnline) << "latestBinFileLog:" << m_log;
}

void OnlineUpdate::ReceiveLastBinVersion(QNetworkReply *reply)
{
    clearValues();
    if (!reply)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply without an HTTP status gives 0 here and is refused too.
    if (reply->error() != QNetworkReply::NoError || status.toInt() != Downloader::kHttpOk) {
        qCWarning(lcOnline) << "firmware document not received:" << status.toInt() << reply->errorString();
        return;
    }
    takeDocument(reply->readAll());
}

// Returns false without touching the values, which both callers have emptied or had emptied by
// then. Any JSON object counts as read, even one without a version, so a true result does not
// promise filled values.
bool OnlineUpdate::takeDocument(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcOnline) << "Failed to parse JSON data.";
        return false;
    }
    if (!document.isObject()) {
        qCWarning(lcOnline) << "JSON data is not an object.";
        return false;
    }
    // A missing key or a value of another kind reads as empty.
    const QJsonObject object = document.object();
    m_version = object.value(QStringLiteral("version")).toString();
    m_md5 = object.value(QStringLiteral("md5")).toString();
    m_fileName = object.value(QStringLiteral("fileName")).toString();
    m_date = object.value(QStringLiteral("date")).toString();
    m_log = object.value(QStringLiteral("log")).toString();
    return true;
}

void OnlineUpdate::clearValues()
{
    m_version.clear();
    m_md5.clear();
    m_fileName.clear();
    m_date.clear();
    m_log.clear();
}

// The state is set first, so slots of checkFailed can tell NoServer from Failed.
void OnlineUpdate::fail(CheckState state)
{
    m_state = state;
    emit checkFailed();
}
