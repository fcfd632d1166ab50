/*
 * Checks how the update checker fetches a board's JSON document from a server and reads five
 * values from it. Each case gets its own loopback server, temporary working folder and
 * OnlineUpdate object; init() stores the server's address in the configuration and sets the board
 * id before anything is requested. A case then serves a document, usually runs a check to its end,
 * and compares the state, the values, the signals and the requests the server saw. Afterwards
 * cleanup() verifies that nothing was written beside the working folder.
 */
#include "LoopbackHttpServer.h"
#include "OnlineUpdate.h"
#include "ResetEachCase.h"
#include "SystemConfig.h"
#include "TestWaits.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Mode = LoopbackHttpServer::Mode;
using State = OnlineUpdate::CheckState;

namespace {
const QString kBoardId = QStringLiteral("50331649");
// The board id appears twice, as folder and as file name; board 7 is asked for under
// /firmware/7/7.json.
const QString kDocumentPath = QStringLiteral("/firmware/50331649/50331649.json");

// Holds the five values that are read, plus a key named extra that has to be ignored.
const QByteArray kFullDocument = R"({"version":"1.0.6","md5":"0123456789abcdef0123456789abcdef",
    "fileName":"kb-1.0.6.bin","date":"2024-05-01","log":"Faster scanning","extra":1})";
// One empty string for each getter called in values().
const QStringList kNoValues{QString(), QString(), QString(), QString(), QString()};
} // namespace

class tst_OnlineUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void documentIsRead_data();
    void documentIsRead();
    void failedCheck_data();
    void failedCheck();
    void valuesAreEmptyWhileChecking();
    void oneCheckAtATime();
    void noServerMeansNoRequest();
    void boardIdThatIsNoPlainNameIsNotAskedFor();
    void newBoardIdDropsTheRunningCheck();
    void receivedReplyIsRead();

private:
    void setServer(const QString &base);
    // Starts a check and waits until it has ended either way.
    void check();
    QStringList values() const;
    QStringList cacheFiles() const;

    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<OnlineUpdate> m_online;
    QString m_oldCurrent;
};

void tst_OnlineUpdate::initTestCase()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    m_oldCurrent = QDir::currentPath();
}

// The current folder is changed before the checker is made, because the cache folder is a relative
// path. The address is stored before that too.
void tst_OnlineUpdate::init()
{
    m_server = std::make_unique<LoopbackHttpServer>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The checks work one folder down, so that a write beside it would show.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("work")));
    QVERIFY(QDir::setCurrent(m_dir->filePath(QStringLiteral("work"))));
    setServer(m_server->baseUrl().toString());
    m_online = std::make_unique<OnlineUpdate>();
    m_online->setBoardId(kBoardId);
}

// The checker goes first, while its server and folder still exist. The current folder is moved
// back before the temporary one is removed; otherwise the process would sit in a deleted folder,
// and some systems refuse to delete a folder in use.
void tst_OnlineUpdate::cleanup()
{
    m_online.reset();
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("work")});
    QDir::setCurrent(m_oldCurrent);
    m_dir.reset();
    m_server.reset();
}

// noServerMeansNoRequest() calls this for a checker already in use, so a changed address has to
// take effect with the next check.
void tst_OnlineUpdate::setServer(const QString &base)
{
    SystemConfig config;
    config.setValue(QStringLiteral("Kestrov/updateServer"), base);
}

// A check that is refused at once has ended before the wait begins, so this also serves the cases
// that send nothing. Signal counts taken right after it rely on the signal having gone out by
// then.
void tst_OnlineUpdate::check()
{
    m_online->RequestLastBinVersion();
    QTRY_VERIFY_WITH_TIMEOUT(!m_online->isChecking(), kWaitMs);
}

QStringList tst_OnlineUpdate::values() const
{
    return {m_online->getVersion(), m_online->getMd5(), m_online->getFileName(), m_online->getDate(),
            m_online->getLog()};
}

// Relative to the case's working folder. A folder that does not exist gives an empty list, so
// having no cache folder at all passes too.
QStringList tst_OnlineUpdate::cacheFiles() const
{
    return QDir(QStringLiteral("cache")).entryList(QDir::Files | QDir::Hidden);
}

