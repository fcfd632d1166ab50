/*
 * Runs the downloader against a loopback HTTP server and checks how each transfer ends: error
 * code, byte count, files left on disk and progress signals. A case tells the server what to serve
 * under a path and in which mode, builds a Downloader for that URL with a target in a temporary
 * folder, and usually hands it to a helper that blocks until the finish signal. The server lives
 * as long as the test object, while the folder is new for each data row. The percentage arithmetic
 * is also tested alone, without a transfer.
 */
#include "Downloader.h"
#include "LoopbackHttpServer.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Mode = LoopbackHttpServer::Mode;
using Error = Downloader::Error;

namespace {
// At least 64 KiB of varied text behind a four-byte prefix. The numbers step by 7919 modulo
// 1000003 (0, 7919, 15838 and so on), so a lost or swapped part changes the digest. The last
// append may run a few bytes past 65536, so sizes must be taken from kBody.size().
const QByteArray kBody = [] {
    // The literal is split because a hex escape takes in the hex digits that follow it: in one
    // piece, the E would become part of the escape.
    QByteArray bytes("\x7f"
                     "ELF");
    for (int i = 0; bytes.size() < 64 * 1024; ++i)
        bytes += QByteArray::number(i * 7919 % 1000003) + ',';
    return bytes;
}();

QString hexOf(const QByteArray &bytes, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}
} // namespace

class tst_Downloader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void completeDownload_data();
    void completeDownload();
    void refusedDownload_data();
    void refusedDownload();
    void bytesWithoutALength();
    void stalledTransferTimesOut();
    void unwritableTargetFailsWithoutRequest();
    void failureRemovesAStaleFile();
    void contentIsTakenOnce();
    void progressPercent_data();
    void progressPercent();

private:
    // Runs one download of `path` into the folder and waits for its end.
    void download(Downloader &downloader);

    LoopbackHttpServer m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Downloader::initTestCase()
{
    // Requests go straight to the loopback server, whatever proxy the application would use
    // otherwise.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // Qt reports progress at most every 100 ms or so: parts far enough apart.
    m_server.setChunkDelayMs(60);
}

void tst_Downloader::init()
{
    // init() runs before each data row. Assigning the new folder destroys the old QTemporaryDir,
    // which removes its directory with all its files, so no row sees what another has left.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The spy is connected before the start and wait() needs an emission that comes after its own
// call, so a Downloader that reported from inside startDownload() would time out here. A failed
// check returns from this helper only: the calling test goes on, though the case already counts as
// failed.
void tst_Downloader::download(Downloader &downloader)
{
    QSignalSpy finished(&downloader, &Downloader::downloadFinish);
    downloader.startDownload();
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.count(), 1);
    QVERIFY(downloader.isFinished());
}

void tst_Downloader::completeDownload_data()
{
    // Modes travel as int, which QVariant knows without a declaration, and are cast back after
    // QFETCH.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("algorithm"); // "", "sha256", "md5", "MD5" (upper-case hex)
    QTest::addColumn<bool>("progress");
    QTest::addColumn<bool>("limited"); // proven end required, limit the body's size

    QTest::newRow("good, no checks") << int(Mode::Good) << QString() << true << false;
    QTest::newRow("good, sha256") << int(Mode::Good) << "sha256" << true << false;
    QTest::newRow("slow chunks, md5 in capitals") << int(Mode::SlowChunks) << "MD5" << true << false;
    // Without a length there is no total to work out a percentage from, so progress is false in
    // both NoLength rows. In the last row the digest replaces the length as proof that the body is
    // whole.
    QTest::newRow("no length") << int(Mode::NoLength) << "sha256" << false << false;
    QTest::newRow("length proves the end, at the limit") << int(Mode::Good) << QString() << true << true;
    QTest::newRow("digest proves the end, at the limit") << int(Mode::NoLength) << "sha256" << false << true;
}

