/*
 * Draws key faces through two layers of picture that share one cache: the plate, which depends
 * only on size, pixel ratio and face colour, and the finished look with its badge and texts. A
 * request for a look that misses the cache starts from a copy of the plate, which is itself drawn
 * on a miss, and adds the marks. Painting over the plate stores no more than that plate, and
 * painting directly bypasses the cache.
 */
#include "KeyFacePixmap.h"

#include <QCache>
#include <QPainter>
#include <QStringBuilder>

#include <cmath>

namespace {

const QColor kPlainFace(245, 247, 250);
const QColor kBorder(208, 209, 212);
// In kilobytes: a whole 104-key keyboard at 200 % and a few thousand live
// figures besides.
constexpr int kCacheKb = 16 * 1024;

int s_drawCount = 0;

QCache<QString, QPixmap> &cache()
{
    static QCache<QString, QPixmap> looks(kCacheKb);
    return looks;
}

// An invalid colour gives an empty field, so "no colour" never shares a key with a valid black.
QString colorKey(const QColor &color) { return color.isValid() ? color.name(QColor::HexArgb) : QString(); }

// Every field that changes a pixel of the face.
QString lookKey(const QSize &size, qreal ratio, const KeyFace::Content &c, bool withTexts)
{
    // The separator keeps neighbouring fields apart: badge text "1" with figure "23" would
    // otherwise give the same key as "12" with "3".
    const QChar sep(0x1f);
    return QString::number(size.width()) % sep % QString::number(size.height()) % sep
           % QString::number(ratio, 'g', 6) % sep % (withTexts ? QChar('t') : QChar('-')) % sep % c.label % sep
           % colorKey(c.face) % sep % colorKey(c.badge) % sep % c.badgeText % sep % c.topFigure % sep
           % colorKey(c.topColor) % sep % c.bottomLeft % sep % colorKey(c.bottomLeftColor) % sep
           % c.bottomRight % sep % colorKey(c.bottomRightColor);
}

// The leading word keeps plates apart from looks in the shared cache, since a look's key starts
// with its width in digits.
QString plateKey(const QSize &size, qreal ratio, const QColor &face)
{
    const QChar sep(0x1f);
    return QStringLiteral("plate") % sep % QString::number(size.width()) % sep % QString::number(size.height())
           % sep % QString::number(ratio, 'g', 6) % sep % colorKey(face);
}

} // namespace

void KeyFacePixmap::paint(QPainter &painter, const QSize &size, const KeyFace::Content &content, bool withTexts)
{
    ++s_drawCount;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
    paintPlate(painter, size, content.face);
    paintMarks(painter, size, content, withTexts);
}

void KeyFacePixmap::paintPlate(QPainter &painter, const QSize &size, const QColor &face)
{
    QColor fill = face.isValid() ? face : kPlainFace;
    // Over the keyboard's background this alpha gives the colour KeyFace::shownFace computes, on
    // which the text colours are chosen; the two must stay in step.
    fill.setAlpha(KeyFace::kFaceAlpha);
    // The pen is centred on the outline, so 1.5 of its 3 units fall inside the key, matching
    // KeyFace::kBorder.
    painter.setPen(QPen(kBorder, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), 8, 8);
}

void KeyFacePixmap::paintMarks(QPainter &painter, const QSize &size, const KeyFace::Content &content,
                               bool withTexts)
{
    const KeyFace face(size, content);
    const bool badge = !face.badgeBox().isEmpty();
    if (badge) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(content.badge);
        painter.drawRoundedRect(face.badgeBox(), 4, 4);
    }
    // With a badge, KeyFace lays out the badge text alone, so going on draws no label or figures.
    if (!withTexts && !badge)
        return;
    for (const KeyFace::Text &text : face.texts()) {
        painter.setFont(text.font);
        painter.setPen(text.color);
        painter.drawText(text.box, text.flags, text.text);
    }
}

void KeyFacePixmap::paintOverPlate(QPainter &painter, const QSize &size, qreal pixelRatio,
                                   const KeyFace::Content &content, bool withTexts)
{
    ++s_drawCount;
    painter.drawPixmap(QPointF(0, 0), plate(size, pixelRatio, content.face));
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
    paintMarks(painter, size, content, withTexts);
    painter.restore();
}

QPixmap KeyFacePixmap::of(const QSize &size, qreal pixelRatio, const KeyFace::Content &content, bool withTexts)
{
    const QString key = lookKey(size, pixelRatio, content, withTexts);
    // Copied out at once, because the cache owns the object and a later insert may delete it.
    if (const QPixmap *look = cache().object(key))
        return *look;
    ++s_drawCount;
    // The plate, the same for every figure a live key shows, is stroked once;
    // the texts are drawn over a copy of it (painting detaches the copy).
    QPixmap look = plate(size, pixelRatio, content.face);
    {
        QPainter painter(&look);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                               | QPainter::TextAntialiasing);
        paintMarks(painter, size, content, withTexts);
    }
    insert(key, look);
    return look;
}

QPixmap KeyFacePixmap::plate(const QSize &size, qreal pixelRatio, const QColor &face)
{
    const QString key = plateKey(size, pixelRatio, face);
    if (const QPixmap *plate = cache().object(key))
        return *plate;
    // Rounded up so a fractional size keeps its last pixels: 51 at ratio 1.25 is 63.75, hence 64.
    const QSize pixels(int(std::ceil(size.width() * pixelRatio)), int(std::ceil(size.height() * pixelRatio)));
    QPixmap plate(pixels);
    plate.setDevicePixelRatio(pixelRatio);
    // Opaque, over the keyboard's own background: the texts are blended as
    // they are on the screen, and the key covers what lies behind it.
    plate.fill(KeyFace::background());
    {
        QPainter painter(&plate);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                               | QPainter::TextAntialiasing);
        paintPlate(painter, size, face);
    }
    insert(key, plate);
    return plate;
}

void KeyFacePixmap::insert(const QString &key, const QPixmap &pixmap)
{
    // At least 1, as integer division would make a tiny picture free: 16 x 15 at 32 bits is 960
    // bytes, which gives 0.
    const int kb = std::max(1, pixmap.width() * pixmap.height() * pixmap.depth() / 8 / 1024);
    cache().insert(key, new QPixmap(pixmap), kb);
}

int KeyFacePixmap::drawCount() { return s_drawCount; }

void KeyFacePixmap::clear() { cache().clear(); }
