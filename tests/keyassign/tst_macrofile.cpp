/*
 * Pins down the macro CSV format to the byte, and with it the rules for reading: header match,
 * skipped lines, dropped labels, clamped delays, text encoding, permitted names and the folder
 * scan. Each case gets a new sandbox from init() and works on real files inside it. Step lists are
 * written as text such as "A,DOWN,80;A,UP,120", which stepsOf() turns into steps and describe()
 * turns back, so they compare as strings. A comma as key label does not fit that notation and is
 * handled by hand. The locale's codec is shared by the whole process, so it is saved and put back
 * around each case.
 */
#include "MacroFile.h"
#include "MacroFolder.h"
#include "MacroKeyTable.h"
#include "MacroTestKit.h"
#include "ResetEachCase.h"

#include <QTextCodec>

// Lets the status travel through a test data column and QFETCH. The macro has to stand outside any
// namespace and before the first such use.
Q_DECLARE_METATYPE(MacroFile::Status)

class TestMacroFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void savesByteExactly();
    void writeReadWriteIsIdentical();
    void reads_data();
    void reads();
    void keepsTheFirst250Steps();
    void arrowsSurviveAnyLocale();
    void oldFileReadInLocalCodePage();
    void writeFailureIsReported();
    void names_data();
    void names();
    void readByNameRefusesPaths();
    void folderScanSkipsBadFiles();
    void folderIsCreatedOnce();
    void keyTable();

private:
    std::unique_ptr<MacroSandbox> m_box;
    // Not owned; Qt keeps the codec objects. Holds the codec that cleanup() puts back.
    QTextCodec *m_localCodec = nullptr;
};

void TestMacroFile::init()
{
    m_box = std::make_unique<MacroSandbox>();
    m_localCodec = QTextCodec::codecForLocale();
}

void TestMacroFile::cleanup()
{
    // cleanup() runs even when a check has ended the test early, so a changed codec cannot leak
    // into the next case.
    QTextCodec::setCodecForLocale(m_localCodec);
    m_box.reset();
}

void TestMacroFile::savesByteExactly()
{
    const QString path = m_box->macroPath("m");
    QVERIFY(MacroFile::write(path, stepsOf("A,DOWN,80;A,UP,120;B,DOWN,10")));
    QCOMPARE(readAll(path), kBom + kHeaderLine + "A,DOWN,80\r\nA,UP,120\r\nB,DOWN,10\r\n");

    // The comma key is quoted; delays beyond the keyboard's field are clamped.
    MACRO_Key comma;
    comma.keyName = ",";
    comma.keyDown = true;
    comma.delay = 5000;
    QCOMPARE(MacroFile::encode({comma}), kBom + kHeaderLine + "\",\",DOWN,4095\r\n");
    // An empty macro still gets the mark and the header line.
    QCOMPARE(MacroFile::encode({}), kBom + kHeaderLine);
}

void TestMacroFile::writeReadWriteIsIdentical()
{
    const QString steps = "L-Shift,DOWN,15;,,DOWN,0;\u2191,UP,4095;',UP,3;\\,DOWN,10";
    QList<MACRO_Key> list;
    for (const QString &part : steps.split(';')) {
        // describe() cannot split the comma label; build it by hand.
        const int last = part.lastIndexOf(',');
        // Searching from the right keeps a comma label whole. In ",,DOWN,0" the last comma is at 6
        // and the one before it at 1, so the label is the first character and the state is the
        // four characters from 2 on.
        const int middle = part.lastIndexOf(',', last - 1);
        MACRO_Key s;
        s.keyName = part.left(middle);
        s.keyDown = part.mid(middle + 1, last - middle - 1) == "DOWN";
        s.delay = part.mid(last + 1).toInt();
        list << s;
    }
    const QString first = m_box->path("first.csv");
    const QString second = m_box->path("second.csv");
    QVERIFY(MacroFile::write(first, list));
    const MacroFile::ReadResult read = MacroFile::read(first);
    QCOMPARE(read.status, MacroFile::Status::Ok);
    QCOMPARE(describe(read.steps), describe(list));
    QVERIFY(MacroFile::write(second, read.steps));
    // Equal bytes show that reading lost nothing the writer puts down, quoting and line ends
    // included.
    QCOMPARE(readAll(second), readAll(first));
}

