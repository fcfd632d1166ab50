/*
 * Builds the key picker and reports the chosen key by click or by drag. Constant tables describe
 * the rows of each page; `addKey()` turns an entry into a button and puts it in its page's group,
 * whose click signal leads to `sigKeyClicked`. The basic and extended pages find the type from the
 * button's text, the lighting and control pages from its "Type" property. The picker also filters
 * the mouse events of its keys: a left press arms a drag, and a move that goes far enough runs it
 * with the label as its text.
 */
#include "KeyChooseWgt.h"

#include "KeyAssignLog.h"
#include "TextFit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDrag>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace {

constexpr int kKey = 36; // the usual key: 36 x 36
// Marks a cell as empty space. It is negative so that it cannot clash with a key type in the
// tables, where 0 is a real key.
constexpr int kGap = -1000;
// The smallest a key name gets to fit its button.
constexpr int kSmallestLabelPx = 9;

// One entry of a keyboard row: a key of the given width, or a gap.
struct Cell {
    int type;
    int width = kKey;
};

// For a gap, the width is the space to leave in pixels.
constexpr Cell gap(int px) { return {kGap, px}; }

struct Row {
    int spacing;
    std::vector<Cell> cells;
};

// Both ends are included: `keyRange(1, 4)` gives the four keys 1, 2, 3 and 4, each of the usual
// width.
std::vector<Cell> keyRange(int first, int last)
{
    std::vector<Cell> cells;
    for (int t = first; t <= last; ++t)
        cells.push_back({t});
    return cells;
}

