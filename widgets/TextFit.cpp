/*
 * Helpers that make text fit a widget's width by shrinking the font, breaking the text in two or
 * eliding it. Sizes are searched downwards from a natural size, kept as a property on the widget
 * because setPixelSize() changes the very font it was read from. The new size goes through the
 * style sheet.
 */
#include "TextFit.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cstdlib>

namespace TextFit {

namespace {

constexpr int kAir = 2;

int widest(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    // horizontalAdvance() does not break lines, so each is measured by itself and the widest
    // counts.
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The pixel size a widget's font has, whether set in pixels or points.
int pixelSizeOf(const QWidget *widget)
{
    const QFont font = widget->font();
    // pixelSize() is -1 for a font set in points; 12 pt at 96 dpi gives 12 * 96 / 72 = 16.
    return font.pixelSize() > 0 ? font.pixelSize()
                                : qRound(QFontInfo(font).pointSizeF() * widget->logicalDpiY() / 72);
}

// A button's text without the '&' of its mnemonic.
QString shownText(const QString &text)
{
    QString shown = text;
    // "&Save" becomes "Save", and "A && B" becomes "A & B".
    shown.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    return shown;
}

} // namespace

int pixelSizeFor(const QFont &font, const QString &text, int width, int largest, int smallest)
{
    QFont sized = font;
    // From 20 down to 12, sizes 20 to 13 are measured; 12 is returned unmeasured, so the text may
    // still be too wide.
    for (int px = largest; px > smallest; --px) {
        sized.setPixelSize(px);
        if (widest(sized, text) <= width)
            return px;
    }
    return smallest;
}

QStringList splitInTwo(const QString &text)
{
    int best = -1;
    for (int i = text.indexOf(QLatin1Char(' ')); i >= 0; i = text.indexOf(QLatin1Char(' '), i + 1)) {
        // The space nearest the middle wins, the earlier one on a tie: "Reset all keys" has spaces
        // at 5 and 9 around 7 and splits into "Reset" and "all keys".
        if (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2))
            best = i;
    }
    if (best <= 0 || best >= text.size() - 1)
        return {};
    return {text.left(best), text.mid(best + 1)};
}

QString inLines(const QFont &font, const QString &text, int width)
{
    const QStringList halves = splitInTwo(text);
    if (widest(font, text) <= width || halves.isEmpty())
        return text;
    return halves.join(QLatin1Char('\n'));
}

void setPixelSize(QWidget *widget, int pixelSize)
{
    const QString size = QStringLiteral("font-size:%1px;").arg(pixelSize);
    QString sheet = widget->styleSheet();
    static const QRegularExpression existing(QStringLiteral("font-size\\s*:\\s*\\d+px\\s*;?"));
    // An existing size is replaced, so repeated calls do not pile up. A sheet with rules needs the
    // size in a rule of its own, while a bare list of declarations just gets one more.
    if (sheet.contains(existing))
        sheet.replace(existing, size);
    else if (sheet.contains(QLatin1Char('{')))
        sheet += QStringLiteral("*{%1}").arg(size);
    else
        sheet += size;
    widget->setStyleSheet(sheet);
}

int textRoom(QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}

int textRoom(QLabel *label)
{
    int room = label->contentsRect().width() - 2 * label->margin();
    if (label->indent() > 0 && (label->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
        room -= label->indent();
    return room;
}

int naturalPixelSize(QWidget *widget)
{
    static const char kNatural[] = "textFitNaturalPx";
    // The style sheet's font is in place only after polishing, so this must precede the first
    // reading.
    widget->ensurePolished();
    if (!widget->property(kNatural).isValid())
        widget->setProperty(kNatural, pixelSizeOf(widget));
    return widget->property(kNatural).toInt();
}

void shrinkToFit(QAbstractButton *button, int smallest)
{
    const int natural = naturalPixelSize(button);
    const int px =
        pixelSizeFor(button->font(), shownText(button->text()), textRoom(button), natural, smallest);
    if (px != pixelSizeOf(button))
        setPixelSize(button, px);
}

void setElidedText(QLabel *label, const QString &text, Qt::TextElideMode mode)
{
    label->ensurePolished();
    const int room = textRoom(label);
    const QFontMetrics metrics(label->font());
    if (metrics.horizontalAdvance(text) <= room) {
        // QLabel::setText() is not virtual, so for a FitLabel this neither replaces its full text
        // nor runs fit() again.
        label->setText(text);
        label->setToolTip(QString());
        return;
    }
    label->setText(metrics.elidedText(text, mode, room));
    label->setToolTip(text);
}

} // namespace TextFit
