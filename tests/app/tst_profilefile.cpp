/*
 * Checks the stored form of a profile, which is compact JSON with each byte XORed with one fixed
 * key, and the reading and writing of such files. Encoding and decoding are tested on bytes in
 * memory first, then against a sample file, then through real writes in temporary folders. The
 * failure tests ask for two things together: an error text, and old data left as it was, both in
 * the caller's object and on disk.
 */
#include "ProfileFile.h"
#include "ResetEachCase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// XOR with the same key undoes itself, so this both scrambles and restores. With key 0x5A the
// opening brace 0x7B becomes 0x21, and 0x21 becomes 0x7B again. The bytes are taken by value, so
// the caller's array stays unchanged.
QByteArray scrambledWith(QByteArray bytes, char key)
{
    for (char &b : bytes)
        b ^= key;
    return bytes;
}

// A file that can't be opened gives the same empty result as an empty file, so compare the result
// with content that is not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes writes past `bytes` fail for this process, as a full disk would;
// root ignores permission bits, but not this limit.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead,
        // so it has to be ignored before the limit is lowered.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit changes; the hard limit stays as it was, so the destructor can raise
        // the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first, so that no write can raise the signal once its old handler is
        // in place.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

class tst_ProfileFile : public QObject
{
    Q_OBJECT

private slots:
    void encodesCompactJsonXoredWithFixedKey();
    void decodeRefusesWhatIsNoProfile_data();
    void decodeRefusesWhatIsNoProfile();
    void storedSampleStillReads();
    void writeReplacesFileAndReadsBack();
    void failedWriteKeepsOldFile();
    void writeIntoMissingFolderFails();
};

void tst_ProfileFile::encodesCompactJsonXoredWithFixedKey()
{
    const QJsonObject profile{{"ProfileName", "办公"},
                              {"KeyboardRGB", QJsonObject{{"rgb-mode", 3}, {"rgb-direction", true}}}};
    const QByteArray text = QJsonDocument(profile).toJson(QJsonDocument::Compact);

    const QByteArray stored = ProfileFile::encode(profile);
    QCOMPARE(stored.size(), text.size());
    QVERIFY(!stored.contains("ProfileName"));
    // Undone with the test's own XOR, not with decode: a round trip alone would also pass if
    // encode and decode both switched to another key.
    QCOMPARE(scrambledWith(stored, 0x5A), text);

    QJsonObject decoded;
    QString error;
    QVERIFY(ProfileFile::decode(stored, decoded, error));
    QCOMPARE(decoded, profile);
}

void tst_ProfileFile::decodeRefusesWhatIsNoProfile_data()
{
    QTest::addColumn<QByteArray>("stored");
    const auto scrambled = [](const char *text) { return scrambledWith(text, 0x5A); };
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("empty object") << scrambled("{}");
    QTest::newRow("array") << scrambled("[{\"ProfileName\":\"a\"}]");
    QTest::newRow("not JSON") << scrambled("ProfileName=a");
    QTest::newRow("cut short") << scrambled("{\"ProfileName\":\"a\",\"KeyboardRGB\":{");
    // Unscrambled text is not accepted as a second format: decoding turns its opening brace 0x7B
    // into 0x21, which can't start a JSON document.
    QTest::newRow("plain JSON") << QByteArray("{\"ProfileName\":\"a\"}");
    // Scrambled with 0x33 and decoded with 0x5A, the brace 0x7B comes out as 0x12, so the text
    // fails to parse.
    QTest::newRow("other key") << scrambledWith("{\"ProfileName\":\"a\"}", 0x33);
}

