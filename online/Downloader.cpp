/*
 * Streams an HTTP body into a QSaveFile and commits it only after its checks have passed. Once
 * startDownload has sent the request, the reply's signals drive the rest: onMetaData judges the
 * header, httpReadyRead stores and hashes the blocks, and httpFinished runs the closing checks and
 * then finish. A failure is recorded by fail, and a set m_error turns the later steps into no-ops.
 * Aborting the reply brings control back through its finished signal, so a failed transfer ends on
 * the same path as a good one.
 */
#include "Downloader.h"

#include "OnlineLog.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace {
int digestLength(QCryptographicHash::Algorithm algorithm)
{
    return QCryptographicHash::hashLength(algorithm);
}
} // namespace

Downloader::Downloader(const QUrl &url, const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_filePath(filePath)
    , m_manager(new QNetworkAccessManager(this))
{
    // The temporary file is opened here, but a failure is only reported by startDownload: a null
    // m_file stands for it until then.
    m_file = std::make_unique<QSaveFile>(filePath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        qCWarning(lcOnline) << "cannot create" << filePath << m_file->errorString();
        m_file.reset();
    }
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, &Downloader::onStalled);
}

Downloader::~Downloader()
{
    // abort() makes the reply emit finished; without the disconnect before it, httpFinished would
    // run and emit downloadFinish from an object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    // An uncommitted QSaveFile removes its temporary file.
}

void Downloader::setExpectedDigest(QCryptographicHash::Algorithm algorithm, const QString &hex)
{
    // Set even when the text turns out unusable: the hash is then still created and checkContent
    // fails the download on the empty digest, instead of skipping the check.
    m_checkDigest = true;
    m_digestAlgorithm = algorithm;
    m_expectedDigest = QByteArray::fromHex(hex.trimmed().toLatin1());
    // fromHex skips what is not hex, so a text with anything else in it, or
    // of the wrong length, is refused here rather than half-read.
    if (m_expectedDigest.size() != digestLength(algorithm)
        || m_expectedDigest.toHex() != hex.trimmed().toLatin1().toLower())
        m_expectedDigest.clear();
}

void Downloader::setRequiredPrefix(const QByteArray &prefix) { m_requiredPrefix = prefix; }

void Downloader::setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }

void Downloader::setMaximumSize(qint64 bytes) { m_maximumSize = bytes; }

void Downloader::setProvenEndRequired(bool required) { m_provenEndRequired = required; }

void Downloader::startDownload(const QUrl &url)
{
    if (m_started) {
        qCWarning(lcOnline) << "a downloader serves one download only";
        return;
    }
    m_started = true;
    m_url = url;
    if (m_checkDigest)
        m_hash = std::make_unique<QCryptographicHash>(m_digestAlgorithm);
    if (!m_file) {
        fail(Error::File, QStringLiteral("Cannot create the file %1").arg(m_filePath));
        // Queued, so that downloadFinish comes after startDownload has returned, as it does for a
        // real transfer.
        QMetaObject::invokeMethod(this, &Downloader::finish, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    // The announced length must be the length of the file, so no transfer
    // compression.
    request.setRawHeader("Accept-Encoding", "identity");
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Downloader::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &Downloader::httpReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Downloader::httpFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &Downloader::downloadProgress);
    // Started with the request, so the wait for the connection and the header counts too. Each
    // readyRead starts it anew: with 30000 ms a download may take many minutes, as long as no gap
    // reaches 30 s.
    if (m_transferTimeoutMs > 0)
        m_stallTimer.start(m_transferTimeoutMs);
}

// The answer's header is in: refuse what is known to be unwanted before any
// byte of it is stored.
void Downloader::onMetaData()
{
    if (!m_reply || m_error != Error::None)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != kHttpOk)
        return; // told as a status error at the end
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_announced = announced.isValid() ? announced.toLongLong() : -1;
    // With a limit of 1000, an announced 1000 passes and 1001 is refused. An unannounced length is
    // -1 and passes here; httpReadyRead then counts the bytes as they come.
    if (m_maximumSize > 0 && m_announced > m_maximumSize) {
        fail(Error::TooLarge,
             QStringLiteral("%1 bytes announced, more than the limit of %2").arg(m_announced).arg(m_maximumSize));
    } else if (m_provenEndRequired && m_announced < 0 && !m_hash) {
        fail(Error::Unverifiable, QStringLiteral("No length announced and no digest to check the file against"));
    } else {
        return;
    }
    m_reply->abort(); // finished follows, and with it downloadFinish
}

// Also called by httpFinished to drain the buffer. The body of an answer with another status is
// stored like any other, but only in the temporary file, which checkReply's error keeps from being
// committed.
void Downloader::httpReadyRead()
{
    qCDebug(lcOnlineData) << "readyRead" << m_url.toDisplayString();
    if (!m_reply || !m_file || m_error != Error::None)
        return;
    if (m_transferTimeoutMs > 0)
        m_stallTimer.start(m_transferTimeoutMs);
    const QByteArray block = m_reply->readAll();
    if (block.isEmpty())
        return;
    // Tested before the write, so the temporary file stays within the limit: with a limit of 1000
    // and 900 bytes received, a block of 200 is dropped whole.
    if (m_maximumSize > 0 && m_received + block.size() > m_maximumSize) {
        fail(Error::TooLarge, QStringLiteral("More than the limit of %1 bytes").arg(m_maximumSize));
        // The finished signal may run httpFinished inside this call and set m_reply to null, so
        // nothing may use the reply afterwards.
        m_reply->abort();
        return;
    }
    if (m_file->write(block) != block.size()) {
        fail(Error::File, QStringLiteral("Cannot write %1: %2").arg(m_filePath, m_file->errorString()));
        m_reply->abort();
        return;
    }
    m_received += block.size();
    // Collects the leading bytes across blocks: for a prefix of 4 bytes, blocks of 3 and 10 bytes
    // give 3 and then 1.
    if (m_head.size() < m_requiredPrefix.size())
        m_head += block.left(m_requiredPrefix.size() - m_head.size());
    if (m_hash)
        m_hash->addData(block);
}

