// Build-time renderer for the program's pictures: SVG sources in, PNG, JPEG,
// ICO and animated GIF out.
//
//   resgen image <in.svg> <out.png|.jpg|.ico> <width> <height>
//   resgen movie <in.svg> <out.gif> <width> <height> <frames> <travel>
//
// A movie source has a group with id="stem"; frame i draws it moved down by
// travel * i / (frames - 1) user units.

#include "GifWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

// Returns the exit code 1, so a caller can report and leave in one statement.
int fail(const QString &message)
{
    std::fprintf(stderr, "resgen: %s\n", qPrintable(message));
    return 1;
}

// Leaves *out untouched when the SVG does not parse. With opaque set, the picture is drawn over
// white instead of a transparent ground.
bool render(const QByteArray &svg, const QSize &size, bool opaque, QImage *out)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return false;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? Qt::white : Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
    // The drawing is fitted to the whole target rectangle, so a source with other proportions is
    // stretched.
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    // Ends painting before the image is handed over, so that it is no longer a live paint target
    // when assigned.
    painter.end();
    *out = image;
    return true;
}

// mkpath also succeeds when the folder already exists, so repeated builds pass.
bool ensureFolder(const QString &path) { return QDir().mkpath(QFileInfo(path).absolutePath()); }

int writeImage(const QByteArray &svg, const QString &outPath, const QSize &size)
{
    const QString suffix = QFileInfo(outPath).suffix().toLower();
    // JPEG has no alpha channel, so this format gets a white ground and an RGB32 image; the others
    // keep their transparency.
    const bool opaque = suffix == QLatin1String("jpg");
    QImage image;
    if (!render(svg, size, opaque, &image))
        return fail(QStringLiteral("cannot render %1").arg(outPath));
    if (opaque)
        image = image.convertToFormat(QImage::Format_RGB32);
    if (!ensureFolder(outPath))
        return fail(QStringLiteral("cannot create the folder of %1").arg(outPath));
    QImageWriter writer(outPath, opaque ? "jpg" : suffix.toLatin1());
    if (opaque)
        writer.setQuality(92);
    if (!writer.write(image))
        return fail(QStringLiteral("%1: %2").arg(outPath, writer.errorString()));
    return 0;
}

int writeMovie(const QByteArray &svg, const QString &outPath, const QSize &size, int frames, double travel)
{
    // Two frames are the minimum because the step below divides by frames - 1. The id is matched
    // as literal text, double quotes included.
    if (frames < 2 || !svg.contains("id=\"stem\""))
        return fail(QStringLiteral("a movie needs two frames or more and a group with id=\"stem\""));
    QVector<QImage> images;
    for (int i = 0; i < frames; ++i) {
        // The first frame is at rest and the last at full travel: with travel 10 and 5 frames, dy
        // is 0, 2.5, 5, 7.5 and 10.
        const double dy = travel * i / (frames - 1);
        // Each frame starts from the unmoved source, otherwise the shifts would pile up. The stem
        // group must have no transform of its own, since a repeated attribute is not valid XML.
        QByteArray frameSvg = svg;
        frameSvg.replace("id=\"stem\"",
                         QStringLiteral("id=\"stem\" transform=\"translate(0 %1)\"").arg(dy).toUtf8());
        QImage image;
        if (!render(frameSvg, size, true, &image))
            return fail(QStringLiteral("cannot render frame %1 of %2").arg(i).arg(outPath));
        images.append(image);
    }
    if (!ensureFolder(outPath))
        return fail(QStringLiteral("cannot create the folder of %1").arg(outPath));
    QString error;
    // 4 hundredths of a second per frame gives 25 frames a second.
    if (!GifWriter::write(outPath, images, 4, &error))
        return fail(QStringLiteral("%1: %2").arg(outPath, error));
    return 0;
}

// The offscreen platform complains about a missing runtime folder; that is
// noise in a build log.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug messages are dropped as well; other messages still reach stderr.
    if (type != QtDebugMsg && !message.contains(QLatin1String("XDG_RUNTIME_DIR")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    // Text in the sources needs fonts, and fonts need a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the application is constructed, because the platform starts up, and may
    // complain, in that constructor.
    qInstallMessageHandler(quietHandler);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts as the first entry, so six entries mean five real arguments.
    if (args.size() < 6)
        return fail(
            QStringLiteral("usage: resgen image|movie <in.svg> <out> <width> <height> [<frames> <travel>]"));

    QFile in(args.at(2));
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(args.at(2)));
    const QByteArray svg = in.readAll();
    // toInt gives 0 for text that is no number, so the empty-size check also catches unreadable
    // sizes.
    const QSize size(args.at(4).toInt(), args.at(5).toInt());
    if (size.isEmpty())
        return fail(QStringLiteral("bad size"));

    if (args.at(1) == QLatin1String("image"))
        return writeImage(svg, args.at(3), size);
    // A movie command without its frame count and travel falls through to the error below.
    if (args.at(1) == QLatin1String("movie") && args.size() >= 8)
        return writeMovie(svg, args.at(3), size, args.at(6).toInt(), args.at(7).toDouble());
    return fail(QStringLiteral("unknown command"));
}