void tst_ProfileFile::decodeRefusesWhatIsNoProfile()
{
    QFETCH(QByteArray, stored);
    // Filled beforehand to show that a refused decode leaves the caller's object alone and does
    // not clear it.
    QJsonObject profile{{"kept", 1}};
    QString error;
    QVERIFY(!ProfileFile::decode(stored, profile, error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(profile, (QJsonObject{{"kept", 1}}));
}

void tst_ProfileFile::storedSampleStillReads()
{
    // Written once by an earlier build; every later build must read it.
    const QString path = QFINDTESTDATA("data/sample.kb");
    QVERIFY(!path.isEmpty());
    QJsonObject profile;
    QString error;
    QVERIFY2(ProfileFile::read(path, profile, error), qPrintable(error));

    QCOMPARE(profile.value("ProfileName").toString(), QStringLiteral("游戏"));
    QCOMPARE(profile.value("KeyboardRGB").toObject(), (QJsonObject{{"rgb-mode", 3},
                                                                   {"rgb-luminance", 4},
                                                                   {"rgb-speed", 2},
                                                                   {"rgb-sleep", 10},
                                                                   {"rgb-direction", true}}));
    QCOMPARE(profile.value("KeyPerformance").toObject().value("global-key-touch").toDouble(), 1234.5);
    QCOMPARE(profile.value("KeyCustom").toObject().value("fn1-layout").toObject(), (QJsonObject{{"2", 137}}));
    QCOMPARE(
        profile.value("KeyTouchDB").toObject().value("34").toObject(),
        (QJsonObject{
            {"work-mode", 2}, {"keyTouchDis", 1200}, {"quickTouchPressDis", 250}, {"quickTouchUpDis", 400}}));

    const QJsonObject advanced = profile.value("AdvancedKey").toObject();
    // Counts the eight entries; the lines below look into four of them.
    QCOMPARE(advanced.size(), 8);
    QCOMPARE(advanced.value("30").toObject().value("touchDis").toArray(), (QJsonArray{0.5, 1.25, 3.3, 3.8}));
    QCOMPARE(advanced.value("30").toObject().value("triggerValue").toArray().at(1).toString(),
             QStringLiteral("0110000"));
    QCOMPARE(advanced.value("31").toObject(),
             (QJsonObject{{"bindItem", "MT"}, {"pressType", 63}, {"clickType", 4}, {"delay", 200}}));
    QCOMPARE(advanced.value("39").toObject(), (QJsonObject{{"bindItem", "RS"}, {"switchType", 40}}));
    QCOMPARE(advanced.value("41").toObject().value("macroName").toString(), QStringLiteral("20240101120000"));
}

void tst_ProfileFile::writeReplacesFileAndReadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.kb");
    QString error;
    // The first content is the longer one, so a write that did not cut the file would leave a tail
    // behind and fail the byte comparison.
    QVERIFY(ProfileFile::write(path, {{"ProfileName", "long old content"}}, error));
    const QJsonObject shorter{{"ProfileName", "b"}};
    QVERIFY(ProfileFile::write(path, shorter, error));

    QCOMPARE(fileBytes(path), ProfileFile::encode(shorter));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.kb"});
}

void tst_ProfileFile::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.kb");
    const QJsonObject old{{"ProfileName", "a"}};
    QString error;
    QVERIFY(ProfileFile::write(path, old, error));

    // The encoded profile takes 4114 bytes, 4096 for the name and 18 around it, so it can't fit
    // under the limit of 1024.
    const QJsonObject big{{"ProfileName", QString(4096, QLatin1Char('x'))}};
    bool written = true;
    {
        // The limit holds for the whole process, including a test log written to a file. The block
        // lifts it before the checks below can report something.
        FileSizeLimit limit(1024);
        written = ProfileFile::write(path, big, error);
    }
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(fileBytes(path), ProfileFile::encode(old));
    // A single name in the folder shows that the failed write left no visible temporary file
    // beside the profile.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.kb"});
}

void tst_ProfileFile::writeIntoMissingFolderFails()
{
    QTemporaryDir dir;
    // A plain file takes the folder's name, so the folder can be neither found nor created,
    // whatever rights the test runs with.
    QFile blocker(dir.filePath("LocalProfile"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QString error;
    QVERIFY(!ProfileFile::write(dir.filePath("LocalProfile/a.kb"), {{"ProfileName", "a"}}, error));
    QVERIFY(!error.isEmpty());
}

TANDRY_TEST_GUILESS_MAIN(tst_ProfileFile)
#include "tst_profilefile.moc"
