/*
 * Measures what a visible widget tree shows with the widgets' own fonts and styles, and gathers
 * each misfit as a finding. The two searches, clipped() and chinese(), follow one path: each makes
 * a fresh Walk, lists the visible widgets, sends each to the first branch matching its class, and
 * returns the Walk's findings. The fit checks rebuild the style option a widget would paint with,
 * ask the style for the text's room, and compare that with font metrics, so they need a tree
 * already shown and laid out. Contrast is the exception: it is read from pixels, taken from a
 * picture of the root that the Walk keeps and shares between buttons.
 */
#include "WidgetTexts.h"

#include "DropShadow.h"
#include "KeyboardBtn.h"
#include "ScrollLabel.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <QHash>

#include <cmath>

namespace WidgetTexts {

namespace {

const QChar kEllipsis(0x2026);

// State of one pass over one tree: the root, which it does not own, the findings so far and the
// shared picture. The picture is never taken again, so a Walk must not be kept across changes to
// the tree.
class Walk
{
public:
    explicit Walk(QWidget *root)
        : m_root(root)
    {
    }

    QList<Finding> findings;

    void add(const QWidget *w, const QString &text, const QString &why)
    {
        findings.append({where(w), text, why});
    }

    QString where(const QWidget *w) const
    {
        QStringList parts;
        // Goes from the widget outwards but prepends, so the outermost name comes first, as in
        // "QFrame#page > QLabel#title". Four levels at most keep the message short, and nothing
        // above the root is named.
        for (const QWidget *p = w; p && parts.size() < 4; p = p->parentWidget()) {
            QString part = QString::fromLatin1(p->metaObject()->className());
            if (!p->objectName().isEmpty())
                part += QLatin1Char('#') + p->objectName();
            parts.prepend(part);
            if (p == m_root)
                break;
        }
        return parts.join(QStringLiteral(" > "));
    }

    // The widget as the picture of the whole tree shows it (one picture for
    // all, taken when first needed); its own picture under a graphics effect,
    // which the tree's picture draws elsewhere, or under a widget drawn over
    // it (a popup), which the tree's picture shows there instead.
    QImage pictureOf(QWidget *w)
    {
        for (const QWidget *p = w; p && p != m_root; p = p->parentWidget()) {
            if (p->graphicsEffect())
                return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        }
        if (covered(w))
            return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        if (m_picture.isNull())
            m_picture = m_root->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Widget geometry is in logical pixels, the picture in device pixels. At a ratio of 2, a
        // widget at (10, 20) sized 30 x 40 is copied from (20, 40) sized 60 x 80. Whatever lies
        // outside the picture comes back transparent.
        const qreal ratio = m_picture.devicePixelRatio();
        const QRect area(w->mapTo(m_root, QPoint(0, 0)), w->size());
        return m_picture.copy(
            QRect((QPointF(area.topLeft()) * ratio).toPoint(), (QSizeF(area.size()) * ratio).toSize()));
    }

private:
    // Whether a widget drawn after `w` (above it or above one of its
    // parents) lies over part of it. A shadow drawn under its own widget
    // only shades what is beside it.
    bool covered(const QWidget *w) const
    {
        const QRect area(w->mapTo(m_root, QPoint(0, 0)), w->size());
        // Qt draws siblings in the order of children(), so only those after `p` can lie over it.
        // The climb repeats this for each ancestor, because a sibling of a parent can cover `w`
        // just as well.
        for (const QWidget *p = w; p && p != m_root && p->parentWidget(); p = p->parentWidget()) {
            const QObjectList &siblings = p->parentWidget()->children();
            for (int i = siblings.indexOf(const_cast<QWidget *>(p)) + 1; i < siblings.size(); ++i) {
                const auto *above = qobject_cast<const QWidget *>(siblings.at(i));
                // A child that is a window of its own is not painted into its parent's picture, so
                // it cannot hide anything there.
                if (above && above->isVisible() && !above->isWindow()
                    && !qobject_cast<const DropShadow *>(above)
                    && QRect(above->mapTo(m_root, QPoint(0, 0)), above->size()).intersects(area))
                    return true;
            }
        }
        return false;
    }