// Lets a row mix runs of equal keys with single wide keys and gaps, kept in the order given.
std::vector<Cell> join(std::initializer_list<std::vector<Cell>> parts)
{
    std::vector<Cell> out;
    for (const auto &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The six rows of the basic page: a full-size board without its keypad,
// by KeyType. Fn1 (137) stands where a board has Fn (81), which the picker
// does not offer.
// clang-format off
std::vector<Row> basicRows()
{
    return {
        {7, join({{{0}, gap(36)}, keyRange(1, 4), {gap(18)}, keyRange(5, 8), {gap(18)}, keyRange(9, 12),
                  {gap(16)}, keyRange(13, 15)})},
        {6, join({keyRange(16, 28), {{29, 79}, gap(18)}, keyRange(30, 32)})},
        {6, join({{{33, 57}}, keyRange(34, 45), {{46, 57}, gap(18)}, keyRange(47, 49)})},
        {6, join({{{50, 68}}, keyRange(51, 61), {{62, 90}, gap(158)}})},
        {6, join({{{63, 90}}, keyRange(64, 73), {{74, 108}, gap(61), {75}, gap(57)}})},
        {6, {{76, 46}, {77, 46}, {78, 46}, {79, 262}, {80, 46}, {137, 46}, {82, 46}, {83, 46},
             gap(18), {84}, {85}, {86}, gap(18)}},
    };
}
// clang-format on

struct PadKey {
    // Position and spans are in keypad grid cells: key 102 starts at row 1, column 3 and covers
    // rows 1 and 2, which is why row 2 of the table lists three keys only.
    int type;
    int row;
    int column;
    int rowSpan = 1;
    int columnSpan = 1;
};

// clang-format off
constexpr PadKey kKeypad[] = {
    {87, 0, 0}, {88, 0, 1}, {89, 0, 2}, {90, 0, 3},
    {91, 1, 0}, {92, 1, 1}, {93, 1, 2}, {102, 1, 3, 2, 1},
    {94, 2, 0}, {95, 2, 1}, {96, 2, 2},
    {97, 3, 0}, {98, 3, 1}, {99, 3, 2}, {103, 3, 3, 2, 1},
    {100, 4, 0, 1, 2}, {101, 4, 2},
};
// clang-format on
constexpr int kPadSpan = 77; // a keypad key over two cells

using KeyRows = std::vector<std::vector<int>>;

const KeyRows kExtendRows = {
    {112, 113, 114, 115, 116, 117, 118, 119, 120},
    {121, 122, 123, 124, 125, 126, 127, 128, 129},
    {137, 138, 139, 155, 156, 157, 158, 159, 160},
};
constexpr QSize kExtendKey(54, kKey);

const KeyRows kLightRows = {
    {141, 142, 143, 144, 145, 146, 147, 168},
    {161, 162, 163, 164, 165, 166, 167},
};
constexpr QSize kLightKey(45, kKey);

const KeyRows kControlRows = {
    {149},
    {150, 151, 152, 153},
};
constexpr QSize kControlKey(61, kKey);

constexpr int kBasicPageWidth = 1100;
constexpr int kRowGap = 18; // between the function row and the rest
constexpr int kPageSpacing = 5;

const QString kPageName = QStringLiteral("basicCodeWgt");

QHBoxLayout *keyRow(int spacing)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// Rows stacked between two stretches, centred on the page.
void stackRows(QWidget *page, const QList<QHBoxLayout *> &rows)
{
    auto *column = new QVBoxLayout(page);
    column->setAlignment(Qt::AlignCenter);
    column->addStretch();
    for (QHBoxLayout *row : rows)
        column->addLayout(row);
    column->addStretch();
}

QWidget *newPage()
{
    auto *page = new QWidget;
    page->setObjectName(kPageName);
    return page;
}

} // namespace

// The groups are created inside `initUI()`, so the connections have to follow it.
KeyChooseWgt::KeyChooseWgt(QWidget *parent)
    : QWidget(parent)
{
    initUI();
    connect(basicGroup, &QButtonGroup::idClicked, this, [this](int id) { emitLabelType(basicGroup, id); });
    connect(extendGroup, &QButtonGroup::idClicked, this, [this](int id) { emitLabelType(extendGroup, id); });
    connect(lightGroup, &QButtonGroup::idClicked, this, [this](int id) { emitPropertyType(lightGroup, id); });
    connect(controlGroup, &QButtonGroup::idClicked, this,
            [this](int id) { emitPropertyType(controlGroup, id); });
}

// The pages come first because the stack takes them over, and `retranslateUi()` comes last because
// it writes to the tabs and to the help label that the control page creates.
void KeyChooseWgt::initUI()
{
    initBasicPage();
    initExtendPage();
    initLightPage();
    initControlPage();
    initMenu();

    auto *menuBar = new QWidget;
    menuBar->setObjectName(kPageName);
    auto *menuLayout = new QHBoxLayout(menuBar);
    menuLayout->setAlignment(Qt::AlignCenter);
    menuLayout->setSpacing(5);
    menuLayout->setContentsMargins(5, 5, 5, 5);
    for (QToolButton *tab : {basicMenuBtn, extendMenuBtn, lightMenuBtn, controlMenuBtn})
        menuLayout->addWidget(tab);

    stackedWidget = new QStackedWidget;
    // The order must match the `Page` enum, since tab ids and `currentPage()` are used as indexes
    // into this stack.
    for (QWidget *page : {basicPage, extendPage, lightPage, controlPage})
        stackedWidget->addWidget(page);
    stackedWidget->setCurrentIndex(BasicPage);

    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(6);
    layout->setContentsMargins(30, 20, 30, 30);
    layout->addWidget(menuBar);
    layout->addWidget(stackedWidget);

    retranslateUi();
}

void KeyChooseWgt::initMenu()
{
    menuGroup = new QButtonGroup(this);
    menuGroup->setExclusive(true);
    basicMenuBtn = new QToolButton;
    extendMenuBtn = new QToolButton;
    lightMenuBtn = new QToolButton;
    controlMenuBtn = new QToolButton;
    // Ids count up from `BasicPage` in the order of the list, so a tab's id is also the index of
    // its page. A new tab needs the same place in the enum, here and in the stack.
    int id = BasicPage;
    for (QToolButton *tab : {basicMenuBtn, extendMenuBtn, lightMenuBtn, controlMenuBtn}) {
        tab->setObjectName(QStringLiteral("PerformancePageMenuBtn"));
        tab->setFixedHeight(kKey);
        tab->setCheckable(true);
        menuGroup->addButton(tab, id++);
    }
    // Checking a button from code does not emit `idClicked`, so this does not touch
    // `stackedWidget`, which does not exist yet; `initUI()` selects the first page itself.
    basicMenuBtn->setChecked(true);
    connect(menuGroup, &QButtonGroup::idClicked, this,
            [this](int page) { stackedWidget->setCurrentIndex(page); });
}

void KeyChooseWgt::initBasicPage()
{
    basicPage = newPage();
    basicPage->setFixedWidth(kBasicPageWidth);
    basicGroup = new QButtonGroup(this);

    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    grid->setAlignment(Qt::AlignCenter);
    const std::vector<Row> rows = basicRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QHBoxLayout *row = keyRow(rows[i].spacing);
        for (const Cell &cell : rows[i].cells) {
            if (cell.type == kGap)
                row->addSpacing(cell.width);
            else
                row->addWidget(addKey(basicGroup, cell.type, QSize(cell.width, kKey), false));
        }
        // Takes up the spare width on the right, so rows of different length all start at the left
        // edge.
        row->addStretch();
        // The function row stands apart: grid row 1 holds only a spacer.
        grid->addLayout(row, i == 0 ? 0 : int(i) + 1, 0);
    }
    grid->addItem(new QSpacerItem(10, kRowGap), 1, 0);

    // Same spacing as the rows beside it, so keypad rows line up with them.
    auto *keypad = new QGridLayout;
    keypad->setSpacing(8);
    for (const PadKey &k : kKeypad) {
        // A key over two cells is stretched in that direction only: 102 spans two rows and becomes
        // 36 x 77, 100 spans two columns and becomes 77 x 36.
        const QSize size(k.columnSpan > 1 ? kPadSpan : kKey, k.rowSpan > 1 ? kPadSpan : kKey);
        keypad->addWidget(addKey(basicGroup, k.type, size, false), k.row, k.column, k.rowSpan, k.columnSpan);
    }
    // Table rows 1 to 5 sit in grid rows 2 to 6, so the keypad starts at row 2 and spans five
    // rows, leaving the space beside the function row empty.
    grid->addLayout(keypad, 2, 1, 5, 1);

    auto *page = new QHBoxLayout(basicPage);
    page->setAlignment(Qt::AlignCenter);
    page->addStretch();
    page->addLayout(grid);
    page->addStretch();
    // Has to run after the last `addKey()` for this group, as it covers just the buttons already
    // in it.
    watchKeys(basicGroup);
}

