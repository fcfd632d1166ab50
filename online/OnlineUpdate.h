#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class Downloader;
class QNetworkReply;

// Which firmware the update server offers for the connected keyboard: the
// version document "firmware/<board id>/<board id>.json" below the server's
// base address, fetched into "cache" and read at once. GUI thread only.
//
// One check runs at a time; asking again while one runs changes nothing. A
// check that cannot be made (no server set, no usable board id) or that fails
// (no answer, an error status, an incomplete body, not a JSON object) leaves
// every value empty and is reported by checkFailed().
class OnlineUpdate : public QObject
{
    Q_OBJECT

public:
    enum class CheckState {
        Idle,     // no check asked for yet
        Checking, // a check runs
        Ready,    // the values of a document are in place
        Failed,   // the last check failed
        NoServer, // "updateServer" is empty: nothing was asked for
    };
    Q_ENUM(CheckState)

    static OnlineUpdate *instance();
    // The program uses instance(); tests make their own.
    explicit OnlineUpdate(QObject *parent = nullptr);
    ~OnlineUpdate() override;

    // A new board id ends a check that runs for the previous one.
    void setBoardId(const QString &boardId);
    QString getBoardId() const { return boardId; }

    void RequestLastBinVersion();

    QString getVersion() const { return m_version; }
    QString getFileName() const { return m_fileName; }
    QString getLog() const { return m_log; }
    QString getMd5() const { return m_md5; }
    QString getDate() const { return m_date; }

    CheckState checkState() const { return m_state; }
    bool isChecking() const { return m_state == CheckState::Checking; }

signals:
    // A document was read; emitted for every document that is a JSON object,
    // newer or not.
    void haveNewVersionData();
    // The check asked for could not be made or failed; the values are empty.
    void checkFailed();

public slots:
    // Reads a finished reply's body as a document into the values, without
    // a signal. A reply that failed or is not a JSON object leaves them empty.
    void ReceiveLastBinVersion(QNetworkReply *reply);

private:
    void readDocument();
    // False when the bytes are not a JSON object; the values stay empty.
    bool takeDocument(const QByteArray &bytes);
    void clearValues();
    void fail(CheckState state);

    QString boardId;
    QString m_version;
    QString m_md5;
    QString m_fileName;
    QString m_date;
    QString m_log;
    QPointer<Downloader> downloader;
    CheckState m_state = CheckState::Idle;
};
