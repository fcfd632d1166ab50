/*
 * Answers HTTP requests from a scripted table, on a thread that runs its own event loop. The
 * constructor blocks until that thread is listening. After that, the test's thread only changes or
 * reads shared state under m_mutex, while run() accepts connections, gathers each request and
 * hands its path to answer(). There the path picks a resource, whose mode decides what is written
 * and how the connection ends. Slow answers go on from a timer, which asks heldAt() before each
 * part, so holds and releases steer an answer already under way.
 */
#include "LoopbackHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {
constexpr int kChunks = 8;

// A negative length leaves out Content-Length, so the client can tell the end of the body only by
// the connection closing.
QByteArray header(int status, const char *reason, qint64 length)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    if (length >= 0)
        text += "Content-Length: " + QByteArray::number(length) + "\r\n";
    return text + "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    // The future is taken before the thread starts; get() then waits for run() to set the port, so
    // baseUrl() is valid once the constructor returns.
    std::future<quint16> port = m_listening.get_future();
    start();
    m_port = port.get();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // run() uses the members, so its event loop must have ended before they are destroyed.
    quit();
    wait();
    // The server thread's last writes happened under the lock.
    std::lock_guard<std::mutex> lock(m_mutex);
}

QUrl LoopbackHttpServer::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port)); }

// The path is matched in decoded form with its leading slash, such as "/a b" for a request of
// "/a%20b". Serving a path again replaces its entry.
void LoopbackHttpServer::serve(const QString &path, const QByteArray &body, Mode mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resources.insert(path, Resource{body, mode});
}

void LoopbackHttpServer::setChunkDelayMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chunkDelayMs = ms;
}

void LoopbackHttpServer::setCutAfterBytes(qint64 bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cutAfterBytes = bytes;
}

void LoopbackHttpServer::holdAfterChunks(const QList<int> &chunks)
{
    // List the holds in the order they are reached, since releases are counted against their
    // positions. Setting new ones forgets earlier releases.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holds = chunks;
    m_releases = 0;
}

void LoopbackHttpServer::release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_releases;
}

// With holds {2, 5}, two parts sent finds position 0 and waits while no release has come. The
// first release lets it go on to five parts, position 1, which needs a second.
bool LoopbackHttpServer::heldAt(int chunksSent) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int hold = m_holds.indexOf(chunksSent);
    return hold >= 0 && m_releases <= hold;
}

QStringList LoopbackHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

int LoopbackHttpServer::openConnections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openConnections;
}

void LoopbackHttpServer::run()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        qFatal("LoopbackHttpServer: cannot listen: %s", qPrintable(server.errorString()));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_openConnections;
            }
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    --m_openConnections;
                }
                socket->deleteLater();
            });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // The whole request is read before the answer: closing with
                // unread bytes would reset the connection and cut the answer.
                const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                socket->setProperty("request", request);
                // readyRead may come several times for one request; the flag keeps later data from
                // causing a second answer.
                if (socket->property("answered").toBool() || !request.contains("\r\n\r\n"))
                    return;
                socket->setProperty("answered", true);
                const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
                answer(socket, QString::fromLatin1(QByteArray::fromPercentEncoding(requestLine.value(1))));
            });
        }
    });
    m_listening.set_value(server.serverPort());
    exec();
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const QString &path)
{
    Resource resource{QByteArrayLiteral("Not Found"), Mode::NotFound};
    int delayMs = 0;
    qint64 cutAfter = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests << path;
        // Copied out, so the lock is free while the answer is written; heldAt() takes the same
        // non-recursive mutex later.
        resource = m_resources.value(path, resource);
        delayMs = m_chunkDelayMs;
        cutAfter = m_cutAfterBytes;
    }
    const QByteArray &body = resource.body;
    const QByteArray half = body.left(body.size() / 2);
    switch (resource.mode) {
    case Mode::Good:
        socket->write(header(200, "OK", body.size()) + body);
        socket->disconnectFromHost();
        break;
    case Mode::NotFound:
        socket->write(header(404, "Not Found", 9) + "Not Found");
        socket->disconnectFromHost();
        break;
    case Mode::Truncated:
        socket->write(header(200, "OK", body.size()) + half);
        socket->disconnectFromHost();
        break;
    case Mode::NoLength:
        socket->write(header(200, "OK", -1) + body);
        socket->disconnectFromHost();
        break;
    // Nothing closes the socket here, so it counts as open until the client leaves.
    case Mode::Stall: socket->write(header(200, "OK", body.size()) + half); break;
    case Mode::HangUp:
        socket->abort();
        socket->deleteLater();
        break;
    case Mode::CutNoLength:
        socket->write(header(200, "OK", -1) + (cutAfter < 0 ? half : body.left(int(cutAfter))));
        socket->disconnectFromHost();
        break;
    case Mode::SlowChunks:
    case Mode::SlowChunksNoLength: {
        socket->write(header(200, "OK", resource.mode == Mode::SlowChunks ? body.size() : -1));
        auto *timer = new QTimer(socket);
        // Rounded up, so 100 bytes go as seven parts of 13 and one of 9. Short bodies may need
        // fewer parts: 20 bytes make seven.
        const int chunk = (body.size() + kChunks - 1) / kChunks;
        auto sent = std::make_shared<int>(0);
        // The timer outlives this call, so the body is captured by value and the progress is
        // shared. As the socket's child, the timer ends with it.
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, body, chunk, sent] {
            // A held tick sends nothing but leaves the timer running, so a release takes effect at
            // the next tick.
            if (heldAt(*sent / chunk))
                return;
            socket->write(body.mid(*sent, chunk));
            *sent += chunk;
            if (*sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(delayMs);
        break;
    }
    }
}