void KeyChooseWgt::initExtendPage()
{
    extendPage = newPage();
    extendGroup = new QButtonGroup(this);
    const QList<QHBoxLayout *> rows = addTypedRows(extendGroup, kExtendRows, kExtendKey);
    rows.last()->setAlignment(Qt::AlignLeft);
    stackRows(extendPage, rows);
    watchKeys(extendGroup);
}

void KeyChooseWgt::initLightPage()
{
    lightPage = newPage();
    lightGroup = new QButtonGroup(this);
    stackRows(lightPage, addTypedRows(lightGroup, kLightRows, kLightKey));
    watchKeys(lightGroup);
}

void KeyChooseWgt::initControlPage()
{
    controlPage = newPage();
    controlGroup = new QButtonGroup(this);
    const QList<QHBoxLayout *> rows = addTypedRows(controlGroup, kControlRows, kControlKey);
    rows.first()->setAlignment(Qt::AlignLeft);
    helpLabel = new QLabel;
    helpLabel->setFixedSize(20, 20);
    helpLabel->setPixmap(QIcon(QStringLiteral(":/Resource/Icon/help.png")).pixmap(helpLabel->size()));
    // Joins the row but not the button group, so it neither reports a click nor starts a drag.
    rows.last()->addWidget(helpLabel);
    stackRows(controlPage, rows);
    watchKeys(controlGroup);
}

// Returns one layout per table row, not yet attached to a page, so that the caller can still align
// a row or append to it before `stackRows()` places them.
QList<QHBoxLayout *> KeyChooseWgt::addTypedRows(QButtonGroup *group,
                                                const std::vector<std::vector<int>> &rows, const QSize &size)
{
    QList<QHBoxLayout *> layouts;
    for (const std::vector<int> &types : rows) {
        QHBoxLayout *row = keyRow(kPageSpacing);
        for (int type : types)
            row->addWidget(addKey(group, type, size, true));
        layouts << row;
    }
    return layouts;
}

void KeyChooseWgt::retranslateUi()
{
    basicMenuBtn->setText(tr("基本字符"));
    extendMenuBtn->setText(tr("扩展字符"));
    lightMenuBtn->setText(tr("灯效控制"));
    controlMenuBtn->setText(tr("键盘控制"));
    helpLabel->setToolTip(tr("PS:Win、Mac、Reset、ADJ为长按触发按键"));
}

// The steps depend on each other: the size and the text must be set before the font is fitted to
// them. A type without a name still gets its button, so the layout holds, and the log tells which
// one it is.
QToolButton *KeyChooseWgt::addKey(QButtonGroup *group, int type, const QSize &size, bool typed)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("KeyChooseBtn"));
    button->setFixedSize(size);
    const QString label = getKeyName(type);
    if (label.isEmpty())
        qCWarning(lcKeyAssign) << "key" << type << "has no label; is the key-name table filled?";
    button->setText(label);
    // The text names the key when clicked: the font gives way, never the text.
    TextFit::shrinkToFit(button, kSmallestLabelPx);
    if (typed)
        button->setProperty("Type", uint(type));
    // The size is read before the button joins, so ids run 0, 1, 2 in the order of creation. They
    // are positions within the group, not key types.
    group->addButton(button, group->buttons().size());
    return button;
}

