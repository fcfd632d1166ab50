// The presets file as the program and the build leave it: a preset save
// changes its own line and nothing else, and the build's factory presets
// never replace the presets a user painted.

#include "KeyColorPresetFile.h"
#include "ResetEachCase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using Colors = KeyColorPresetFile::Colors;

namespace {
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A table that paints every key of preset N with (N, 10 * N + shade, 200).
QByteArray table(int shade)
{
    QByteArray text;
    for (int preset = 1; preset <= KeyColorPresetFile::kPresetCount; ++preset)
        text += QByteArray::number(preset) + " * " + QByteArray::number(preset) + ' '
                + QByteArray::number(10 * preset + shade) + " 200\n";
    return text;
}
} // namespace

class tst_KeyColorPresetFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writeChangesOnlyItsLine_data();
    void writeChangesOnlyItsLine();
    void unwritableFileReportsFailure();
    void buildKeepsPaintedPresets();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_KeyColorPresetFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_KeyColorPresetFile::writeChangesOnlyItsLine_data()
{
    QTest::addColumn<QByteArray>("before"); // "-": no file
    QTest::addColumn<QByteArray>("after");  // with preset 1 and 2 saved

    QTest::newRow("no file") << QByteArray("-")
                             << QByteArray("[General]\nrgbPresuppose1=7#1#2#3|\nrgbPresuppose2=8#4#5#6|\n");
    QTest::newRow("as the program writes it")
        << QByteArray("[General]\nrgbPresuppose1=1#1#1#1|\nrootPresuppose1=2#2#2#2|\n")
        << QByteArray("[General]\nrgbPresuppose1=7#1#2#3|\nrootPresuppose1=2#2#2#2|\nrgbPresuppose2=8#4#5#6|\n");
    QTest::newRow("a malformed line, a comment and another section")
        << QByteArray("; mine\n[General]\nrgbPresuppose1=1#1#1#1|\nthis line is garbage\n"
                      "rootPresuppose1=2#2#2#2|\n\n[Other]\nx=\"a, b\"\n")
        << QByteArray("; mine\n[General]\nrgbPresuppose1=7#1#2#3|\nthis line is garbage\n"
                      "rootPresuppose1=2#2#2#2|\nrgbPresuppose2=8#4#5#6|\n\n[Other]\nx=\"a, b\"\n");
    QTest::newRow("an unterminated section header")
        << QByteArray("[General]\nrgbPresuppose1=1#1#1#1|\n[Oth\nrootPresuppose1=2#2#2#2|\n")
        << QByteArray("[General]\nrgbPresuppose1=7#1#2#3|\n[Oth\nrootPresuppose1=2#2#2#2|\nrgbPresuppose2=8#4#5#6|\n");
    QTest::newRow("keys before any section, Windows line ends, no last line end")
        << QByteArray("rgbPresuppose1=1#1#1#1|\r\nrootPresuppose1=2#2#2#2|\r\n[Other]\r\nrgbPresuppose2=x")
        << QByteArray("rgbPresuppose1=7#1#2#3|\r\nrootPresuppose1=2#2#2#2|\r\nrgbPresuppose2=8#4#5#6|\r\n"
                      "[Other]\r\nrgbPresuppose2=x");
    QTest::newRow("only another section")
        << QByteArray("[Other]\nx=1\n") << QByteArray("[General]\nrgbPresuppose1=7#1#2#3|\n"
                                                      "rgbPresuppose2=8#4#5#6|\n\n[Other]\nx=1\n");
}

void tst_KeyColorPresetFile::writeChangesOnlyItsLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    const QString path = m_dir->filePath(QStringLiteral("config/settings.ini"));
    if (before != "-") {
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("config"))));
        QVERIFY(writeFile(path, before));
    }
    const KeyColorPresetFile file(path);
    const Colors first{{7, QColor(1, 2, 3)}};
    const Colors second{{8, QColor(4, 5, 6)}};
    QVERIFY(file.write(KeyColorPresetFile::userKey(0), first));
    QVERIFY(file.write(KeyColorPresetFile::userKey(1), second));
    QCOMPARE(readFile(path), after);
    QCOMPARE(file.read(KeyColorPresetFile::userKey(0)), first);
    QCOMPARE(file.read(KeyColorPresetFile::userKey(1)), second);
    if (before != "-" && before.contains("rootPresuppose1"))
        QCOMPARE(file.read(KeyColorPresetFile::factoryKey(0)), (Colors{{2, QColor(2, 2, 2)}}));
    // Nothing beside the file.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("config"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("settings.ini")});
}

