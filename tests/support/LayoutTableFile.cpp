/*
 * Parses a text description of keyboard layouts into a Tables value and gathers problems as
 * messages instead of stopping at the first. read() feeds the lines to a Reader, which sorts them
 * by shape: table rows fill the class, unit and standard keypad lookups, a bold header opens a
 * layout, and grid lines add to the layout opened last. The tables therefore have to come before
 * the layouts that draw on them. Keys from rows and from the keypad share one list per layout, and
 * rows and keypad entries refer to them by index. finish() checks the totals once the text has
 * ended.
 */
#include "LayoutTableFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace layouttable {

namespace {

const QString kDash = QStringLiteral("\u2013");
const QString kTimes = QStringLiteral("\u00d7");
const QString kDot = QStringLiteral(" \u00b7 ");

// One standard keypad key: KeyType, cell, span and size in units.
struct StandardKeypadKey {
    int keyType;
    GridCell cell;
    QString width;
    QString height;
};

class Reader
{
public:
    explicit Reader(Tables &tables)
        : m_tables(tables)
    {
    }

    void line(const QString &text);
    void finish();

private:
    void classRow(const QStringList &cells);
    void unitRow(const QStringList &cells);
    void keypadTableRow(const QStringList &cells);
    void layoutHeader(const QRegularExpressionMatch &m);
    void gridLine(const QRegularExpressionMatch &m);
    void keyRow(Row row, const QString &options, const QString &items);
    void keypadBlock(const GridCell &cell, const QString &options, const QString &positions);
    int addKey(int keyType, int matrixRow, int &column, const QString &width, const QString &height);
    int pixels(const QString &units);
    // Quotes the current line after the message and lets parsing go on; a caller that can't
    // continue returns by itself.
    void error(const QString &what) { m_tables.errors << what + QStringLiteral(": ") + m_line; }