    QWidget *m_root;
    // Null until pictureOf() first needs it; a pass whose buttons all need their own picture never
    // fills it.
    QImage m_picture;
};

// The text a button shows: one '&' marks the mnemonic, "&&" is an '&'.
QString shownButtonText(const QString &text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        // Skips the marker and takes the next character as it is: "&Save && exit" becomes "Save &
        // exit". A lone '&' at the very end has nothing to mark and is kept.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

// The advance of the longest line, since each '\n' starts a new one. An empty text splits into one
// empty line and gives 0.
int widestLine(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

// The part of the widget its parents leave on screen, in its own
// coordinates: a child sticking out of its parent is cut there. What a
// scroll area's viewport hides is not cut off: its scroll bars bring it in.
QRect shownPart(const QWidget *w)
{
    QRect shown = w->rect();
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
        // Stops before cutting to the viewport, and leaves everything further out aside too: only
        // parents inside the scrolled content can cut.
        if (area && area->viewport() == p)
            break;
        // The parent's rectangle is moved into the coordinates of `w`. A child 50 px wide at x 80
        // in a parent 100 px wide sees that parent from -80 to 19, which leaves 20 px shown.
        shown &= QRect(w->mapFrom(p, QPoint(0, 0)), p->size());
        // The window itself still cuts, but its own parent does not: a window is not confined to
        // the area of the widget that owns it.
        if (p->isWindow())
            break;
    }
    return shown;
}

// Horizontal fit, and an elided text only with its full text at hand.
void checkWidth(Walk &walk, const QWidget *w, const QString &text, int need, int room, const QString &toolTip)
{
    // The style's room may reach beyond what the parents show, so the smaller of the two counts.
    // One finding at most comes out: a missing tool tip is reported only for an elided text that
    // fits.
    room = qMin(room, shownPart(w).width());
    const bool elided = text.contains(kEllipsis);
    if (need > room)
        walk.add(w, text, QStringLiteral("needs %1 px, has %2").arg(need).arg(room));
    else if (elided && toolTip.isEmpty())
        walk.add(w, text, QStringLiteral("elided without a tool tip"));
}

// The ink of the text's lines, centred (or top- or bottom-aligned) in `box`
// as QPainter::drawText places them, must stay inside what is shown of the
// widget.
void checkInk(Walk &walk, const QWidget *w, const QString &text, const QFont &font, const QRect &box,
              Qt::Alignment align)
{
    const QFontMetrics fm(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Lines are stacked fm.height() apart. With a box from y 0, 30 px high, and one line of height
    // 16 and ascent 12, the block starts at 7 and the baseline is at 19; ink reaching 9 px above
    // the baseline starts at 10.
    const int block = fm.height() * lines.size();
    int top = box.top() + (box.height() - block) / 2;
    // Without a top or bottom flag the block stays centred. The bottom case adds 1 because
    // QRect::bottom() is the last row inside the box, not the edge after it.
    if (align & Qt::AlignTop)
        top = box.top();
    else if (align & Qt::AlignBottom)
        top = box.bottom() + 1 - block;
    // Tight rectangles are relative to the baseline, with negative values above it. They measure
    // the real glyphs, so a font whose line height exceeds the box still passes when its ink fits.
    // Splitting always yields at least one line, so first() and last() are valid.
    const QRect first = fm.tightBoundingRect(lines.first());
    const QRect last = fm.tightBoundingRect(lines.last());
    const int inkTop = top + fm.ascent() + first.top();
    const int inkBottom = top + fm.height() * (lines.size() - 1) + fm.ascent() + last.bottom();
    const QRect shown = shownPart(w);
    if (inkTop < shown.top() || inkBottom > shown.bottom())
        walk.add(w, text,
                 QStringLiteral("ink from y %1 to %2, shown from %3 to %4")
                     .arg(inkTop)
                     .arg(inkBottom)
                     .arg(shown.top())
                     .arg(shown.bottom()));
}

bool isRich(const QLabel *label)
{
    // With AutoText, QLabel makes the same guess from the text, so the label is measured in the
    // form it is drawn.
    return label->textFormat() == Qt::RichText
           || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

int effectiveIndent(const QLabel *label)
{
    // A negative indent tells QLabel to choose one: half the width of an 'x' if the label has a
    // frame, otherwise none. An 'x' of 7 px gives 3.
    if (label->indent() >= 0)
        return label->indent();
    return label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
}

// Takes one of three ways: rich text is laid out in a document, wrapped text is checked by longest
// word and total height, and plain text by widest line and ink.
void checkLabel(Walk &walk, QLabel *label)
{
    // A label with a buddy shows its mnemonic underlined, not as '&'.
    const QString text = label->buddy() ? shownButtonText(label->text()) : label->text();
    if (text.isEmpty())
        return;
    const int m = label->margin();
    QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    // The indent applies at the aligned edge, so a centred label loses nothing. Only the width
    // shrinks and the left edge stays put, which is enough because the later checks use the room's
    // width and its vertical extent alone.
    if (label->alignment() & (Qt::AlignLeft | Qt::AlignRight))
        room.setWidth(room.width() - effectiveIndent(label));
    const QFontMetrics fm(label->font());

    if (isRich(label)) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        // A document's default margin would be added to both measured sizes and make fitting text
        // look too large.
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        if (label->wordWrap())
            doc.setTextWidth(room.width());
        // Rounded up so that a fraction of a pixel counts: 99.2 px of text needs 100. For wrapped
        // text the ideal width exceeds the room only where something cannot be broken.
        const int need = int(std::ceil(doc.idealWidth()));
        checkWidth(walk, label, doc.toPlainText(), need, room.width(), label->toolTip());
        const int height = int(std::ceil(doc.size().height()));
        if (label->wordWrap() && height > room.height())
            walk.add(label, doc.toPlainText(),
                     QStringLiteral("needs %1 px high, has %2").arg(height).arg(room.height()));
        return;
    }
    if (label->wordWrap()) {
        // A word longer than the line is not broken, and the lines must all
        // be there.
        int longestWord = 0;
        // A word with even one character of the range below is left out whole, Latin letters
        // included.
        for (const QString &word :
             text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            // Chinese wraps between any two characters.
            if (!word.contains(
                    QRegularExpression(QStringLiteral("[\\x{3000}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"))))
                longestWord = qMax(longestWord, fm.horizontalAdvance(word));
        }
        checkWidth(walk, label, text, longestWord, room.width(), label->toolTip());
        // heightForWidth() takes the full width of the label and includes its margins, so the
        // result is compared with the label's height and not with the inner room.
        const int height = label->heightForWidth(label->width());
        if (height > label->height())
            walk.add(label, text,
                     QStringLiteral("needs %1 px high, has %2").arg(height).arg(label->height()));
        return;
    }
    // A marquee shows all of its text in turn.
    if (auto *scrolling = qobject_cast<ScrollLabel *>(label); scrolling && scrolling->isScrolling())
        return;
    checkWidth(walk, label, text, widestLine(fm, text), room.width(), label->toolTip());
    checkInk(walk, label, text, label->font(), room, label->alignment());
}

// The room of a button's label: its contents inside border and padding.
QRect buttonContents(QAbstractButton *button)
{
    // The button's own option is not accessible from outside, so an equivalent one is filled from
    // its public properties. Tool buttons are measured with the push button's contents rectangle
    // too; only check boxes and radio buttons, which keep space for their indicator, have another.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox *>(button))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton *>(button))
        element = QStyle::SE_RadioButtonContents;
    return button->style()->subElementRect(element, &option, button);
}

// Inside a scrolled area a control may stand partly out of view.
bool inScrollArea(const QWidget *w)
{
    // Starts at the parent, so a scroll area does not count as being inside itself.
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    }
    return false;
}

qreal luminance(const QColor &c)
{
    // Turns a channel from its gamma-encoded value into linear light before weighting. The weights
    // add up to 1, so black gives 0 and white 1.
    const auto linear = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// An enabled button's text must stand out from its own background (the
// colour most of its pixels have), or it reads as disabled: its ink (the
// pixels furthest from the background) at least 2:1 against it. White on
// pale grey, or dark grey on dark grey, stays below.
void checkContrast(Walk &walk, QAbstractButton *button, const QString &text)
{
    if (!button->isEnabled() || qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
        return;
    const QImage image = walk.pictureOf(button);
    // Counts exact colours; each blended shade at a glyph's edge gets its own entry and so hardly
    // competes with the flat background.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    // Starts at fully transparent black. If no pixel has that value its count is 0 and the first
    // colour met replaces it; if it is the commonest, it stays and the opacity test below ends the
    // check.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(background))
            background = it.key();
    }
    if (qAlpha(background) < 255)
        return; // see-through: what is behind it is not the button's
    const qreal a = luminance(QColor(background));
    // Starts as the background itself, so a button in one flat colour ends with ink equal to
    // background and a ratio of 1, which is reported. Lighter and darker pixels compete alike by
    // distance in luminance.
    QColor ink(background);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (qAlpha(it.key()) == 255
            && std::abs(luminance(QColor(it.key())) - a) > std::abs(luminance(ink) - a))
            ink = QColor(it.key());
    }
    const qreal b = luminance(ink);
    // The lighter value goes on top, so the ratio is at least 1 whichever of text and background
    // is darker. White on black gives 1.05 / 0.05 = 21.
    const qreal ratio = (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
    if (ratio < 2.0)
        walk.add(button, text,
                 QStringLiteral("text %1 on %2: contrast %3, reads as disabled")
                     .arg(ink.name(), QColor(background).name())
                     .arg(ratio, 0, 'f', 1));
}

// One button can yield several findings, since being cut, low contrast, missing width and cut ink
// are tested separately. The cut test comes before the empty-text return so that buttons with only
// an icon are covered by it.
void checkButton(Walk &walk, QAbstractButton *button)
{
    // A button its parent cuts is a button cut, text or not.
    if (shownPart(button) != button->rect() && !inScrollArea(button))
        walk.add(button, button->text(),
                 QStringLiteral("cut by its parent to %1 x %2 of %3 x %4")
                     .arg(shownPart(button).width())
                     .arg(shownPart(button).height())
                     .arg(button->width())
                     .arg(button->height()));
    const QString text = shownButtonText(button->text());
    if (text.isEmpty())
        return;
    checkContrast(walk, button, text);
    QRect room = buttonContents(button);
    const QFontMetrics fm(button->font());
    int need = widestLine(fm, text);
    if (auto *tool = qobject_cast<QToolButton *>(button)) {
        Qt::ToolButtonStyle style = tool->toolButtonStyle();
        // Without an icon the text has the whole button, whatever style is set. This must come
        // before the tests below, or an icon-only button without an icon would be skipped and the
        // other styles would reserve space for nothing.
        if (tool->icon().isNull())
            style = Qt::ToolButtonTextOnly;
        if (style == Qt::ToolButtonIconOnly)
            return;
        // The icon shares the line with the text: 60 px of text beside a 16 px icon needs 60 + 16
        // + 4 = 80.
        if (style == Qt::ToolButtonTextBesideIcon)
            need += tool->iconSize().width() + 4;
        // The icon costs height here, not width, so `need` stays as it is and the ink is tested in
        // a smaller box. A room 50 px high with a 24 px icon loses 27 px at the top and 1 at the
        // bottom, leaving 22.
        if (style == Qt::ToolButtonTextUnderIcon) {
            // Below the icon and its 4 px, as the style lays them out.
            const QRect below = room.adjusted(0, tool->iconSize().height() + 3, 0, -1);
            checkWidth(walk, button, text, need, room.width(), button->toolTip());
            checkInk(walk, button, text, button->font(), below, Qt::AlignVCenter);
            return;
        }
    } else if (!button->icon().isNull() && !qobject_cast<QCheckBox *>(button)
               && !qobject_cast<QRadioButton *>(button)) {
        need += button->iconSize().width() + 4;
    }
    checkWidth(walk, button, text, need, room.width(), button->toolTip());
    checkInk(walk, button, text, button->font(), room, Qt::AlignVCenter);
}

// Measures displayText(), so a masked field is judged by its mask characters. Only the width is
// checked.
void checkLineEdit(Walk &walk, QLineEdit *edit)
{
    const QString text = edit->displayText();
    if (text.isEmpty())
        return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    // The style derives the contents rectangle from this frame width, so it has to be set before
    // the rectangle is asked for; an edit without a frame must pass 0 or its room would come out
    // too small.
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QMargins margins = edit->textMargins();
    // Three reductions follow each other: the style's frame, the edit's text margins and 2 px on
    // each side. Contents of 100 px with margins of 5 left and right leave 100 - 10 - 4 = 86.
    const QRect room = edit->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                           .marginsRemoved(margins)
                           .adjusted(2, 0, -2, 0); // the edit's own margin
    const int need = QFontMetrics(edit->font()).horizontalAdvance(text);
    // A read-only edit that paints its text elided carries it as its tool tip.
    if (need > room.width() && edit->isReadOnly() && edit->toolTip() == edit->text())
        return;
    checkWidth(walk, edit, text, need, room.width(), edit->toolTip());
}

void checkComboBox(Walk &walk, QComboBox *box)
{
    const QString text = box->currentText();
    // An editable box shows its text in a line edit of its own, which is a child widget and is met
    // separately.
    if (text.isEmpty() || box->isEditable())
        return;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.frame = box->hasFrame();
    option.currentText = text;
    option.subControls = QStyle::SC_All;
    QRect room =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    // The icon of the current item stands inside the edit field, so its width and a 4 px gap come
    // off the left.
    if (!box->itemIcon(box->currentIndex()).isNull())
        room.setLeft(room.left() + box->iconSize().width() + 4);
    checkWidth(walk, box, text, QFontMetrics(box->font()).horizontalAdvance(text), room.width(),
               box->toolTip());
}

// Goes through the rows and columns directly under the view's root index; children of those items
// are not entered. Items scrolled out of view are measured as well, as they still have a
// rectangle.
void checkItemView(Walk &walk, QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    // Qt's styles keep this margin free on each side when they draw an item's text, inside the
    // rectangle they report. With a focus margin of 2 it is 3, so a rectangle of 100 px holds 94
    // px of text.
    const int textMargin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            const QModelIndex index = model->index(row, column, view->rootIndex());
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect rect = view->visualRect(index);
            // An item with an index widget is covered by that widget, which is judged by its own
            // class. An empty rectangle means the view gives the item no place.
            if (text.isEmpty() || view->indexWidget(index) || rect.isEmpty())
                continue;
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.rect = rect;
            option.text = text;
            option.features = QStyleOptionViewItem::HasDisplay;
            const QVariant font = index.data(Qt::FontRole);
            option.font = font.isValid() ? font.value<QFont>() : view->font();
            option.fontMetrics = QFontMetrics(option.font);
            // Without the decoration flag and size the style would lay the text out over the
            // icon's space and report too much room. A view's icon size is invalid until someone
            // sets it, hence the fallback.
            if (!index.data(Qt::DecorationRole).isNull()) {
                option.features |= QStyleOptionViewItem::HasDecoration;
                option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
            }
            const QRect room = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
            const int need = option.fontMetrics.horizontalAdvance(text);
            // The view elides what does not fit; the full text must be at hand.
            if (need > room.width() - 2 * textMargin && index.data(Qt::ToolTipRole).toString().isEmpty())
                walk.add(view, text,
                         QStringLiteral("item needs %1 px, has %2 (elided without a tool tip)")
                             .arg(need)
                             .arg(room.width() - 2 * textMargin));
        }
    }
}

void checkMenu(Walk &walk, QMenu *menu)
{
    // The size hint covers all entries together, so a menu that is too narrow gives one finding
    // listing every text, not one per entry.
    const int need = menu->sizeHint().width();
    if (need <= menu->width())
        return;
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    walk.add(menu, texts.join(QLatin1Char('|')),
             QStringLiteral("needs %1 px, has %2").arg(need).arg(menu->width()));
}

// Where the ink of a text a key paints lands: its lines from the top of its
// box, across as the box aligns them.
QRectF inkOf(const KeyFace::Text &t)
{
    // Same vertical reckoning as checkInk(), but in fractions of a pixel and with a horizontal
    // position, so that texts can be compared with each other. Across, the widest line's advance
    // stands for the ink.
    const QFontMetricsF fm(t.font);
    const QStringList lines = t.text.split(QLatin1Char('\n'));
    qreal width = 0;
    for (const QString &line : lines)
        width = qMax(width, fm.horizontalAdvance(line));
    qreal top = t.box.top();
    // Anything not aligned to the top is centred: two lines of height 16 in a box 40 high start
    // (40 - 32) / 2 = 4 below its top.
    if (!(t.flags & Qt::AlignTop))
        top += (t.box.height() - fm.height() * lines.size()) / 2;
    qreal left = t.box.left() + (t.box.width() - width) / 2;
    if (t.flags & Qt::AlignLeft)
        left = t.box.left();
    else if (t.flags & Qt::AlignRight)
        left = t.box.right() - width;
    const qreal inkTop = top + fm.ascent() + fm.tightBoundingRect(lines.first()).top();
    const qreal inkBottom =
        top + fm.height() * (lines.size() - 1) + fm.ascent() + fm.tightBoundingRect(lines.last()).bottom();
    return QRectF(left, inkTop, width, inkBottom - inkTop);
}

// The texts a key paints: each as wide as its room at most, inside the key's
// border, none touching another.
void checkKey(Walk &walk, KeyboardBtn *key)
{
    const KeyFace face = key->face();
    const QRectF inner =
        QRectF(key->rect())
            .adjusted(KeyFace::kBorder, KeyFace::kBorder, -KeyFace::kBorder, -KeyFace::kBorder);
    const QList<KeyFace::Text> &texts = face.texts();
    for (int i = 0; i < texts.size(); ++i) {
        const KeyFace::Text &t = texts.at(i);
        const QRectF ink = inkOf(t);
        if (ink.width() > t.box.width())
            walk.add(key, t.text,
                     QStringLiteral("needs %1 px, has %2")
                         .arg(ink.width(), 0, 'f', 1)
                         .arg(t.box.width(), 0, 'f', 1));
        if (t.text.contains(kEllipsis) && face.toolTip().isEmpty())
            walk.add(key, t.text, QStringLiteral("elided without a tool tip"));
        if (!inner.contains(ink))
            walk.add(key, t.text, QStringLiteral("ink leaves the key"));
        // Starting at i + 1 compares each pair once and never a text with itself.
        for (int j = i + 1; j < texts.size(); ++j) {
            // Growing one side by half a pixel makes near misses count: ink ending at 20.0 reaches
            // 20.5 and so touches a text starting at 20.3.
            if (ink.adjusted(-0.5, -0.5, 0.5, 0.5).intersects(inkOf(texts.at(j))))
                walk.add(key, t.text + QStringLiteral(" / ") + texts.at(j).text,
                         QStringLiteral("texts touch"));
        }
    }
}

// The scroll bar keeps its range even when its policy hides it, so its maximum is the number of
// pixels out of reach. An edit whose bar may appear is not reported.
void checkTextEdit(Walk &walk, QTextEdit *edit)
{
    // A box that cannot scroll must hold all of its text.
    if (edit->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && edit->verticalScrollBar()->maximum() > 0)
        walk.add(edit, edit->toPlainText(),
                 QStringLiteral("%1 px more than the box shows").arg(edit->verticalScrollBar()->maximum()));
}

// isVisible() is true only if the parents are shown too, so a hidden page drops out with its
// content. The search is recursive and also finds child windows, such as an open popup parented in
// the tree.
QList<QWidget *> shownWidgets(QWidget *root)
{
    QList<QWidget *> shown;
    if (root->isVisible())
        shown << root;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->isVisible())
            shown << w;
    }
    return shown;
}

