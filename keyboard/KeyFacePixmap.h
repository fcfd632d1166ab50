#pragma once

#include "KeyFace.h"

#include <QColor>
#include <QPixmap>
#include <QSize>

class QPainter;

// A key's face drawn once per look and shared by every key that shows it:
// the plate, its border, a binding's badge and the texts KeyFace lays out.
// Live views repaint keys many times a second, and the figures they show
// come back again and again; a look is laid out and stroked only the first
// time. The look is the key's size, the screen's pixel ratio and every text
// and colour of its content, so whatever changes one of them draws anew.
class KeyFacePixmap
{
public:
    // The face at `pixelRatio` over the keyboard's background, drawn into
    // its logical size. Without texts
    // the label's place stays empty (a key showing the add icon); a badge
    // keeps its text.
    static QPixmap of(const QSize &size, qreal pixelRatio, const KeyFace::Content &content, bool withTexts);
    // The same drawing straight onto a painter.
    static void paint(QPainter &painter, const QSize &size, const KeyFace::Content &content, bool withTexts);
    // The same again, the plate copied from its picture and the texts drawn
    // over it, keeping no picture of this look: for figures that change with
    // every sample of a live view and seldom come back.
    static void paintOverPlate(QPainter &painter, const QSize &size, qreal pixelRatio,
                               const KeyFace::Content &content, bool withTexts);

    // Faces drawn since the start, cached or not.
    static int drawCount();
    // Forgets every look drawn.
    static void clear();

private:
    static QPixmap plate(const QSize &size, qreal pixelRatio, const QColor &face);
    static void paintPlate(QPainter &painter, const QSize &size, const QColor &face);
    static void paintMarks(QPainter &painter, const QSize &size, const KeyFace::Content &content, bool withTexts);
    static void insert(const QString &key, const QPixmap &pixmap);
};
