#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// What one key of the keyboard picture shows and where, worked out from the
// key's size alone: the label (its font shrunk to fit the key, else on two
// lines, else elided), a binding's badge, and the figures of the
// performance page in their own bands above and below the label, so that no
// text touches another or leaves the key. Every text contrasts with what is
// behind it. Widget-free: the key paints it and the tests measure it.
class KeyFace
{
public:
    struct Text {
        QString text; // as drawn: a line may be elided
        QFont font;
        QRectF box;    // the room it is aligned in
        int flags = 0; // Qt alignment flags
        QColor color;
    };

    // What the key holds. Figures left empty are not shown.
    struct Content {
        QString label;
        QColor face;  // the key's colour; invalid means none
        QColor badge; // a binding's badge colour; invalid means no badge
        QString badgeText;
        QString topFigure; // travel, or the calibration reading
        QColor topColor;
        QString bottomLeft; // rapid-trigger press distance, or the calibration depth
        QColor bottomLeftColor;
        QString bottomRight; // rapid-trigger release distance
        QColor bottomRightColor;
    };

    // The inner edge of the key's border.
    static constexpr qreal kBorder = 1.5;
    // The alpha of a key's colour over the keyboard's background.
    static constexpr int kFaceAlpha = 160;

    KeyFace(const QSizeF &size, const Content &content);

    const QList<Text> &texts() const { return m_texts; }
    // The badge's rectangle (empty without a badge).
    QRectF badgeBox() const { return m_badgeBox; }
    // The full label when the key shows it elided, else empty.
    QString toolTip() const { return m_toolTip; }

    // The keyboard area behind the keys.
    static QColor background();
    // The colour the key's face shows: its own over the keyboard's
    // background, or the background alone.
    static QColor shownFace(const QColor &face);
    // Black or white, whichever reads better on `background`.
    static QColor textColorOn(const QColor &background);
    // The program's font at a pixel size.
    static QFont font(int pixelSize);

private:
    void layOutLabel(const QString &label, const QRectF &room, const QColor &color);
    void layOutBadge(const Content &content, const QRectF &room);
    void layOutFigures(const Content &content, QRectF &labelRoom);

    QRectF m_inner;
    QList<Text> m_texts;
    QRectF m_badgeBox;
    QString m_toolTip;
};