void tst_Downloader::completeDownload()
{
    QFETCH(int, mode);
    QFETCH(QString, algorithm);
    QFETCH(bool, progress);
    QFETCH(bool, limited);

    m_server.serve(QStringLiteral("/file"), kBody, Mode(mode));
    const QString target = m_dir->filePath(QStringLiteral("file"));
    Downloader downloader(m_server.baseUrl().resolved(QUrl(QStringLiteral("file"))), target);
    // The limit equals the body's size to the byte: a body may be as large as the maximum. The
    // refused counterpart, one byte less, is in refusedDownload_data().
    if (limited) {
        downloader.setProvenEndRequired(true);
        downloader.setMaximumSize(kBody.size());
    }
    downloader.setRequiredPrefix(QByteArrayLiteral("\x7f"
                                                   "ELF"));
    if (algorithm.toLower() == QLatin1String("sha256"))
        downloader.setExpectedDigest(QCryptographicHash::Sha256, hexOf(kBody, QCryptographicHash::Sha256));
    // The digest goes in as capitals although hexOf() gives lower case, so the comparison must not
    // depend on the case of the hex digits.
    if (algorithm.toLower() == QLatin1String("md5"))
        downloader.setExpectedDigest(QCryptographicHash::Md5,
                                     hexOf(kBody, QCryptographicHash::Md5).toUpper());
    QSignalSpy percents(&downloader, &Downloader::updateProgressBarValue);
    download(downloader);

    QVERIFY2(downloader.succeeded(), qPrintable(downloader.errorString()));
    QCOMPARE(downloader.error(), Error::None);
    QCOMPARE(downloader.bytesReceived(), qint64(kBody.size()));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kBody);
    // Nothing but the file itself is left in the folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file")});

    // An empty list passes too, as no percentage is promised without a length.
    if (!progress) {
        // Nothing moves the bar before the end.
        for (const QList<QVariant> &percent : percents)
            QCOMPARE(percent.at(0).toInt(), 100);
        return;
    }
    QVERIFY(!percents.isEmpty());
    QCOMPARE(percents.last().at(0).toInt(), 100);
    // Equal values in a row are allowed, a step back is not.
    int previous = 0;
    for (const QList<QVariant> &percent : percents) {
        QVERIFY(percent.at(0).toInt() >= previous);
        previous = percent.at(0).toInt();
    }
    // The parts are spaced out in time in this mode, so values strictly between 0 and 100 can be
    // expected. The set drops repeats: 25, 25, 50 would count as two.
    if (Mode(mode) == Mode::SlowChunks) {
        QSet<int> between;
        for (const QList<QVariant> &percent : percents) {
            if (percent.at(0).toInt() > 0 && percent.at(0).toInt() < 100)
                between << percent.at(0).toInt();
        }
        QVERIFY2(between.size() >= 2, "the bar moves while the parts arrive");
    }
}

void tst_Downloader::refusedDownload_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("checkDigest");
    QTest::addColumn<QString>("digest");    // sha256 in hex
    QTest::addColumn<QList<int>>("errors"); // any of these
    QTest::addColumn<qint64>("limit");      // size limit, 0 for none
    QTest::addColumn<bool>("provenEnd");    // a proven end required

    const QString digest = hexOf(kBody, QCryptographicHash::Sha256);
    // Same length and same prefix as kBody; only the last byte, a comma, becomes x. That leaves
    // the digest as the one check that can tell them apart.
    const QByteArray other = kBody.left(kBody.size() - 1) + 'x';
    // Turns the typed error list into the ints of its column and lets a row leave out the limit
    // and the proven end.
    auto row = [](const char *name, Mode mode, const QByteArray &body, bool check, const QString &hex,
                  QList<Error> errors, qint64 limit = 0, bool provenEnd = false) {
        QList<int> codes;
        for (Error e : errors)
            codes << int(e);
        QTest::newRow(name) << int(mode) << body << check << hex << codes << limit << provenEnd;
    };
    row("404", Mode::NotFound, kBody, false, {}, {Error::HttpStatus});
    // Qt may notice the early close itself or leave it to the length check.
    row("truncated body", Mode::Truncated, kBody, false, {}, {Error::Network, Error::Incomplete});
    row("server hangs up", Mode::HangUp, kBody, false, {}, {Error::Network});
    // This body lacks the required prefix as well, so emptiness has to be reported ahead of
    // unexpected content.
    row("empty body", Mode::Good, {}, false, {}, {Error::Empty});
    row("wrong digest", Mode::Good, other, true, digest, {Error::DigestMismatch});
    // Setting an empty digest is a demand that no body meets, not the same as setting none: even
    // kBody is refused.
    row("empty digest asked for", Mode::Good, kBody, true, {}, {Error::DigestMismatch});
    // Still 64 characters long, but the first two are no hex digits.
    row("malformed digest", Mode::Good, kBody, true, "zz" + digest.mid(2), {Error::DigestMismatch});
    // 62 of 64 hex digits stand for 31 of 32 bytes: a matching beginning is not enough.
    row("short digest", Mode::Good, kBody, true, digest.left(62), {Error::DigestMismatch});
    row("not the expected kind", Mode::Good, "<html>Not here</html>", false, {}, {Error::UnexpectedContent});
    // One byte below the body's size, so the body exceeds the limit by the smallest possible
    // amount.
    const qint64 under = kBody.size() - 1;
    row("announced beyond the limit", Mode::Good, kBody, false, {}, {Error::TooLarge}, under);
    // The digest is the right one, which leaves the size as the only reason to refuse.
    row("sent beyond the limit, no length", Mode::NoLength, kBody, true, digest, {Error::TooLarge}, under);
    row("slowly beyond the limit, no length", Mode::SlowChunksNoLength, kBody, false, {}, {Error::TooLarge},
        under);
    // Cut or whole, a body that ends with its connection proves nothing.
    row("no length, no digest, cut", Mode::CutNoLength, kBody, false, {}, {Error::Unverifiable}, 0, true);
    row("no length, no digest, whole", Mode::NoLength, kBody, false, {}, {Error::Unverifiable}, 0, true);
    // With a digest set, the missing length is no longer the error; the cut shows as a mismatch
    // instead.
    row("no length, cut, digest", Mode::CutNoLength, kBody, true, digest, {Error::DigestMismatch}, 0, true);
}

