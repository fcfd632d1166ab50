#include "KeyFace.h"

#include "GlobalState.h"
#include "TextFit.h"

#include <QFontMetricsF>
#include <QHash>
#include <QStringList>

#include <cmath>

namespace {

// Between the border's inner edge and any text.
constexpr qreal kPadding = 1.5;
constexpr int kLabelPx = 12;
constexpr int kSmallestLabelPx = 9;
constexpr int kFigurePx = 10;
constexpr int kPairPx = 9;
constexpr int kSmallestFigurePx = 7;
// Between a figure's ink and the label's.
constexpr qreal kFigureGap = 1.5;
constexpr qreal kPairGap = 2;
constexpr qreal kBadgeWidth = 30;
constexpr qreal kBadgeHeight = 20;
constexpr qreal kBadgePadding = 3;
// The keyboard area behind the keys.
const QColor kBackground(245, 247, 250);

// A text's advance and ink in the key faces' font, measured once per pixel
// size: live views draw the same figures on key after key, and shaping
// them again for every new face cost more than drawing it.
struct Measures {
    qreal advance = qQNaN();
    QRectF ink;
    bool inkKnown = false;
};

Measures &measuresOf(const QFont &font, const QString &text)
{
    // Bounded: a long calibration meets many figures.
    constexpr int kMostTexts = 4096;
    static QHash<QPair<int, QString>, Measures> measured;
    static QString family;
    if (measured.size() >= kMostTexts || font.family() != family) {
        measured.clear();
        family = font.family();
    }
    return measured[qMakePair(font.pixelSize(), text)];
}

qreal advance(const QFont &font, const QString &text)
{
    if (font.pixelSize() <= 0)
        return QFontMetricsF(font).horizontalAdvance(text);
    Measures &m = measuresOf(font, text);
    if (qIsNaN(m.advance))
        m.advance = QFontMetricsF(font).horizontalAdvance(text);
    return m.advance;
}

QRectF inkRect(const QFont &font, const QString &text)
{
    if (font.pixelSize() <= 0)
        return QFontMetricsF(font).tightBoundingRect(text);
    Measures &m = measuresOf(font, text);
    if (!m.inkKnown) {
        m.ink = QFontMetricsF(font).tightBoundingRect(text);
        m.inkKnown = true;
    }
    return m.ink;
}

qreal widest(const QFont &font, const QStringList &lines)
{
    qreal widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, advance(font, line));
    return widest;
}

// The ink of the lines below the top of their first line box.
struct Ink {
    qreal top;
    qreal bottom;
};

Ink inkOf(const QFont &font, const QFontMetricsF &metrics, const QStringList &lines)
{
    return {metrics.ascent() + inkRect(font, lines.first()).top(),
            metrics.height() * (lines.size() - 1) + metrics.ascent() + inkRect(font, lines.last()).bottom()};
}

// The lines in `room`, drawn from the top of the returned box: their
// capitals centred, moved as little as it takes to keep all of their ink
// inside; an empty box when they are too wide or too tall.
QRectF placed(const QFont &font, const QStringList &lines, const QRectF &room)
{
    const QFontMetricsF metrics(font);
    const Ink ink = inkOf(font, metrics, lines);
    if (widest(font, lines) > room.width() || ink.bottom - ink.top > room.height())
        return {};
    const qreal capTop = metrics.ascent() - metrics.capHeight();
    const qreal baselineOfLast = metrics.height() * (lines.size() - 1) + metrics.ascent();
    qreal top = room.center().y() - (capTop + baselineOfLast) / 2;
    top = std::min(top, room.bottom() - ink.bottom);
    top = std::max(top, room.top() - ink.top);
    return QRectF(room.left(), top, room.width(), metrics.height() * lines.size());
}