// An empty result can also mean an unreadable file, so callers ask succeeded() for the outcome of
// the download; removing the file does not change that answer.
QByteArray Downloader::takeContent()
{
    QFile file(m_filePath);
    QByteArray bytes;
    if (succeeded() && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    file.close();
    if (file.exists() && !file.remove())
        qCWarning(lcOnline) << "cannot remove" << m_filePath << file.errorString();
    return bytes;
}

// The product needs the 64 bits: 30,000,000 bytes times 100 is already beyond a 32-bit int. One
// byte of three gives 33.
int Downloader::progressPercent(qint64 bytesReceived, qint64 bytesTotal)
{
    if (bytesTotal <= 0)
        return -1;
    return static_cast<int>(bytesReceived * 100 / bytesTotal);
}

// bytesProgress is emitted even without a known total; updateProgressBarValue is left out then, so
// a bar keeps its last value.
void Downloader::downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    emit bytesProgress(bytesReceived, bytesTotal > 0 ? bytesTotal : -1);
    const int percent = progressPercent(bytesReceived, bytesTotal);
    if (percent < 0) {
        qCDebug(lcOnlineData) << "Download Progress: unknown";
        return;
    }
    emit updateProgressBarValue(percent);
    qCDebug(lcOnlineData) << "Download Progress:" << percent << "%";
}

void Downloader::httpFinished()
{
    if (!m_reply || m_finished)
        return;
    qCDebug(lcOnline) << "finished" << m_url.toDisplayString();
    m_stallTimer.stop();
    // Must precede checkReply, which compares m_received with the announced length.
    httpReadyRead(); // whatever is still buffered
    checkReply();
    checkContent();
    m_reply->disconnect(this);
    m_reply->deleteLater();
    // Cleared before finish, whose signal is the last thing to happen here.
    m_reply = nullptr;
    finish();
}

void Downloader::checkReply()
{
    if (m_error != Error::None)
        return;
    // A status other than 200 says more than the error Qt derives from it.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != kHttpOk) {
        fail(Error::HttpStatus, QStringLiteral("HTTP status %1").arg(status.toInt()));
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(Error::Network, m_reply->errorString());
        return;
    }
    if (!status.isValid()) {
        fail(Error::HttpStatus, QStringLiteral("No HTTP status"));
        return;
    }
    // Differences in both directions fail: 900 or 1100 bytes received for 1000 announced.
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != m_received)
        fail(Error::Incomplete,
             QStringLiteral("%1 of %2 bytes received").arg(m_received).arg(announced.toLongLong()));
}

void Downloader::checkContent()
{
    if (m_error != Error::None)
        return;
    if (m_received == 0) {
        fail(Error::Empty, QStringLiteral("The server sent no data"));
    } else if (!m_head.startsWith(m_requiredPrefix)) {
        // A body shorter than the prefix fails here as well; with no prefix set, the test passes
        // for any content.
        fail(Error::UnexpectedContent, QStringLiteral("The file is not of the expected kind"));
    } else if (m_hash) {
        if (m_expectedDigest.isEmpty())
            fail(Error::DigestMismatch, QStringLiteral("No usable digest to check the file against"));
        else if (m_hash->result() != m_expectedDigest)
            fail(Error::DigestMismatch, QStringLiteral("The file does not match its digest"));
    }
}

void Downloader::finish()
{
    if (m_finished)
        return;
    // m_file is not null when m_error is None, since startDownload fails a download without a
    // file. A failed commit sets m_error, which is why the next test stands on its own and is no
    // else branch.
    if (m_error == Error::None && !m_file->commit())
        fail(Error::File, QStringLiteral("Cannot write %1: %2").arg(m_filePath, m_file->errorString()));
    if (m_error != Error::None) {
        if (m_file)
            m_file->cancelWriting();
        // Nobody may mistake an earlier download for this one.
        if (QFile::exists(m_filePath) && !QFile::remove(m_filePath))
            qCWarning(lcOnline) << "cannot remove the stale" << m_filePath;
        qCWarning(lcOnline) << "download failed:" << m_url.toDisplayString() << m_errorString;
    } else {
        qCDebug(lcOnline) << "downloaded" << m_received << "bytes into" << m_filePath;
    }
    // The file is released and m_finished set before the signal, so that a slot can call
    // succeeded() and takeContent() at once.
    m_file.reset();
    m_finished = true;
    emit downloadFinish();
}

void Downloader::onStalled()
{
    // The drain in httpFinished can start the timer again after it was stopped, so it may fire
    // when the reply is gone.
    if (!m_reply)
        return;
    // Recorded before the abort, or checkReply would report the cancelled transfer as a network
    // error.
    fail(Error::Timeout, QStringLiteral("No data for %1 s").arg(m_transferTimeoutMs / 1000.0));
    m_reply->abort(); // finished follows, and with it downloadFinish
}

// Records the failure only; the caller still has to end the download, by aborting the reply or
// through finish.
void Downloader::fail(Error error, const QString &reason)
{
    if (m_error != Error::None)
        return; // the first cause is the one worth telling
    m_error = error;
    m_errorString = reason;
}