void tst_Downloader::refusedDownload()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, body);
    QFETCH(bool, checkDigest);
    QFETCH(QString, digest);
    QFETCH(QList<int>, errors);
    QFETCH(qint64, limit);
    QFETCH(bool, provenEnd);

    m_server.serve(QStringLiteral("/refused"), body, Mode(mode));
    const QString target = m_dir->filePath(QStringLiteral("refused"));
    Downloader downloader(m_server.baseUrl().resolved(QUrl(QStringLiteral("refused"))), target);
    // Rows without a limit pass 0, which means none, so the call needs no condition.
    downloader.setMaximumSize(limit);
    downloader.setProvenEndRequired(provenEnd);
    downloader.setRequiredPrefix(QByteArrayLiteral("\x7f"
                                                   "ELF"));
    if (checkDigest)
        downloader.setExpectedDigest(QCryptographicHash::Sha256, digest);
    download(downloader);

    QVERIFY(!downloader.succeeded());
    QVERIFY2(errors.contains(int(downloader.error())), qPrintable(downloader.errorString()));
    QVERIFY(!downloader.errorString().isEmpty());
    QVERIFY(!QFile::exists(target));
    // Hidden files are listed too, so a partial file under another name in this folder would show.
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// While the size is unknown, bytesProgress still carries the received count, with -1 in place of
// the total.
void tst_Downloader::bytesWithoutALength()
{
    m_server.serve(QStringLiteral("/parts"), kBody, Mode::SlowChunksNoLength);
    const QString target = m_dir->filePath(QStringLiteral("parts"));
    Downloader downloader(m_server.baseUrl().resolved(QUrl(QStringLiteral("parts"))), target);
    downloader.setExpectedDigest(QCryptographicHash::Sha256, hexOf(kBody, QCryptographicHash::Sha256));
    QSignalSpy bytes(&downloader, &Downloader::bytesProgress);
    download(downloader);
    QVERIFY2(downloader.succeeded(), qPrintable(downloader.errorString()));

    // The count grows part by part, with no total to go with it before the
    // end (Qt's last report may give the size it then knows).
    QSet<qint64> between;
    qint64 previous = 0;
    for (const QList<QVariant> &report : bytes) {
        const qint64 received = report.at(0).toLongLong();
        QVERIFY(received >= previous);
        previous = received;
        if (received > 0 && received < kBody.size()) {
            between << received;
            QCOMPARE(report.at(1).toLongLong(), qint64(-1));
        }
    }
    QCOMPARE(previous, qint64(kBody.size()));
    QVERIFY2(between.size() >= 2, "the count moves while the parts arrive");
}

// The clock starts before the request, so the time measured covers the whole transfer and cannot
// be shorter than the timeout by more than timer error. The wait in download() has to outlast the
// 300 ms.
void tst_Downloader::stalledTransferTimesOut()
{
    m_server.serve(QStringLiteral("/stall"), kBody, Mode::Stall);
    const QString target = m_dir->filePath(QStringLiteral("stall"));
    Downloader downloader(m_server.baseUrl().resolved(QUrl(QStringLiteral("stall"))), target);
    downloader.setTransferTimeout(300);
    QElapsedTimer clock;
    clock.start();
    download(downloader);
    QCOMPARE(downloader.error(), Error::Timeout);
    QVERIFY(clock.elapsed() >= 250); // coarse timers may fire a little early
    QVERIFY(!QFile::exists(target));
}