// A value that is absent or no JSON string reads as empty: the number 106 is not turned into text.
// None of this fails the check, and even an empty object is accepted.
void tst_OnlineUpdate::documentIsRead_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("expected"); // version, md5, file name, date, log

    QTest::newRow("full") << kFullDocument
                          << QStringList{"1.0.6", "0123456789abcdef0123456789abcdef", "kb-1.0.6.bin",
                                         "2024-05-01", "Faster scanning"};
    QTest::newRow("no log") << QByteArray(R"({"version":"1.0.6","fileName":"a.bin","md5":"ab"})")
                            << QStringList{"1.0.6", "ab", "a.bin", "", ""};
    QTest::newRow("empty object") << QByteArray("{}") << QStringList{"", "", "", "", ""};
    QTest::newRow("values of other kinds")
        << QByteArray(R"({"version":106,"md5":null,"fileName":["a.bin"],"date":{},"log":true})")
        << QStringList{"", "", "", "", ""};
    // Whether the version is newer is not judged at this point: 0.0.1 is offered like the others.
    QTest::newRow("older version") << QByteArray(R"({"version":"0.0.1","log":"old"})")
                                   << QStringList{"0.0.1", "", "", "", "old"};
}

void tst_OnlineUpdate::documentIsRead()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);
    m_server->serve(kDocumentPath, document);
    QSignalSpy offered(m_online.get(), &OnlineUpdate::haveNewVersionData);
    QSignalSpy failed(m_online.get(), &OnlineUpdate::checkFailed);

    check();
    QCOMPARE(offered.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(m_online->checkState(), State::Ready);
    QCOMPARE(values(), expected);
    QCOMPARE(m_server->requests(), QStringList{kDocumentPath});
    QVERIFY2(cacheFiles().isEmpty(), qPrintable(cacheFiles().join(',')));
}

// The first three rows break the transfer of a good document. The last two arrive whole and fail
// in the reading, the array because the top level has to be an object.
void tst_OnlineUpdate::failedCheck_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("mode");

    QTest::newRow("not found") << kFullDocument << int(Mode::NotFound);
    QTest::newRow("truncated") << kFullDocument << int(Mode::Truncated);
    QTest::newRow("hang-up") << kFullDocument << int(Mode::HangUp);
    QTest::newRow("not JSON") << QByteArray("<html>moved</html>") << int(Mode::Good);
    QTest::newRow("JSON array") << QByteArray(R"([{"version":"1.0.6"}])") << int(Mode::Good);
}

