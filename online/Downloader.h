#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

// One HTTP GET of one address into one file, for one download only.
//
// The file appears at its path only when the download is complete and
// verified: no network error, status 200, every announced byte received and
// written, more than 0 bytes, no more than the size limit, and the digest and
// leading bytes asked for matched. Otherwise nothing is left at the path (a
// stale file there is removed) and error() says why. downloadFinish() ends
// every download, failed or not.
class Downloader : public QObject
{
    Q_OBJECT

public:
    // The one HTTP status that counts as success.
    static constexpr int kHttpOk = 200;

    enum class Error {
        None,
        File,              // the target could not be created or written
        Network,           // connection refused, reset, aborted, ...
        Timeout,           // no byte arrived within the transfer time-out
        HttpStatus,        // a status other than 200
        Incomplete,        // fewer (or more) bytes than announced
        Empty,             // 0 bytes
        UnexpectedContent, // the leading bytes are not the ones required
        DigestMismatch,    // digest differs, or the expected one is unusable
        TooLarge,          // announced or sent more than the size limit
        Unverifiable,      // neither a length nor a digest proves the end
    };
    Q_ENUM(Error)

    static constexpr int DefaultTransferTimeoutMs = 30000;

    Downloader(const QUrl &url, const QString &filePath, QObject *parent = nullptr);
    ~Downloader() override;

    // Checks to apply; set them before startDownload. An empty or malformed
    // expected digest fails the download: the caller asked for a check that
    // cannot be made.
    void setExpectedDigest(QCryptographicHash::Algorithm algorithm, const QString &hex);
    void setRequiredPrefix(const QByteArray &prefix);
    // The download fails when no byte arrives for this long; 0 waits for ever.
    void setTransferTimeout(int ms);
    // A file larger than this is refused as soon as it is announced or has
    // arrived; 0 sets no limit.
    void setMaximumSize(qint64 bytes);
    // A body that ends only with its connection cannot be told from one cut
    // short: when asked for, it is refused unless a digest is checked.
    void setProvenEndRequired(bool required);

    void startDownload(const QUrl &url);
    void startDownload() { startDownload(m_url); }

    bool isFinished() const { return m_finished; }
    bool succeeded() const { return m_finished && m_error == Error::None; }
    Error error() const { return m_error; }
    QString errorString() const { return m_errorString; }
    qint64 bytesReceived() const { return m_received; }
    // Reads the downloaded file and removes it: for files that are used once
    // and not kept. Empty when the download failed or the file is unreadable.
    QByteArray takeContent();
    QString filePath() const { return m_filePath; }
    QUrl url() const { return m_url; }

    // Percentage shown for a download: received * 100 / total, cut toward
    // zero in 64 bits; -1 when the total is unknown.
    static int progressPercent(qint64 bytesReceived, qint64 bytesTotal);

signals:
    void downloadFinish();
    void updateProgressBarValue(int percent);
    // Bytes so far and the announced total, -1 when none was announced.
    void bytesProgress(qint64 received, qint64 total);

public slots:
    void httpFinished();
    void httpReadyRead();
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);

private:
    void fail(Error error, const QString &reason);
    void onMetaData();
    void checkReply();
    void checkContent();
    void finish();
    void onStalled();

    QUrl m_url;
    QString m_filePath;
    std::unique_ptr<QSaveFile> m_file;
    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_reply = nullptr;

    QTimer m_stallTimer;
    int m_transferTimeoutMs = DefaultTransferTimeoutMs;
    qint64 m_maximumSize = 0;
    bool m_provenEndRequired = false;
    qint64 m_announced = -1;
    bool m_checkDigest = false;
    QCryptographicHash::Algorithm m_digestAlgorithm = QCryptographicHash::Sha256;
    QByteArray m_expectedDigest;
    std::unique_ptr<QCryptographicHash> m_hash;
    QByteArray m_requiredPrefix;
    QByteArray m_head;
    qint64 m_received = 0;
    bool m_started = false;
    bool m_finished = false;
    Error m_error = Error::None;
    QString m_errorString;
};
