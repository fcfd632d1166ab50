/*
 * Checks the pictures, icons, movie and style sheets that the programs load, both those compiled
 * in as Qt resources and those lying on disk beside the binaries. Most cases are table-driven: a
 * _data slot lists paths with expected sizes and its namesake loads each one. An image that cannot
 * be loaded has an empty size, so the size comparison also catches a missing or unreadable file.
 * The style sheet case reads Qt's own warnings through a message handler that it installs for a
 * short time.
 */
#include "ResetEachCase.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMovie>
#include <QToolButton>
#include <QtTest>

namespace {
// Filled by collectWarnings(), which as a plain function pointer has no object to keep its results
// in.
QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings << message;
}
} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void iconsResolve_data();
    void iconsResolve();
    void pictures_data();
    void pictures();
    void rulerTicksMeetTheFill();
    void calibrationMovieHasAFramePerTenthMillimetre();
    void styleSheetParses_data();
    void styleSheetParses();
    void picturesBesideThePrograms_data();
    void picturesBesideThePrograms();
};

void TestResources::iconsResolve_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    // The number is the side of the square icon at normal scale; the @2x file must have twice
    // that.
    const QList<QPair<const char *, int>> icons{
        {"success", 20},     {"info", 20},       {"warn", 20},          {"error", 20},
        {"AddBindIcon", 20}, {"Check", 12},      {"DeleteIcon", 30},    {"bind", 20},
        {"help", 20},        {"edit", 22},       {"RGB2", 20},          {"MacroKeyDown", 24},
        {"MacroKeyUp", 24},  {"MacroTimer", 24}, {"PressDownload", 24}, {"ReleaseUp", 24},
        {"Menu", 28},        {"close", 20},      {"min", 20},           {"setting", 20},
        {"save", 24},        {"import2", 24},    {"windows_white", 20}, {"windows_black", 20},
        {"apple_white", 20}, {"apple_black", 20}};
    for (const auto &icon : icons)
        QTest::newRow(icon.first) << QString::fromLatin1(icon.first) << icon.second;
}

void TestResources::iconsResolve()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    const QImage image(QStringLiteral(":/Resource/Icon/%1.png").arg(name));
    QCOMPARE(image.size(), QSize(size, size));
    const QImage large(QStringLiteral(":/Resource/Icon/%1@2x.png").arg(name));
    QCOMPARE(large.size(), QSize(2 * size, 2 * size));
    // Not blank.
    bool drawn = false;
    // One nearly opaque pixel is enough, and both loops stop as soon as it is found.
    for (int y = 0; y < image.height() && !drawn; ++y)
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = qAlpha(image.pixel(x, y)) > 200;
    QVERIFY(drawn);
}

void TestResources::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("settings background") << ":/Resource/Icon/bg3.jpg" << QSize(780, 700);
    QTest::newRow("ruler") << ":/Resource/Icon/kedu.png" << QSize(576, 1514);
    QTest::newRow("window icon") << ":/logo/Resource/kb-logo.ico" << QSize(64, 64);
    QTest::newRow("Update's close icon") << ":/Update/res/close.png" << QSize(200, 200);
}

void TestResources::pictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QCOMPARE(QImage(path).size(), size);
    QVERIFY(!QIcon(path).isNull());
}

void TestResources::rulerTicksMeetTheFill()
{
    // Drawn 240 px high beside a fill of 60 px per millimetre.
    const QImage ruler =
        QImage(QStringLiteral(":/Resource/Icon/kedu.png")).scaledToHeight(240, Qt::SmoothTransformation);
    // Millimetres 1 to 3 fall on rows 60, 120 and 180. A fourth would be row 240, just outside an
    // image whose last row is 239.
    for (int mm = 1; mm <= 3; ++mm) {
        const int y = 60 * mm;
        QVERIFY2(qAlpha(ruler.pixel(2, y)) > 100, qPrintable(QStringLiteral("no tick at %1 mm").arg(mm)));
        // Four rows further down must be almost clear, so a solid strip or a thick tick does not
        // pass as a match.
        QVERIFY(qAlpha(ruler.pixel(2, y + 4)) < 60);
    }
}

void TestResources::calibrationMovieHasAFramePerTenthMillimetre()
{
    QMovie movie(QStringLiteral(":/Resource/Icon/001-min.gif"));
    // Keeps decoded frames, so that the movie can be jumped about in and not only played forward.
    movie.setCacheMode(QMovie::CacheAll);
    QVERIFY(movie.isValid());
    // Frames 0 to 40 are 41 frames: at a tenth of a millimetre each, frame 40 stands for 4.0 mm.
    QVERIFY(movie.frameCount() >= 41);
    QVERIFY(movie.jumpToFrame(0));
    const QImage rest = movie.currentImage();
    QVERIFY(movie.jumpToFrame(40));
    const QImage bottom = movie.currentImage();
    QCOMPARE(rest.size(), QSize(200, 200));
    QVERIFY(rest != bottom);
}

void TestResources::styleSheetParses_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("Tandry") << ":/Resource/style.qss";
    QTest::newRow("Update") << ":/Update/res/style.qss";
}

void TestResources::styleSheetParses()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray sheet = file.readAll();
    QVERIFY(!sheet.isEmpty());
    // The cast matters where char is signed: 0xE9 would otherwise be negative and pass as less
    // than 0x80.
    for (char c : sheet)
        QVERIFY2(uchar(c) < 0x80, "the sheet is read as Latin-1 and must stay ASCII");

    g_warnings.clear();
    // The handler is put back before anything is verified, since a failing QVERIFY2 returns at
    // once and would leave it installed.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    qApp->setStyleSheet(QString::fromLatin1(sheet));
    QToolButton button;
    button.setObjectName(QStringLiteral("menuBtn"));
    // Forces the style onto the button now, without showing it, so warnings raised while the rules
    // are applied are collected too.
    button.ensurePolished();
    qInstallMessageHandler(previous);
    // The sheet applies to the whole application and would otherwise stay in force for later
    // cases.
    qApp->setStyleSheet(QString());
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
}

void TestResources::picturesBesideThePrograms_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    // TANDRY_BIN_DIR is joined to the literal at compile time, so these are real files that must
    // exist when the test runs.
    QTest::newRow("logo") << QStringLiteral(TANDRY_BIN_DIR "/images/logo.png") << QSize(380, 300);
    QTest::newRow("Update's background") << QStringLiteral(TANDRY_BIN_DIR "/res/bg2.jpg") << QSize(480, 280);
}

void TestResources::picturesBesideThePrograms()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QCOMPARE(QImage(path).size(), size);
}

// Style sheets and widgets need a QApplication, so a main without a GUI would not do here.
TANDRY_TEST_MAIN(TestResources)
#include "tst_resources.moc"