void TestMacroFile::reads_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<MacroFile::Status>("status");
    QTest::addColumn<QString>("steps");
    // Counts lines that do not come down to three fields. A line with three fields but an unknown
    // label is dropped too, yet it is listed under "unknown" and not counted here.
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QStringList>("unknown");

    using S = MacroFile::Status;
    const QByteArray h = "Key,Key UP/DOWN,Delay(ms)\r\n";
    QTest::newRow("written form") << kBom + h + "A,DOWN,80\r\nA,UP,120\r\n"
                                  << S::Ok << "A,DOWN,80;A,UP,120" << 0 << QStringList();
    QTest::newRow("old form, no mark, LF")
        << h + "A,DOWN,5\nB,UP,6" << S::Ok << "A,DOWN,5;B,UP,6" << 0 << QStringList();
    QTest::newRow("empty file") << QByteArray() << S::BadHeader << "" << 0 << QStringList();
    QTest::newRow("spaces in header") << QByteArray("Key, Key UP/DOWN, Delay(ms)\r\nA,DOWN,5\r\n")
                                      << S::BadHeader << "" << 0 << QStringList();
    QTest::newRow("lower-case header")
        << QByteArray("key,Key UP/DOWN,Delay(ms)\r\n") << S::BadHeader << "" << 0 << QStringList();
    // Empty fields are thrown out before the header is compared, so stray commas do no harm,
    // whereas spaces or another letter case do.
    QTest::newRow("header with empty fields") << QByteArray(",Key,,Key UP/DOWN,Delay(ms),\r\nA,UP,1\r\n")
                                              << S::Ok << "A,UP,1" << 0 << QStringList();
    QTest::newRow("down in lower case is a release") << h + "A,down,5\r\n"
                                                     << S::Ok << "A,UP,5" << 0 << QStringList();
    // With its empty field gone, "A,,5" has two fields left and is skipped; reading goes on with
    // the next line.
    QTest::newRow("empty middle field") << h + "A,,5\r\nB,DOWN,1\r\n"
                                        << S::Ok << "B,DOWN,1" << 1 << QStringList();
    QTest::newRow("nothing after last comma") << h + "A,DOWN,\r\n" << S::Ok << "" << 1 << QStringList();
    QTest::newRow("four fields") << h + "A,DOWN,5,6\r\n" << S::Ok << "" << 1 << QStringList();
    // Four parts, one of them empty, come down to a valid three.
    QTest::newRow("empty part dropped") << h + "A,,DOWN,10\r\n" << S::Ok << "A,DOWN,10" << 0 << QStringList();
    QTest::newRow("blank line") << h + "\r\nA,UP,2\r\n" << S::Ok << "A,UP,2" << 1 << QStringList();
    QTest::newRow("delay not a number") << h + "A,DOWN,x\r\n" << S::Ok << "A,DOWN,0" << 0 << QStringList();
    QTest::newRow("delay clamped") << h + "A,DOWN,5000\r\nB,UP,-3\r\n"
                                   << S::Ok << "A,DOWN,4095;B,UP,0" << 0 << QStringList();
    // The leading ",," in the expected text is what sends reads() into its branch for the comma
    // label.
    QTest::newRow("quoted comma") << h + "\",\",DOWN,10\r\n" << S::Ok << ",,DOWN,10" << 0 << QStringList();
    // The open quote draws the following commas into the field, so the line falls short of three
    // fields.
    QTest::newRow("quote left open") << h + "\",DOWN,10\r\n" << S::Ok << "" << 1 << QStringList();
    QTest::newRow("unknown label dropped") << h + "Foo,DOWN,10\r\nA,UP,1\r\n"
                                           << S::Ok << "A,UP,1" << 0 << QStringList{"Foo"};
}

void TestMacroFile::reads()
{
    QFETCH(QByteArray, content);
    QFETCH(MacroFile::Status, status);
    QFETCH(QString, steps);
    QFETCH(int, skipped);
    QFETCH(QStringList, unknown);

    const QString path = m_box->path("in.csv");
    QVERIFY(writeBytes(path, content));
    const MacroFile::ReadResult read = MacroFile::read(path);
    QCOMPARE(read.status, status);
    if (steps.startsWith(",,")) {
        // The comma label cannot go through stepsOf().
        QCOMPARE(read.steps.size(), 1);
        QCOMPARE(read.steps.at(0).keyName, QStringLiteral(","));
        QCOMPARE(read.steps.at(0).delay, 10);
    } else {
        QCOMPARE(describe(read.steps), steps);
    }
    QCOMPARE(read.skippedLines, skipped);
    QCOMPARE(read.unknownLabels, unknown);
    // Does not depend on the row; the name is simply absent from the fresh sandbox.
    QCOMPARE(MacroFile::read(m_box->path("missing.csv")).status, MacroFile::Status::CannotOpen);
}

