/*
 * A new text and a resize both end in fit(), which searches downwards from the remembered natural
 * size, so a title that was shrunk can grow again, and then elides what is still too wide.
 */
#include "FitLabel.h"

#include "TextFit.h"

FitLabel::FitLabel(const QString &text, QWidget *parent, int smallestPx)
    : QLabel(parent)
    , m_text(text)
    , m_smallestPx(smallestPx)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The layout has given no width yet; the first resize event does the fitting.
    QLabel::setText(text);
}

void FitLabel::setText(const QString &text)
{
    m_text = text;
    fit();
}

void FitLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void FitLabel::fit()
{
    const int natural = TextFit::naturalPixelSize(this);
    const int room = TextFit::textRoom(this);
    const int px = TextFit::pixelSizeFor(font(), m_text, room, natural, m_smallestPx);
    if (px != font().pixelSize()) {
        TextFit::setPixelSize(this, px);
        ensurePolished();
    }
    // Whatever is still too wide at the least size.
    TextFit::setElidedText(this, m_text, Qt::ElideRight);
}