void tst_OnlineUpdate::failedCheck()
{
    QFETCH(QByteArray, document);
    QFETCH(int, mode);
    // Values of an earlier document are not kept across a failed check.
    m_server->serve(kDocumentPath, kFullDocument);
    check();
    QCOMPARE(m_online->getVersion(), QStringLiteral("1.0.6"));

    m_server->serve(kDocumentPath, document, Mode(mode));
    // Connected after the successful check, so the counts cover the failing one alone.
    QSignalSpy offered(m_online.get(), &OnlineUpdate::haveNewVersionData);
    QSignalSpy failed(m_online.get(), &OnlineUpdate::checkFailed);
    check();
    QCOMPARE(offered.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(m_online->checkState(), State::Failed);
    QCOMPARE(values(), kNoValues);
    QVERIFY2(cacheFiles().isEmpty(), qPrintable(cacheFiles().join(',')));
}

// No events are processed between the request and the two checks after it, so the old values have
// to be dropped in the call itself, not when the answer arrives.
void tst_OnlineUpdate::valuesAreEmptyWhileChecking()
{
    m_server->serve(kDocumentPath, kFullDocument);
    check();
    m_server->serve(kDocumentPath, kFullDocument, Mode::SlowChunks);
    m_online->RequestLastBinVersion();
    QVERIFY(m_online->isChecking());
    QCOMPARE(values(), kNoValues);
    QTRY_VERIFY_WITH_TIMEOUT(!m_online->isChecking(), kWaitMs);
    QCOMPARE(m_online->getVersion(), QStringLiteral("1.0.6"));
}

// Calls made during a check are ignored, not queued: three of them give one request and one
// signal.
void tst_OnlineUpdate::oneCheckAtATime()
{
    m_server->serve(kDocumentPath, kFullDocument, Mode::SlowChunks);
    QSignalSpy offered(m_online.get(), &OnlineUpdate::haveNewVersionData);
    m_online->RequestLastBinVersion();
    m_online->RequestLastBinVersion();
    m_online->RequestLastBinVersion();
    QTRY_VERIFY_WITH_TIMEOUT(!m_online->isChecking(), kWaitMs);
    QCOMPARE(offered.count(), 1);
    QCOMPARE(m_server->requests(), QStringList{kDocumentPath});

    // Once it has ended, the next one goes out.
    check();
    QCOMPARE(offered.count(), 2);
    QCOMPARE(m_server->requests().size(), 2);
}

// An address of blanks counts as no server. The single request is that of the first check, whose
// values must be gone as well.
void tst_OnlineUpdate::noServerMeansNoRequest()
{
    m_server->serve(kDocumentPath, kFullDocument);
    check();
    setServer(QStringLiteral("  "));
    QSignalSpy failed(m_online.get(), &OnlineUpdate::checkFailed);
    check();
    QCOMPARE(m_online->checkState(), State::NoServer);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(values(), kNoValues);
    QCOMPARE(m_server->requests().size(), 1);
}

// The id becomes part of the request path, so an empty one, one with a slash and one that begins
// with a dot are refused before a request is made. The state is Failed, not NoServer.
void tst_OnlineUpdate::boardIdThatIsNoPlainNameIsNotAskedFor()
{
    for (const QString &id : {QString(), QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral(".."),
                              QStringLiteral(".hidden")}) {
        m_online->setBoardId(id);
        // A new spy for each id keeps the expected count at 1.
        QSignalSpy failed(m_online.get(), &OnlineUpdate::checkFailed);
        check();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(m_online->checkState(), State::Failed);
    }
    QCOMPARE(m_server->requests(), QStringList());
}

// Changing the board ends the running check at once and without offering data, so an answer for
// the old board cannot pass for the new one's.
void tst_OnlineUpdate::newBoardIdDropsTheRunningCheck()
{
    m_server->serve(kDocumentPath, kFullDocument, Mode::SlowChunks);
    QSignalSpy offered(m_online.get(), &OnlineUpdate::haveNewVersionData);
    m_online->RequestLastBinVersion();
    m_online->setBoardId(QStringLiteral("7"));
    QVERIFY(!m_online->isChecking());
    QCOMPARE(offered.count(), 0);
    QCOMPARE(m_online->getVersion(), QString());
    // An answer still wanted would be sent whole before its connection
    // closes; the next check's round trip then lets it in before the counts.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, kWaitMs);

    m_server->serve(QStringLiteral("/firmware/7/7.json"), QByteArray(R"({"version":"2.0"})"));
    check();
    // A count of 2 would mean that the dropped check had still reported.
    QCOMPARE(offered.count(), 1);
    QCOMPARE(m_online->getVersion(), QStringLiteral("2.0"));
}

// ReceiveLastBinVersion() reads a finished reply that the caller fetched with its own manager. It
// takes over the values but does not emit haveNewVersionData.
void tst_OnlineUpdate::receivedReplyIsRead()
{
    m_server->serve(kDocumentPath, kFullDocument);
    QNetworkAccessManager manager;
    QSignalSpy offered(m_online.get(), &OnlineUpdate::haveNewVersionData);
    auto fetch = [&](const QString &path) {
        // mid(1) drops the leading slash, so the path is resolved relative to the base URL.
        QNetworkReply *reply = manager.get(QNetworkRequest(m_server->baseUrl().resolved(QUrl(path.mid(1)))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // On failure QVERIFY returns from the lambda only, so the lambda must have no return
        // value.
        QVERIFY(finished.wait(kWaitMs));
        m_online->ReceiveLastBinVersion(reply);
        reply->deleteLater();
    };
    fetch(kDocumentPath);
    QCOMPARE(m_online->getFileName(), QStringLiteral("kb-1.0.6.bin"));
    fetch(QStringLiteral("/firmware/none.json")); // 404: nothing of the earlier document stays
    QCOMPARE(values(), kNoValues);
    QCOMPARE(offered.count(), 0);
}

TANDRY_TEST_GUILESS_MAIN(tst_OnlineUpdate)
#include "tst_onlineupdate.moc"