void TestMacroFile::keepsTheFirst250Steps()
{
    QByteArray content = kHeaderLine;
    // The delay numbers the steps, so a last delay of 249 proves that steps 0 to 249 were kept and
    // the tail was cut, not the start.
    for (int i = 0; i < 300; ++i)
        content += "A,DOWN," + QByteArray::number(i) + "\r\n";
    const QString path = m_box->path("long.csv");
    QVERIFY(writeBytes(path, content));
    const MacroFile::ReadResult read = MacroFile::read(path);
    QCOMPARE(read.steps.size(), MacroFile::kMaxReadSteps);
    QCOMPARE(read.steps.last().delay, 249);
}

void TestMacroFile::arrowsSurviveAnyLocale()
{
    // The test runs under LANG=C; make sure the local code page is not UTF-8
    // whatever Qt makes of that.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    const QString arrows = "\u2191,DOWN,1;\u2190,UP,2;\u2193,DOWN,3;\u2192,UP,4;`~,DOWN,5";
    const QString path = m_box->macroPath("arrows");
    QVERIFY(MacroFile::write(path, stepsOf(arrows)));
    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.startsWith(kBom));
    // The comma also ends the last hex escape in the literal; a hex digit in its place would be
    // read as part of it.
    QVERIFY(bytes.contains("\xE2\x86\x91,DOWN,1\r\n")); // UTF-8 of the up arrow
    const MacroFile::ReadResult read = MacroFile::read(path);
    QCOMPARE(describe(read.steps), arrows);
    QVERIFY(read.unknownLabels.isEmpty());
    // 0 is the type of Esc, so an arrow that came back as 0 would play the wrong key.
    for (const MACRO_Key &step : read.steps)
        QVERIFY(getKeyType(step.keyName) != 0);
}

void TestMacroFile::oldFileReadInLocalCodePage()
{
    QTextCodec *gbk = QTextCodec::codecForName("GB18030");
    QVERIFY(gbk);
    QTextCodec::setCodecForLocale(gbk);
    const QString path = m_box->path("old.csv");
    // No mark goes in front, and the arrow's bytes in this code page are not valid UTF-8, so it
    // comes back intact only through the locale's codec.
    QVERIFY(writeBytes(path, kHeaderLine + gbk->fromUnicode(QStringLiteral("\u2191,DOWN,7\r\n"))));
    QCOMPARE(describe(MacroFile::read(path).steps), QStringLiteral("\u2191,DOWN,7"));
}

void TestMacroFile::writeFailureIsReported()
{
    QString error;
    // The parent folders do not exist and are not created by a write.
    QVERIFY(!MacroFile::write(m_box->path("no/such/folder/m.csv"), stepsOf("A,DOWN,1"), &error));
    QVERIFY(!error.isEmpty());
}

void TestMacroFile::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("time stamp") << "20240305140709" << true;
    QTest::newRow("copy") << "20240305140709_2" << true;
    QTest::newRow("spaces inside") << "my macro" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "  " << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("leading dot") << ".hidden" << false;
    QTest::newRow("colon") << "a:b" << false;
    QTest::newRow("control") << "a\tb" << false;
}

void TestMacroFile::names()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(MacroFile::isValidName(name), valid);
}

void TestMacroFile::readByNameRefusesPaths()
{
    QVERIFY(m_box->putMacro("ok", "A,DOWN,1"));
    QCOMPARE(describe(MacroFile::readByName("ok").steps), QStringLiteral("A,DOWN,1"));
    // A readable macro one level above the macro folder. InvalidName and not Ok shows that the
    // path is turned down, although it leads to a good file.
    QVERIFY(writeBytes(m_box->path("outside.csv"), kHeaderLine + "A,DOWN,1\r\n"));
    QCOMPARE(MacroFile::readByName("../outside").status, MacroFile::Status::InvalidName);
    QCOMPARE(MacroFile::readByName("").status, MacroFile::Status::InvalidName);
    QCOMPARE(MacroFile::readByName("gone").status, MacroFile::Status::CannotOpen);
}