    Tables &m_tables;
    QString m_line;
    QStringList m_units;
    QMap<QString, QVector<int>> m_classRows; // class -> model, keys, rows, keypad, knob row
    QVector<StandardKeypadKey> m_standardKeypad;
    // Null before the first header, then the last element of m_tables.layouts. Only layoutHeader()
    // appends there, and it sets this pointer anew each time, so it stays valid when the list
    // grows.
    Layout *m_layout = nullptr;
};

void Reader::line(const QString &text)
{
    m_line = text;
    if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
        return;
    if (text.startsWith(QLatin1Char('|'))) {
        QStringList cells = text.split(QLatin1Char('|'));
        // The outer bars leave an empty piece at each end: "| a | b |" splits into four, and the
        // middle two are kept.
        cells = cells.mid(1, cells.size() - 2);
        for (QString &c : cells)
            c = c.trimmed();
        if (cells.value(0).startsWith(QLatin1Char('`')))
            classRow(cells);
        else if (cells.value(0) == QLatin1String("Units") || cells.value(0) == QLatin1String("px"))
            unitRow(cells);
        else
            keypadTableRow(cells);
        return;
    }
    static const QRegularExpression header(
        QStringLiteral("^\\*\\*`(\\w+)`\\*\\* \\(model id (\\d+), (\\d+) keys; (.*)\\):$"));
    static const QRegularExpression grid(QStringLiteral("^- Grid row (\\d+)(?:, column (\\d+))?(?:, spanning "
                                                        "(\\d+)\u00d7(\\d+))?(?: \\(([^)]*)\\))?: (.*)$"));
    QRegularExpressionMatch m = header.match(text);
    if (m.hasMatch())
        return layoutHeader(m);
    m = grid.match(text);
    // A grid line before the first header has no layout to go to and is reported as an unknown
    // line.
    if (m.hasMatch() && m_layout)
        return gridLine(m);
    error(QStringLiteral("unknown line"));
}

void Reader::classRow(const QStringList &cells)
{
    if (cells.size() != 7)
        return error(QStringLiteral("class row"));
    const QString name = cells[0].mid(1, cells[0].size() - 2);
    static const QRegularExpression knob(QStringLiteral("^in matrix row (\\d)$"));
    const QRegularExpressionMatch k = knob.match(cells[6]);
    // Five values, in the order layoutHeader() reads them by index; the knob row is -1 when the
    // last cell names none.
    m_classRows.insert(name,
                       {cells[1].toInt(), cells[2].toInt(), cells[3].toInt(),
                        cells[5] == QLatin1String("yes") ? 1 : 0, k.hasMatch() ? k.captured(1).toInt() : -1});
}

// The Units row only stores its names, and the px row after it gives them values by position:
// "Units | 1 | 1.5" followed by "px | 40 | 60" would map "1.5" to 60. A px row of another length
// is dropped whole.
void Reader::unitRow(const QStringList &cells)
{
    if (cells[0] == QLatin1String("Units")) {
        m_units = cells.mid(1);
        return;
    }
    const QStringList px = cells.mid(1);
    if (px.size() != m_units.size())
        return error(QStringLiteral("unit table"));
    for (int i = 0; i < px.size(); ++i)
        m_tables.unitPixels.insert(m_units[i], px[i].toInt());
}

// "| 1-4 | 87, 88, 89, 90 | 0,0 / 0,1 / 0,2 / 0,3 | 1 × 1 | 1 × 1 |"
void Reader::keypadTableRow(const QStringList &cells)
{
    if (cells.size() != 5)
        return error(QStringLiteral("keypad table"));
    const QStringList types = cells[1].split(QStringLiteral(", "));
    const QStringList places = cells[2].split(QStringLiteral(" / "));
    const QStringList span = cells[3].split(QStringLiteral(" ") + kTimes + QStringLiteral(" "));
    const QStringList size = cells[4].split(QStringLiteral(" ") + kTimes + QStringLiteral(" "));
    if (types.size() != places.size() || span.size() != 2 || size.size() != 2)
        return error(QStringLiteral("keypad table"));
    // In the example above, the second type, 88, pairs with "0,1" and gets row 0, column 1. Span
    // and size are shared by the whole table row.
    for (int i = 0; i < types.size(); ++i) {
        const QStringList rc = places[i].split(QLatin1Char(','));
        m_standardKeypad.append({types[i].toInt(),
                                 {rc.value(0).toInt(), rc.value(1).toInt(), span[0].toInt(), span[1].toInt()},
                                 size[0],
                                 size[1]});
    }
}

void Reader::layoutHeader(const QRegularExpressionMatch &m)
{
    m_tables.layouts.append(Layout());
    m_layout = &m_tables.layouts.last();
    m_layout->className = m.captured(1);
    m_layout->model = m.captured(2).toInt();
    const QVector<int> classRow = m_classRows.value(m_layout->className);
    // A class that isn't in the table gives an empty vector, so the size has to be tested before
    // any element is read.
    if (classRow.size() != 5 || classRow[0] != m_layout->model || classRow[1] != m.captured(3).toInt())
        error(QStringLiteral("layout not in the class table"));
    // The table's values are taken even if the header disagrees with them, so finish() measures
    // the listed keys against the class table.
    if (classRow.size() == 5) {
        m_layout->keyCount = classRow[1];
        m_layout->rowCount = classRow[2];
        m_layout->hasKeypad = classRow[3] == 1;
        m_layout->knobMatrixRow = classRow[4];
    }
    static const QRegularExpression onView(QStringLiteral("^grid on the view, spacing (\\d+), centred$"));
    static const QRegularExpression outer(
        QStringLiteral("^grid spacing (\\d+), margins (\\d+)/(\\d+)/(\\d+)/(\\d+), in the outer row$"));
    const QString arrangement = m.captured(4);
    QRegularExpressionMatch a = onView.match(arrangement);
    if (a.hasMatch()) {
        m_layout->gridOnView = true;
        m_layout->gridSpacing = a.captured(1).toInt();
        return;
    }
    a = outer.match(arrangement);
    if (!a.hasMatch())
        return error(QStringLiteral("arrangement"));
    m_layout->gridSpacing = a.captured(1).toInt();
    m_layout->gridMargins =
        QMargins(a.captured(2).toInt(), a.captured(3).toInt(), a.captured(4).toInt(), a.captured(5).toInt());
}

void Reader::gridLine(const QRegularExpressionMatch &m)
{
    // Parts left out of the line take defaults: "- Grid row 2, spanning 2×1: ..." gives {2, 0, 2,
    // 1}, and without a span both spans are 1.
    GridCell cell{m.captured(1).toInt(), m.captured(2).isEmpty() ? 0 : m.captured(2).toInt(),
                  m.captured(3).isEmpty() ? 1 : m.captured(3).toInt(),
                  m.captured(4).isEmpty() ? 1 : m.captured(4).toInt()};
    const QString options = m.captured(5);
    const QString rest = m.captured(6);
    if (rest == QStringLiteral("fixed spacer 10 ") + kTimes + QStringLiteral(" 20 px.")) {
        m_layout->spacerGridRows.append(cell.row);
        return;
    }
    static const QRegularExpression keypad(
        QStringLiteral("^keypad block \\((.*)\\); matrix positions (.*)\\.$"));
    const QRegularExpressionMatch k = keypad.match(rest);
    if (k.hasMatch())
        return keypadBlock(cell, k.captured(1), k.captured(2));
    Row row;
    row.cell = cell;
    keyRow(row, options, rest);
}

// "(matrix row 5, columns from 4, spacing 6, margins 60/0/0/0)" and the items.
void Reader::keyRow(Row row, const QString &options, const QString &items)
{
    int column = 0;
    bool haveRow = false;
    // Options are read before the items because each key needs the matrix row and starting column
    // at the moment it is added. An unknown option is reported and skipped.
    for (const QString &option : options.split(QStringLiteral(", "))) {
        const QStringList words = option.split(QLatin1Char(' '));
        if (option.startsWith(QLatin1String("matrix row "))) {
            row.matrixRow = words.last().toInt();
            haveRow = true;
        } else if (option.startsWith(QLatin1String("columns from "))) {
            column = words.last().toInt();
        } else if (option.startsWith(QLatin1String("spacing "))) {
            row.spacing = words.last().toInt();
        } else if (option.startsWith(QLatin1String("margins "))) {
            const QStringList m = words.last().split(QLatin1Char('/'));
            row.margins =
                QMargins(m.value(0).toInt(), m.value(1).toInt(), m.value(2).toInt(), m.value(3).toInt());
        } else if (option == QLatin1String("centred")) {
            row.centred = true;
        } else {
            error(QStringLiteral("row option ") + option);
        }
    }
    // The row is dropped before any key is added, as its keys would have no matrix row. A line
    // without options in parentheses ends here too.
    if (!haveRow)
        return error(QStringLiteral("row without a matrix row"));
    static const QRegularExpression number(QStringLiteral("^(\\d+)$"));
    static const QRegularExpression run(QStringLiteral("^(\\d+)") + kDash + QStringLiteral("(\\d+)$"));
    static const QRegularExpression wide(QStringLiteral("^(\\d+|open)") + kTimes
                                         + QStringLiteral("([\\d.]+)$"));
    static const QRegularExpression sized(QStringLiteral("^(\\d+) \\(([\\d.]+)") + kTimes
                                          + QStringLiteral("([\\d.]+)\\)$"));
    static const QRegularExpression gap(QStringLiteral("^\\+(\\d+)$"));
    // The column runs on from item to item: addKey() advances it for each key, open ones included,
    // while knobs, stretches and gaps leave it alone. With "columns from 4", the items "30 · knob
    // · 31" put their keys in columns 4 and 5.
    for (const QString &text : items.split(kDot)) {
        QRegularExpressionMatch m;
        Item item;
        if (text == QLatin1String("knob")) {
            item.kind = Item::Knob;
        } else if (text == QLatin1String("stretch")) {
            item.kind = Item::Stretch;
        } else if ((m = gap.match(text)).hasMatch()) {
            item.kind = Item::Gap;
            item.gap = m.captured(1).toInt();
        } else if (text == QLatin1String("open") || (m = number.match(text)).hasMatch()) {
            // For "open" the number match is never tried, so m still holds the failed gap match
            // and hasMatch() selects OpenKey.
            item.key =
                addKey(m.hasMatch() ? m.captured(1).toInt() : OpenKey, row.matrixRow, column, "1", "1");
        } else if ((m = wide.match(text)).hasMatch()) {
            const int type = m.captured(1) == QLatin1String("open") ? OpenKey : m.captured(1).toInt();
            item.key = addKey(type, row.matrixRow, column, m.captured(2), "1");
        } else if ((m = sized.match(text)).hasMatch()) {
            item.key = addKey(m.captured(1).toInt(), row.matrixRow, column, m.captured(2), m.captured(3));
        } else if ((m = run.match(text)).hasMatch()) {
            // A run makes one item per key: 30–32 starting at column 4 fills columns 4, 5 and 6.
            // The items are appended here, so the continue below keeps the last one from being
            // appended twice.
            for (int t = m.captured(1).toInt(); t <= m.captured(2).toInt(); ++t) {
                item.key = addKey(t, row.matrixRow, column, "1", "1");
                row.items.append(item);
            }
            continue;
        } else {
            error(QStringLiteral("row item ") + text);
            continue;
        }
        row.items.append(item);
    }
    m_layout->rows.append(row);
}

// Returns the key's index in the layout's list, which stays right as the list grows because keys
// are only appended. The caller's column moves on by one.
int Reader::addKey(int keyType, int matrixRow, int &column, const QString &width, const QString &height)
{
    m_layout->keys.append({keyType, matrixRow, column++, QSize(pixels(width), pixels(height))});
    return m_layout->keys.size() - 1;
}

// Units are looked up as text, so "1" and "1.0" are separate entries. An unknown unit is reported
// and gives -1, and the key is still added with that size.
int Reader::pixels(const QString &units)
{
    if (!m_tables.unitPixels.contains(units))
        error(QStringLiteral("size not in the unit table: ") + units);
    return m_tables.unitPixels.value(units, -1);
}

// "(spacing 6)" or "(no spacing of its own; 100 in cell 4:1 without span, 1
// unit wide, cell 4:0 empty)", then "87–90 at 1:17–20, 102 at 2:20, ...".
void Reader::keypadBlock(const GridCell &cell, const QString &options, const QString &positions)
{
    m_layout->keypadCell = cell;
    bool zeroSingle = false;
    // Semicolons separate the options because the one about key 100 contains commas.
    for (const QString &option : options.split(QStringLiteral("; "))) {
        if (option.startsWith(QLatin1String("spacing ")))
            m_layout->keypadSpacing = option.mid(8).toInt();
        else if (option == QLatin1String("100 in cell 4:1 without span, 1 unit wide, cell 4:0 empty"))
            zeroSingle = true;
        else if (option != QLatin1String("no spacing of its own"))
            error(QStringLiteral("keypad option ") + option);
    }
    QMap<int, QPoint> at; // KeyType -> (column, row)
    static const QRegularExpression place(QStringLiteral("^(\\d+)(?:") + kDash
                                          + QStringLiteral("(\\d+))? at (\\d+):(\\d+)(?:") + kDash
                                          + QStringLiteral("(\\d+))?$"));
    for (const QString &text : positions.split(QStringLiteral(", "))) {
        const QRegularExpressionMatch m = place.match(text);
        if (!m.hasMatch()) {
            error(QStringLiteral("keypad position ") + text);
            continue;
        }
        // "87–90 at 1:17–20" puts types 87 to 90 in matrix row 1: the check compares 20 - 17 with
        // 90 - 87, and type 88 lands in column 18. A single place such as "102 at 2:20" is a run
        // of one.
        const int first = m.captured(1).toInt();
        const int last = m.captured(2).isEmpty() ? first : m.captured(2).toInt();
        const int firstColumn = m.captured(4).toInt();
        const int lastColumn = m.captured(5).isEmpty() ? firstColumn : m.captured(5).toInt();
        if (lastColumn - firstColumn != last - first)
            error(QStringLiteral("keypad run"));
        for (int t = first; t <= last; ++t)
            at.insert(t, QPoint(firstColumn + t - first, m.captured(3).toInt()));
    }
    // Going by the standard block and not by the places read gives each keypad the same key order;
    // a place for a type outside the block goes unused.
    for (const StandardKeypadKey &k : qAsConst(m_standardKeypad)) {
        // The key is added all the same, at matrix row 0, column 0, since a missing map entry
        // reads as a null point.
        if (!at.contains(k.keyType))
            error(QStringLiteral("keypad key without a position"));
        KeypadKey key;
        key.cell = k.cell;
        QString width = k.width;
        QString height = k.height;
        if (zeroSingle && k.keyType == 100) {
            // Only the grid cell and the size change; the matrix position still comes from the
            // layout's own line.
            key.cell = {4, 1, 1, 1};
            width = height = QStringLiteral("1");
        }
        // addKey() needs a variable to advance; the advanced value is dropped because the next key
        // brings its own place.
        int column = at.value(k.keyType).x();
        key.key = addKey(k.keyType, at.value(k.keyType).y(), column, width, height);
        m_layout->keypad.append(key);
    }
}

// Adds its messages directly, since error() would quote the last line read, which has no bearing
// on these totals.
void Reader::finish()
{
    if (m_standardKeypad.size() != 17)
        m_tables.errors
            << QStringLiteral("the standard keypad block has %1 keys").arg(m_standardKeypad.size());
    // Open places and keypad keys are in this list too, so the class table's key count has to
    // include them.
    for (const Layout &layout : qAsConst(m_tables.layouts)) {
        if (layout.keys.size() != layout.keyCount)
            m_tables.errors
                << QStringLiteral("%1 lists %2 keys").arg(layout.className).arg(layout.keys.size());
    }
    if (m_tables.layouts.size() != m_classRows.size())
        m_tables.errors << QStringLiteral("%1 layouts for %2 classes")
                               .arg(m_tables.layouts.size())
                               .arg(m_classRows.size());
}

} // namespace

// Returns what could be parsed together with the messages, so callers have to look at errors
// before relying on the rest. A file that can't be opened gives a single message and skips the
// closing checks.
Tables read(const QString &path)
{
    Tables tables;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        tables.errors << QStringLiteral("cannot read ") + path;
        return tables;
    }
    QTextStream in(&file);
    // The dash, multiplication sign and dot in the patterns lie outside ASCII and match only if
    // the text is decoded as UTF-8, whatever the locale.
    in.setCodec("UTF-8");
    Reader reader(tables);
    while (!in.atEnd())
        reader.line(in.readLine());
    reader.finish();
    return tables;
}

} // namespace layouttable