void tst_KeyColorPresetFile::unwritableFileReportsFailure()
{
    // A folder where the file should be, and a folder that cannot be made.
    const QString folder = m_dir->filePath(QStringLiteral("settings.ini"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
    const QString underAFile = m_dir->filePath(QStringLiteral("file/settings.ini"));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("file")), "not a folder"));
    for (const QString &path : {folder, underAFile}) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not written")));
        QVERIFY(!KeyColorPresetFile(path).write(KeyColorPresetFile::userKey(0), {{1, Qt::red}}));
    }
    QVERIFY(QFileInfo(folder + QStringLiteral("/inside")).isDir());
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("file"))), QByteArray("not a folder"));
}

void tst_KeyColorPresetFile::buildKeepsPaintedPresets()
{
    const QString tablePath = m_dir->filePath(QStringLiteral("table.txt"));
    const QString path = m_dir->filePath(QStringLiteral("bin/config/settings.ini"));
    const auto build = [&](int shade) {
        if (!writeFile(tablePath, table(shade)))
            return false;
        QProcess presetgen;
        // As the build runs it: leaks in a build tool are no finding.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        presetgen.setProcessEnvironment(environment);
        presetgen.start(QStringLiteral(PRESETGEN), {tablePath, path});
        return presetgen.waitForFinished(30000) && presetgen.exitStatus() == QProcess::NormalExit
               && presetgen.exitCode() == 0;
    };
    const KeyColorPresetFile file(path);
    const auto colourOfKey0 = [&file](const QString &key) { return file.read(key).value(0); };

    // The first build writes the file: user's presets as the factory's.
    QVERIFY(build(0));
    for (int i = 0; i < KeyColorPresetFile::kPresetCount; ++i) {
        QCOMPARE(colourOfKey0(KeyColorPresetFile::factoryKey(i)), QColor(i + 1, 10 * (i + 1), 200));
        QCOMPARE(file.read(KeyColorPresetFile::userKey(i)), file.read(KeyColorPresetFile::factoryKey(i)));
    }

    // The user paints preset 2; the file holds a line of someone else's.
    Colors painted = file.read(KeyColorPresetFile::userKey(1));
    painted.insert(0, QColor(9, 9, 9));
    QVERIFY(file.write(KeyColorPresetFile::userKey(1), painted));
    QVERIFY(writeFile(path, readFile(path) + "\n[Other]\nx=1\n"));
    const QByteArray beforeRebuild = readFile(path);

    // A build with the same table leaves the file as it is.
    QVERIFY(build(0));
    QCOMPARE(readFile(path), beforeRebuild);

    // A new table: the factory presets follow it, and so do the user's
    // presets that were never painted; the painted one and the rest stay.
    QVERIFY(build(1));
    for (int i = 0; i < KeyColorPresetFile::kPresetCount; ++i) {
        const QColor fresh(i + 1, 10 * (i + 1) + 1, 200);
        QCOMPARE(colourOfKey0(KeyColorPresetFile::factoryKey(i)), fresh);
        QCOMPARE(colourOfKey0(KeyColorPresetFile::userKey(i)), i == 1 ? QColor(9, 9, 9) : fresh);
    }
    QCOMPARE(file.read(KeyColorPresetFile::userKey(1)), painted);
    QVERIFY(readFile(path).endsWith("\n[Other]\nx=1\n"));

    // A file the user removed comes back.
    QVERIFY(QFile::remove(path));
    QVERIFY(build(1));
    QCOMPARE(colourOfKey0(KeyColorPresetFile::userKey(1)), QColor(2, 21, 200));
}

TANDRY_TEST_GUILESS_MAIN(tst_KeyColorPresetFile)
#include "tst_keycolorpresetfile.moc"
