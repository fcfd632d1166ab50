#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <future>
#include <mutex>

// A small HTTP file server on 127.0.0.1 for download tests. It runs in its
// own thread, so it answers while the thread under test blocks. Every answer
// closes its connection. Paths it does not serve answer 404. Its threads meet
// through std primitives, which the thread checker sees.
class LoopbackHttpServer : public QThread
{
    Q_OBJECT

public:
    enum class Mode {
        Good,       // status 200, Content-Length, the whole body
        NotFound,   // status 404 with a small error page
        Truncated,  // announces the whole body, sends half, closes
        NoLength,   // no Content-Length: the body ends with the connection
        SlowChunks, // the whole body in eight parts, chunkDelayMs apart
        Stall,      // announces the whole body, sends half, then nothing
        HangUp,     // closes the connection without an answer
        CutNoLength,        // no Content-Length, the first cutAfterBytes, closes
        SlowChunksNoLength, // SlowChunks with no Content-Length
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    // "http://127.0.0.1:<port>/"
    QUrl baseUrl() const;
    void serve(const QString &path, const QByteArray &body, Mode mode = Mode::Good);
    void setChunkDelayMs(int ms);
    // Where CutNoLength ends the body; half of it when not set.
    void setCutAfterBytes(qint64 bytes);
    // Slow answers stop once they have sent each of these numbers of
    // parts, until release() lets them go on: a test sees the client at
    // a known point however slowly either side runs.
    void holdAfterChunks(const QList<int> &chunks);
    // Ends the hold that is reached next, or now (one call a hold).
    void release();
    // Paths asked for, in order.
    QStringList requests() const;
    // Connections accepted and not yet closed by either side.
    int openConnections() const;

protected:
    void run() override;

private:
    struct Resource {
        QByteArray body;
        Mode mode = Mode::Good;
    };
    void answer(class QTcpSocket *socket, const QString &path);
    bool heldAt(int chunksSent) const;

    mutable std::mutex m_mutex;
    QHash<QString, Resource> m_resources;
    QStringList m_requests;
    int m_openConnections = 0;
    int m_chunkDelayMs = 40;
    qint64 m_cutAfterBytes = -1;
    QList<int> m_holds;
    int m_releases = 0;
    std::promise<quint16> m_listening;
    quint16 m_port = 0;
};