// Does not use download(), as it must look at the spy between startDownload() and the event loop.
// The parent folders of the target do not exist and are not created for it, so the file error
// comes before a request is sent.
void tst_Downloader::unwritableTargetFailsWithoutRequest()
{
    // The server is shared by all cases here, so the request list is measured against its earlier
    // size, not against zero.
    const int before = m_server.requests().size();
    const QString target = m_dir->filePath(QStringLiteral("missing/folder/file"));
    m_server.serve(QStringLiteral("/file"), kBody);
    Downloader downloader(m_server.baseUrl().resolved(QUrl(QStringLiteral("file"))), target);
    QSignalSpy finished(&downloader, &Downloader::downloadFinish);
    downloader.startDownload();
    QVERIFY(finished.isEmpty()); // reported from the event loop, after the caller's own steps
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(downloader.error(), Error::File);
    QCOMPARE(m_server.requests().size(), before);
}

// A failed download must not leave an older file under the target name, where a caller could take
// it for the new answer.
void tst_Downloader::failureRemovesAStaleFile()
{
    const QString target = m_dir->filePath(QStringLiteral("doc.json"));
    QFile stale(target);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("{\"lastVersion\": \"9.9\"}");
    stale.close();
    Downloader downloader(m_server.baseUrl().resolved(QUrl(QStringLiteral("nothing-here.json"))), target);
    download(downloader);
    QCOMPARE(downloader.error(), Error::HttpStatus);
    QVERIFY(!QFile::exists(target));
}

// takeContent() hands over the bytes and removes the file, so a second call finds nothing and
// gives an empty array, the same as after a failed download.
void tst_Downloader::contentIsTakenOnce()
{
    m_server.serve(QStringLiteral("/once"), kBody);
    const QString target = m_dir->filePath(QStringLiteral("once"));
    Downloader downloader(m_server.baseUrl().resolved(QUrl(QStringLiteral("once"))), target);
    download(downloader);
    QCOMPARE(downloader.takeContent(), kBody);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(downloader.takeContent(), QByteArray());

    Downloader failed(m_server.baseUrl().resolved(QUrl(QStringLiteral("nothing-here"))), target);
    download(failed);
    QCOMPARE(failed.takeContent(), QByteArray());
}

// The percentage is cut off, not rounded: 2 of 3 is 66.67 and gives 66, 999 of 1000 is 99.9 and
// gives 99. So 100 is not shown before the last byte.
void tst_Downloader::progressPercent_data()
{
    QTest::addColumn<qlonglong>("received");
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<int>("percent"); // -1: nothing emitted

    QTest::newRow("1 of 3") << 1LL << 3LL << 33;
    QTest::newRow("2 of 3") << 2LL << 3LL << 66;
    QTest::newRow("none yet") << 0LL << 500LL << 0;
    QTest::newRow("all") << 500LL << 500LL << 100;
    QTest::newRow("999 of 1000") << 999LL << 1000LL << 99;
    // Both values exceed 2147483647, the largest signed 32-bit number.
    QTest::newRow("beyond 32 bits") << 3000000000LL << 6000000000LL << 50;
    QTest::newRow("unknown total") << 10LL << -1LL << -1;
    // Dividing by this total is impossible; like an unknown one it gives -1 and no signal.
    QTest::newRow("zero total") << 0LL << 0LL << -1;
}

void tst_Downloader::progressPercent()
{
    QFETCH(qlonglong, received);
    QFETCH(qlonglong, total);
    QFETCH(int, percent);

    QCOMPARE(Downloader::progressPercent(received, total), percent);
    // This object is never started, so an empty URL will do; the progress slot is called by hand.
    Downloader downloader(QUrl(), m_dir->filePath(QStringLiteral("unused")));
    QSignalSpy spy(&downloader, &Downloader::updateProgressBarValue);
    downloader.downloadProgress(received, total);
    if (percent < 0) {
        QVERIFY(spy.isEmpty());
    } else {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), percent);
    }
}

TANDRY_TEST_GUILESS_MAIN(tst_Downloader)
#include "tst_downloader.moc"