void KeyChooseWgt::watchKeys(QButtonGroup *group)
{
    for (QAbstractButton *button : group->buttons())
        button->installEventFilter(this);
}

// Turns the text on the button back into a type, so that text must stay exactly what
// `getKeyName()` returned; an elided or translated label would break the lookup.
void KeyChooseWgt::emitLabelType(QButtonGroup *group, int id)
{
    emit sigKeyClicked(static_cast<KeyType>(getKeyType(group->button(id)->text())));
}

// Works only for keys added with `typed` set. Without the property `toUInt()` yields 0, which is
// itself a key type, so the mistake would go unnoticed.
void KeyChooseWgt::emitPropertyType(QButtonGroup *group, int id)
{
    emit sigKeyClicked(static_cast<KeyType>(group->button(id)->property("Type").toUInt()));
}

// Hides the tabs alone and does not change the current page, so it is meant to be called while the
// basic page is showing.
void KeyChooseWgt::hideExtraPages()
{
    extendMenuBtn->hide();
    lightMenuBtn->hide();
    controlMenuBtn->hide();
}

QButtonGroup *KeyChooseWgt::keyGroup(Page page) const
{
    switch (page) {
    case BasicPage: return basicGroup;
    case ExtendPage: return extendGroup;
    case LightPage: return lightGroup;
    case ControlPage: return controlGroup;
    }
    // Reached only by a value outside the enum.
    return nullptr;
}

QAbstractButton *KeyChooseWgt::menuButton(Page page) const { return menuGroup->button(page); }

int KeyChooseWgt::currentPage() const { return stackedWidget->currentIndex(); }

// A drop target recognises the drag by the presence of the format, not by its data, and takes the
// label from the text.
QMimeData *KeyChooseWgt::createKeyMimeData(const QString &label)
{
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(DragFormat), QByteArray());
    mime->setText(label);
    return mime;
}

// `grab()` returns device pixels, so the target height is multiplied by the ratio and the ratio is
// set on the result. At ratio 2 the picture is made 72 pixels high and still shows as 36. Tall
// keys shrink with their aspect kept: 36 x 77 becomes about 17 x 36.
QPixmap KeyChooseWgt::dragPixmap(QWidget *button)
{
    const QPixmap picture = button->grab();
    const qreal ratio = picture.devicePixelRatio();
    QPixmap scaled = picture.scaledToHeight(qRound(DragPixmapHeight * ratio), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

bool KeyChooseWgt::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Nothing else matters to a drag. The check also has to precede the cast below, which is valid
    // for mouse events only.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return QWidget::eventFilter(watched, event);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // The press is noted but still passed on at the end, so the button goes down as usual and a
    // press without a drag remains a normal click.
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        dragReady = true;
        m_pressPos = mouse->globalPos();
    } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        dragReady = false;
    } else if (type == QEvent::MouseMove && dragReady && (mouse->buttons() & Qt::LeftButton)) {
        // The keys also see moves with no button held (their hover look
        // turns mouse tracking on); only the held press drags.
        auto *button = qobject_cast<QToolButton *>(watched);
        // Manhattan length adds both axes: with a drag distance of 10, a move of 6 right and 5
        // down counts as 11 and starts the drag, while 5 and 4 count as 9 and do not.
        const bool far =
            (mouse->globalPos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance();
        if (button && far) {
            // Blocks until the drop or cancel. The picker may have been deleted by then, so no
            // member may be used after this call.
            startDrag(button);
            // The drag has taken the gesture. Were this move passed on, the
            // key would be pressed again, and the release that Qt hands back
            // after a drop on the key itself would click it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KeyChooseWgt::startDrag(QToolButton *button)
{
    // `exec()` runs an event loop of its own, in which the picker or the button can be destroyed.
    // The guarded pointers turn null in that case and are checked before use.
    QPointer<KeyChooseWgt> self(this);
    QPointer<QToolButton> source(button);
    auto *drag = new QDrag(this); // Qt deletes it once exec() returns
    drag->setMimeData(createKeyMimeData(button->text()));
    drag->setPixmap(dragPixmap(button));
    qCDebug(lcKeyAssign) << "drag of" << button->text();
    const Qt::DropAction action = drag->exec(Qt::MoveAction);
    qCDebug(lcKeyAssign) << "drag ended with" << action;
    // The button received the press, but the release ended the drag instead of reaching it, so
    // without this it would stay drawn as pressed.
    if (source)
        source->setDown(false);
    // The filter may not have seen the release either; left armed, the flag would outlive the
    // gesture it belongs to.
    if (self)
        dragReady = false;
}

// Renews the tab texts and the help tip. Key labels are left as they are, because clicks and drags
// identify a key by them.
void KeyChooseWgt::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}