// Compiled on the first call and shared afterwards. The gaps between the ranges matter: Japanese
// kana, for one, do not count.
const QRegularExpression &chineseCharacter()
{
    // CJK ideographs and punctuation, full-width forms.
    static const QRegularExpression re(
        QStringLiteral("[\\x{3000}-\\x{303F}\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return re;
}

} // namespace

QList<Finding> clipped(QWidget *root)
{
    Walk walk(root);
    for (QWidget *w : shownWidgets(root)) {
        // The first match decides, so the order matters: the key test must stay ahead of the
        // general button test for a key to be measured by the texts of its face.
        if (auto *label = qobject_cast<QLabel *>(w))
            checkLabel(walk, label);
        else if (auto *key = qobject_cast<KeyboardBtn *>(w))
            checkKey(walk, key);
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            checkButton(walk, button);
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            checkLineEdit(walk, edit);
        else if (auto *box = qobject_cast<QComboBox *>(w))
            checkComboBox(walk, box);
        else if (auto *menu = qobject_cast<QMenu *>(w))
            checkMenu(walk, menu);
        else if (auto *textEdit = qobject_cast<QTextEdit *>(w))
            checkTextEdit(walk, textEdit);
        else if (auto *view = qobject_cast<QAbstractItemView *>(w))
            checkItemView(walk, view);
    }
    return walk.findings;
}

QList<Finding> chinese(QWidget *root, const QStringList &allowed)
{
    Walk walk(root);
    const auto check = [&](const QWidget *w, const QString &text, const char *what) {
        // Works on a copy, so the finding still shows the whole text. With "办公" allowed, "Profile
        // 办公" leaves "Profile " and passes, while any other Chinese beside it is still reported.
        QString rest = text;
        for (const QString &typed : allowed)
            rest.remove(typed);
        if (rest.contains(chineseCharacter()))
            walk.add(w, text, QString::fromLatin1(what));
    };
    for (QWidget *w : shownWidgets(root)) {
        check(w, w->toolTip(), "tool tip");
        if (w->isWindow())
            check(w, w->windowTitle(), "window title");
        if (auto *label = qobject_cast<QLabel *>(w))
            check(w, label->text(), "label");
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            check(w, button->text(), "button");
        else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // Both are checked whatever the field shows now: the placeholder counts even while
            // typed text hides it.
            check(w, edit->text(), "field");
            check(w, edit->placeholderText(), "field's placeholder");
        } else if (auto *box = qobject_cast<QComboBox *>(w)) {
            // Every entry counts, not just the current one, because the user sees them all once
            // the list opens.
            for (int i = 0; i < box->count(); ++i)
                check(w, box->itemText(i), "list entry");
        } else if (auto *menu = qobject_cast<QMenu *>(w)) {
            for (const QAction *action : menu->actions())
                check(w, action->text(), "menu entry");
        } else if (auto *textEdit = qobject_cast<QTextEdit *>(w)) {
            check(w, textEdit->toPlainText(), "text box");
        } else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            const QAbstractItemModel *model = view->model();
            // The model is tested in the loop condition, so a view without one simply has no rows.
            // Only the first column is read here, unlike in checkItemView().
            for (int row = 0; model && row < model->rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, view->rootIndex());
                check(w, index.data(Qt::DisplayRole).toString(), "item");
                check(w, index.data(Qt::ToolTipRole).toString(), "item's tool tip");
            }
        }
    }
    return walk.findings;
}

QString describe(const QList<Finding> &findings)
{
    QStringList lines;
    // Line breaks become '|' and the text stops at 80 characters, which keeps each finding on one
    // line. Passing all three strings to a single arg() matters: they are filled in at once, so a
    // "%1" inside a widget's text is not taken for a placeholder.
    for (const Finding &f : findings)
        lines << QStringLiteral("  %1: \"%2\" (%3)")
                     .arg(f.where, f.text.left(80).replace(QLatin1Char('\n'), QLatin1Char('|')), f.why);
    return lines.join(QLatin1Char('\n'));
}

} // namespace WidgetTexts