void TestMacroFile::folderScanSkipsBadFiles()
{
    QVERIFY(m_box->putMacro("a", "A,DOWN,1"));
    // Semicolons in place of commas make the header fail, so the file becomes a problem and not an
    // entry.
    QVERIFY(writeBytes(m_box->macroPath("b"), "Key;Key UP/DOWN;Delay(ms)\r\nB,DOWN,1\r\n"));
    QVERIFY(m_box->putMacro("c", "C,UP,3"));
    // A dot inside the name is fine; just the closing ".csv" is cut off.
    QVERIFY(m_box->putMacro("x.y", "X,UP,4"));
    // The content is good, so this one has to be reported for the control character in its name.
    QVERIFY(writeBytes(m_box->macroPath("bad\x01name"), kHeaderLine));
    // This file, the one with the upper-case extension and the directory ending in ".csv" are
    // passed over in silence: neither entries nor problems.
    QVERIFY(writeBytes(m_box->path("Macro/notes.txt"), "x"));
    QVERIFY(writeBytes(m_box->path("Macro/upper.CSV"), kHeaderLine));
    QVERIFY(QDir().mkdir(m_box->macroPath("folder")));

    const MacroFolder::ScanResult scan = MacroFolder::scan(m_box->path("Macro"));
    QStringList names;
    for (const MacroFolder::Entry &entry : scan.entries)
        names << entry.name + '=' + describe(entry.steps);
    QCOMPARE(names, (QStringList{"a=A,DOWN,1", "c=C,UP,3", "x.y=X,UP,4"}));
    QCOMPARE(scan.problems.size(), 2);
    QCOMPARE(scan.problems.at(0).fileName, QStringLiteral("b.csv"));
    QCOMPARE(scan.problems.at(0).status, MacroFile::Status::BadHeader);
    QCOMPARE(scan.problems.at(1).status, MacroFile::Status::InvalidName);
}

void TestMacroFile::folderIsCreatedOnce()
{
    const QString work = m_box->path("work");
    QVERIFY(QDir().mkdir(work));
    QVERIFY(MacroFolder::ensure(work));
    QVERIFY(QFileInfo(work + "/Macro").isDir());
    // A folder that is already there counts as success.
    QVERIFY(MacroFolder::ensure(work));

    const QString blocked = m_box->path("blocked");
    QVERIFY(QDir().mkdir(blocked));
    QVERIFY(writeBytes(blocked + "/Macro", "a file in the way"));
    // Has to be announced before the call. It also makes the test fail if the warning does not
    // come.
    QTest::ignoreMessage(QtWarningMsg, "Failed to create Macro folder.");
    QVERIFY(!MacroFolder::ensure(blocked));
}

void TestMacroFile::keyTable()
{
    const QMap<int, QString> table = MacroKeyTable::labels();
    QCOMPARE(table.size(), 85 + 3); // and Super left/right, AltGr on Linux
    QCOMPARE(table.value(Qt::Key_Shift), QStringLiteral("L-Shift"));
    QCOMPARE(getKeyType(table.value(Qt::Key_Shift)), 63);
    QCOMPARE(table.value(Qt::Key_QuoteLeft), QStringLiteral("`~"));
    QCOMPARE(table.value(Qt::Key_Plus), QStringLiteral("=+"));
    QCOMPARE(table.value(Qt::Key_Up), QStringLiteral("\u2191"));
    QCOMPARE(table.value(Qt::Key_Enter), QStringLiteral("R-Enter"));
    QCOMPARE(table.value(Qt::Key_Super_L), QStringLiteral("L-Win"));
    // The table knows "=+" by the plus key code alone, so the plain equals key counts as unknown
    // when recording.
    QVERIFY(!table.contains(Qt::Key_Equal));
    QVERIFY(!table.contains(Qt::Key_F13));
    // A label that the table offers but the file reader does not know would be recorded and then
    // lost on the next read.
    for (const QString &label : table)
        QVERIFY2(MacroFile::isKnownLabel(label), qPrintable(label));
}

TANDRY_TEST_GUILESS_MAIN(TestMacroFile)
#include "tst_macrofile.moc"