qreal luminance(const QColor &color)
{
    const auto linear = [](qreal c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

qreal contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The least contrast of a badge's white text, as for large text: below
// it, the badge's text turns black.
constexpr qreal kBadgeContrast = 3.0;

} // namespace

KeyFace::KeyFace(const QSizeF &size, const Content &content)
    : m_inner(QRectF(QPointF(0, 0), size)
                  .adjusted(kBorder + kPadding, kBorder + kPadding, -kBorder - kPadding, -kBorder - kPadding))
{
    if (content.badge.isValid()) {
        layOutBadge(content, m_inner);
        return;
    }
    QRectF labelRoom = m_inner;
    layOutFigures(content, labelRoom);
    layOutLabel(content.label, labelRoom, textColorOn(shownFace(content.face)));
}

QFont KeyFace::font(int pixelSize) { return createYaheiFont(pixelSize); }

QColor KeyFace::background() { return kBackground; }

QColor KeyFace::shownFace(const QColor &face)
{
    if (!face.isValid())
        return kBackground;
    const auto mix = [](int own, int back) { return (own * kFaceAlpha + back * (255 - kFaceAlpha)) / 255; };
    return QColor(mix(face.red(), kBackground.red()), mix(face.green(), kBackground.green()),
                  mix(face.blue(), kBackground.blue()));
}

QColor KeyFace::textColorOn(const QColor &background)
{
    return contrast(Qt::black, background) >= contrast(Qt::white, background) ? QColor(Qt::black)
                                                                              : QColor(Qt::white);
}

void KeyFace::layOutLabel(const QString &label, const QRectF &room, const QColor &color)
{
    if (label.isEmpty())
        return;
    const QStringList lines = label.split(QLatin1Char('\n'));
    // Shrunk to fit as it stands, then on two lines where it has a space.
    QList<QStringList> forms{lines};
    if (lines.size() == 1) {
        const QStringList two = TextFit::splitInTwo(label);
        if (!two.isEmpty())
            forms.append(two);
    }
    for (const QStringList &form : forms) {
        for (int px = kLabelPx; px >= kSmallestLabelPx; --px) {
            const QFont f = font(px);
            const QRectF box = placed(f, form, room);
            if (!box.isEmpty()) {
                m_texts.append(
                    {form.join(QLatin1Char('\n')), f, box, Qt::AlignHCenter | Qt::AlignTop, color});
                return;
            }
        }
    }
    // Elided at the smallest size, on one line; the key's tool tip holds
    // it all.
    const QFont f = font(kSmallestLabelPx);
    const QString whole = lines.join(QLatin1Char(' '));
    const QString shown = QFontMetricsF(f).elidedText(whole, Qt::ElideRight, room.width());
    QRectF box = placed(f, {shown}, room);
    if (box.isEmpty())
        box = QRectF(room.left(), room.top(), room.width(), QFontMetricsF(f).height());
    m_texts.append({shown, f, box, Qt::AlignHCenter | Qt::AlignTop, color});
    m_toolTip = whole;
}

void KeyFace::layOutBadge(const Content &content, const QRectF &room)
{
    QFont f = font(kLabelPx);
    for (int px = kLabelPx; px > kSmallestLabelPx; --px) {
        f = font(px);
        if (advance(f, content.badgeText) + 2 * kBadgePadding <= room.width())
            break;
    }
    const qreal textWidth = advance(f, content.badgeText) + 2 * kBadgePadding;
    const qreal width = std::min(std::max(kBadgeWidth, textWidth), room.width());
    const qreal height = std::min(kBadgeHeight, room.height());
    m_badgeBox = QRectF(room.center() - QPointF(width / 2, height / 2), QSizeF(width, height));
    QRectF box = placed(f, {content.badgeText}, m_badgeBox);
    if (box.isEmpty())
        box = m_badgeBox;
    const QColor color =
        contrast(Qt::white, content.badge) >= kBadgeContrast ? QColor(Qt::white) : QColor(Qt::black);
    m_texts.append({content.badgeText, f, box, Qt::AlignHCenter | Qt::AlignTop, color});
}

void KeyFace::layOutFigures(const Content &content, QRectF &labelRoom)
{
    const QColor plain = textColorOn(shownFace(content.face));
    // The travel on top, its ink against the border.
    if (!content.topFigure.isEmpty()) {
        QFont f = font(kFigurePx);
        for (int px = kFigurePx; px > kSmallestFigurePx && widest(f, {content.topFigure}) > m_inner.width();
             --px)
            f = font(px - 1);
        const QFontMetricsF metrics(f);
        const Ink ink = inkOf(f, metrics, {content.topFigure});
        const QRectF box(m_inner.left(), m_inner.top() - ink.top, m_inner.width(), metrics.height());
        m_texts.append({content.topFigure, f, box, Qt::AlignLeft | Qt::AlignTop,
                        content.topColor.isValid() ? content.topColor : plain});
        labelRoom.setTop(box.top() + ink.bottom + kFigureGap);
    }
    if (content.bottomLeft.isEmpty() && content.bottomRight.isEmpty())
        return;
    // The pair at the bottom, as large as both fit side by side.
    const bool pair = !content.bottomLeft.isEmpty() && !content.bottomRight.isEmpty();
    const qreal gap = pair ? kPairGap : 0;
    QFont f = font(pair ? kPairPx : kFigurePx);
    for (int px = pair ? kPairPx : kFigurePx; px > kSmallestFigurePx; --px) {
        f = font(px);
        if (advance(f, content.bottomLeft) + gap + advance(f, content.bottomRight) <= m_inner.width())
            break;
        f = font(px - 1);
    }
    const QFontMetricsF metrics(f);
    const Ink ink = inkOf(f, metrics, {content.bottomLeft + content.bottomRight});
    const QRectF band(m_inner.left(), m_inner.bottom() - ink.bottom, m_inner.width(), metrics.height());
    const qreal leftWidth = advance(f, content.bottomLeft);
    const qreal rightWidth = advance(f, content.bottomRight);
    // Each in the room the other leaves it.
    if (!content.bottomLeft.isEmpty()) {
        QRectF box = band;
        if (pair)
            box.setRight(band.right() - rightWidth - gap);
        m_texts.append({content.bottomLeft, f, box, Qt::AlignLeft | Qt::AlignTop,
                        content.bottomLeftColor.isValid() ? content.bottomLeftColor : plain});
    }
    if (!content.bottomRight.isEmpty()) {
        QRectF box = band;
        if (pair)
            box.setLeft(band.left() + leftWidth + gap);
        m_texts.append({content.bottomRight, f, box, Qt::AlignRight | Qt::AlignTop,
                        content.bottomRightColor.isValid() ? content.bottomRightColor : plain});
    }
    labelRoom.setBottom(band.top() + ink.top - kFigureGap);
}
