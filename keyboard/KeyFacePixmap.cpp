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

QString colorKey(const QColor &color) { return color.isValid() ? color.name(QColor::HexArgb) : QString(); }

// Every field that changes a pixel of the face.
QString lookKey(const QSize &size, qreal ratio, const KeyFace::Content &c, bool withTexts)
{
    const QChar sep(0x1f);
    return QString::number(size.width()) % sep % QString::number(size.height()) % sep
           % QString::number(ratio, 'g', 6) % sep % (withTexts ? QChar('t') : QChar('-')) % sep % c.label % sep
           % colorKey(c.face) % sep % colorKey(c.badge) % sep % c.badgeText % sep % c.topFigure % sep
           % colorKey(c.topColor) % sep % c.bottomLeft % sep % colorKey(c.bottomLeftColor) % sep
           % c.bottomRight % sep % colorKey(c.bottomRightColor);
}

} // namespace

void KeyFacePixmap::paint(QPainter &painter, const QSize &size, const KeyFace::Content &content, bool withTexts)
{
    ++s_drawCount;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
    const KeyFace face(size, content);
    QColor fill = content.face.isValid() ? content.face : kPlainFace;
    fill.setAlpha(KeyFace::kFaceAlpha);
    painter.setPen(QPen(kBorder, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), 8, 8);

    const bool badge = !face.badgeBox().isEmpty();
    if (badge) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(content.badge);
        painter.drawRoundedRect(face.badgeBox(), 4, 4);
    }
    if (!withTexts && !badge)
        return;
    for (const KeyFace::Text &text : face.texts()) {
        painter.setFont(text.font);
        painter.setPen(text.color);
        painter.drawText(text.box, text.flags, text.text);
    }
}

QPixmap KeyFacePixmap::of(const QSize &size, qreal pixelRatio, const KeyFace::Content &content, bool withTexts)
{
    const QString key = lookKey(size, pixelRatio, content, withTexts);
    if (const QPixmap *look = cache().object(key))
        return *look;
    const QSize pixels(int(std::ceil(size.width() * pixelRatio)), int(std::ceil(size.height() * pixelRatio)));
    QPixmap look(pixels);
    look.setDevicePixelRatio(pixelRatio);
    // Opaque, over the keyboard's own background: its texts are blended as
    // they are on the screen, and the key covers what lies behind it.
    look.fill(KeyFace::background());
    {
        QPainter painter(&look);
        paint(painter, size, content, withTexts);
    }
    const int kb = std::max(1, pixels.width() * pixels.height() * look.depth() / 8 / 1024);
    cache().insert(key, new QPixmap(look), kb);
    return look;
}

int KeyFacePixmap::drawCount() { return s_drawCount; }

void KeyFacePixmap::clear() { cache().clear(); }
