#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QLabel;
class QWidget;

// Fitting a widget's text to the room the widget gives it: a smaller font
// where the place allows one, an elided text with the full text in the
// tool tip where it does not.
namespace TextFit {

// The largest pixel size from `largest` down to `smallest` at which every
// line of `text` in `font`'s family is at most `width` wide; `smallest`
// when none is.
int pixelSizeFor(const QFont &font, const QString &text, int width, int largest, int smallest);

// The pixel size the widget's style gives its text, as it was before the
// first change made here.
int naturalPixelSize(QWidget *widget);

// The text as it stands when it is at most `width` wide in `font`, else
// split in two lines at the space nearest its middle (as it stands when it
// has none).
QString inLines(const QFont &font, const QString &text, int width);
// The two halves of a text split at the space nearest its middle; empty
// when it has no space inside.
QStringList splitInTwo(const QString &text);

// Gives the widget's text a pixel size through its own style sheet, which
// goes before the application's (its own sheet keeps its other rules).
void setPixelSize(QWidget *widget, int pixelSize);

// The width a button leaves its text inside its border and padding.
int textRoom(QAbstractButton *button);
// The width a label leaves its text inside its frame, margin and indent.
int textRoom(QLabel *label);

// Shrinks the button's font (from the size its style gives it) until its
// text fits, not below `smallest` pixels; a later, shorter text gets the
// size back.
void shrinkToFit(QAbstractButton *button, int smallest);

// Shows `text` in the label, elided with `mode` when it is wider than the
// label's room; the full text is then the label's tool tip.
void setElidedText(QLabel *label, const QString &text, Qt::TextElideMode mode);

} // namespace TextFit
