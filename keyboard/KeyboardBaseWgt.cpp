/*
 * Draws a model's keys and turns clicks and hub signals into changes of the keys, the keyboard and
 * the profile. A subclass calls buildLayout(), which settles on a state, follows its table and
 * then builds rows, keypad and grid. A key's place in m_keys, its button-group id and its table
 * index are one number, by which table changes find their button. A travel reset takes a snapshot,
 * collects its writes and hands both on, so that showKeyboards() can bring screen and profile back
 * to what the keyboard holds.
 */
#include "KeyboardBaseWgt.h"

#include "AdvanceTypeChooseWindow.h"
#include "ChangeFeedback.h"
#include "GlobalState.h"
#include "KeyCells.h"
#include "KeyConfigPages.h"
#include "KeyRecord.h"
#include "KeyStateTable.h"
#include "KeyTouchWrites.h"
#include "KeyboardBtn.h"
#include "KeyboardLog.h"
#include "KeyboardState.h"
#include "LightingModes.h"
#include "ProfileApplier.h"
#include "TravelUnits.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>
#include <array>

namespace {

constexpr int kW = 35;
constexpr int kA = 51;
constexpr int kS = 52;
constexpr int kD = 53;

// The standard keypad block: KeyType, cell, span and size in key units.
struct KeypadKey {
    int keyType;
    int row;
    int column;
    int rowSpan;
    int columnSpan;
    double width;
    double height;
};
// Two-cell keys leave gaps in the cell sequence: 102 covers rows 1 and 2 of column 3, 103 rows 3
// and 4, and 100 columns 0 and 1 of row 4.
constexpr std::array<KeypadKey, KeypadPlan::KeyCount> kKeypad{{
    {87, 0, 0, 1, 1, 1, 1},
    {88, 0, 1, 1, 1, 1, 1},
    {89, 0, 2, 1, 1, 1, 1},
    {90, 0, 3, 1, 1, 1, 1},
    {91, 1, 0, 1, 1, 1, 1},
    {92, 1, 1, 1, 1, 1, 1},
    {93, 1, 2, 1, 1, 1, 1},
    {94, 2, 0, 1, 1, 1, 1},
    {95, 2, 1, 1, 1, 1, 1},
    {96, 2, 2, 1, 1, 1, 1},
    {97, 3, 0, 1, 1, 1, 1},
    {98, 3, 1, 1, 1, 1, 1},
    {99, 3, 2, 1, 1, 1, 1},
    {100, 4, 0, 1, 2, 2.15, 1},
    {101, 4, 2, 1, 1, 1, 1},
    {102, 1, 3, 2, 1, 1, 2.15},
    {103, 3, 3, 2, 1, 1, 2.15},
}};
constexpr int kNumZero = 100;

const QString kKnobStyle =
    QStringLiteral("QToolButton{background:white;border-radius:20px;border:4px solid rgb(160, 170, 184);}");

} // namespace

KeyboardBaseWgt::KeyboardBaseWgt(QWidget *parent, const KeyboardViewLinks &links)
    : QFrame(parent)
    , m_links(links)
    , m_state(links.state)
{
    // Needed before initConnect(), which connects its idClicked signal.
    m_keyGroup = new QButtonGroup(this);
    // The height is fixed here because fitVertically() measures against it while the picture is
    // still being built.
    setFixedSize(1100, 330);
    setObjectName(QStringLiteral("KeyboardBaseWgt"));
    setStyleSheet(
        QStringLiteral("QFrame#KeyboardBaseWgt{background:rgb(245, 247, 250);border-radius:12px;}"));
    initConnect();
}

KeyboardBaseWgt::~KeyboardBaseWgt() = default;

// --- Keys -----------------------------------------------------------------

void KeyboardBaseWgt::addKeyBtn(KeyboardBtn *button) { joinGroup(button, m_keyGroup->buttons().size()); }

void KeyboardBaseWgt::addKeyBtnByType(KeyboardBtn *button, int keyType) { joinGroup(button, keyType); }

// Gives the button the next index and ties it to the table. A table with fewer keys is extended;
// one that already holds the index is shared, and then keyType goes unused and a different matrix
// cell is only logged.
void KeyboardBaseWgt::joinGroup(KeyboardBtn *button, int keyType)
{
    // Read before the button is added, so ids run 0, 1, 2 in joining order and match m_keys.
    const int id = m_keyGroup->buttons().size();
    m_keyGroup->addButton(button, id);
    m_keys.append(button);
    button->setSignalHub(m_links.hub);
    if (m_state) {
        KeyStateTable &table = m_state->table();
        if (id >= table.keyCount())
            table.addKey(keyType, button->getRow(), button->getCol());
        else if (table.matrixRow(id) != button->getRow() || table.matrixColumn(id) != button->getCol())
            qCWarning(lcKeyboard) << "key" << id << "of the view sits elsewhere in the model's table";
        button->attachTo(&table, m_layerType, id);
    } else {
        button->setKeyInfo(KeyInfo(keyType));
    }
    // Keys that join a disconnected view wait for initConnect(), which goes through the whole of
    // m_keys.
    if (m_connected)
        connectKey(button);
}

KeyboardBtn *KeyboardBaseWgt::keyButton(int firstType) const
{
    // An unknown key gives index -1, for which value() returns a null pointer, as it does for an
    // index past the view's keys.
    return m_state ? m_keys.value(m_state->table().indexOf(m_layerType, firstType)) : nullptr;
}

KeyboardState *KeyboardBaseWgt::keyboardState() const { return m_state.data(); }

quint16 KeyboardBaseWgt::keyValueOf(int keyType) { return KeyCells::keyValueOf(keyType); }

// --- The table ---------------------------------------------------------------

void KeyboardBaseWgt::followTable()
{
    // These connections stay out of m_connections, so setConnect(false) leaves them in place and a
    // disconnected view goes on showing the table's changes.
    const KeyStateTable *table = &m_state->table();
    connect(table, &KeyStateTable::keyChanged, this, &KeyboardBaseWgt::showKey);
    connect(table, &KeyStateTable::figuresChanged, this, &KeyboardBaseWgt::showFigures);
    connect(&m_state->applier(), &ProfileApplier::bindingsRefused, this,
            &KeyboardBaseWgt::tellRefusedBindings);
}

void KeyboardBaseWgt::showKey(int layer, int index)
{
    // The table announces changes on all its layers, and can hold keys whose buttons are not built
    // yet; both are passed over.
    if (layer == m_layerType && index < m_keys.size())
        m_keys.at(index)->showKeyInfo(m_state->table().key(layer, index));
}

void KeyboardBaseWgt::showFigures(int layer, int index)
{
    if (layer != m_layerType || index >= m_keys.size())
        return;
    const KeyStateTable::Figures &f = m_state->table().figures(layer, index);
    m_keys.at(index)->showAdjustingData(f.depth, f.reading);
}

void KeyboardBaseWgt::tellRefusedBindings(const QString &message)
{
    // The view on screen tells; the model's other views stay quiet.
    if (!isVisible())
        return;
    // Over the window, not inside the view, whose key styles would reach its
    // buttons.
    auto *box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("error"), message, QMessageBox::Ok, window());
    box->setObjectName(QStringLiteral("profileBindingsRefused"));
    // Characters that look like markup in the message are shown as they are.
    box->setTextFormat(Qt::PlainText);
    // open() returns at once and nobody keeps the pointer, so the box frees itself.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Not waited for: the profile goes on being applied.
    box->open();
}

// --- Connections ------------------------------------------------------------

void KeyboardBaseWgt::initConnect()
{
    // Done ahead of the early return, so the view's own state is switched on even when the view is
    // already connected.
    if (m_ownState)
        m_ownState->setConnected(true);
    // Connecting twice would make each signal run its slot twice.
    if (m_connected)
        return;
    m_connected = true;
    SignalObject *hub = m_links.hub;
    using V = KeyboardBaseWgt;
    // The connection plan, in order; what the keyboard reports and the
    // profiles go to the model's state.
    m_connections
        << connect(hub, &SignalObject::sigKeyOptional, this, &V::setKeyOptional)
        << connect(hub, &SignalObject::sigModifyChoosedKeyTouch, this, &V::onModifyChoosedKeyTouch)
        << connect(hub, &SignalObject::sigOpenQuickTouchMode, this, &V::onOpenQuickTouchMode)
        << connect(hub, &SignalObject::sigCloseQuickTouchMode, this, &V::onCloseQuickTouchMode)
        << connect(hub, &SignalObject::sigUpdateChooseKeyQuickTouchDis, this,
                   &V::onUpdateChooseKeyQuickTouchDis)
        << connect(hub, &SignalObject::sigUpdateOherKeyTouch, this, &V::onUpdateOherKeyTouch)
        << connect(hub, &SignalObject::sigResetAllKeyTouchDis, this, &V::onResetAllKeyTouchDis)
        << connect(hub, &SignalObject::sigShowTouchDisKeyBorder, this, &V::onShowTouchDisKeyBorder)
        << connect(hub, &SignalObject::sigSetChoosedKeyQuickTouck, this, &V::onSetChoosedKeyQuickTouck)
        << connect(hub, &SignalObject::sigSetQuickTouchKeyChoosed, this, &V::onSetQuickTouchKeyChoosed)
        << connect(hub, &SignalObject::sigShowQuickTouchKeyBorder, this, &V::onShowQuickTouchKeyBorder)
        << connect(hub, &SignalObject::sigChooseAllKey, this, &V::onChooseAllKey)
        << connect(hub, &SignalObject::sigChooseASDWKey, this, &V::onChooseASDWKey)
        << connect(hub, &SignalObject::sigResetKeyText, this, [this] { resetKeyText(-1); })
        << connect(hub, &SignalObject::sigModifyKeyType, this, &V::onModifyKeyType)
        << connect(hub, &SignalObject::sigResetCustomKeyType, this, &V::onResetCustomKeyType);
    for (KeyboardBtn *key : qAsConst(m_keys))
        connectKey(key);
    m_connections << connect(hub, &SignalObject::sigKeyBoardUpdate, this, [this] { update(); })
                  << connect(hub, &SignalObject::sigShowFnKeyColor, this, &V::onShowFnKeyColor)
                  << connect(m_keyGroup, &QButtonGroup::idClicked, this, &V::onKeyBtnClicked);
}

// A key's drops are sent by its view; keys built while the view is
// connected are connected as they join.
void KeyboardBaseWgt::connectKey(KeyboardBtn *key)
{
    m_connections << connect(key, &KeyboardBtn::sigUpateLayoutNewKey, this, &KeyboardBaseWgt::onLayoutNewKey);
}

void KeyboardBaseWgt::setConnect(bool connected)
{
    if (connected) {
        initConnect();
        return;
    }
    if (m_ownState)
        m_ownState->setConnected(false);
    // The stored handles cover the hub, the keys and the button group. The list is emptied
    // afterwards, so the next initConnect() starts from nothing.
    for (const QMetaObject::Connection &c : qAsConst(m_connections))
        disconnect(c);
    m_connections.clear();
    m_connected = false;
}

bool KeyboardBaseWgt::isCurrentLayerView() const { return m_layerType == g_currentLayer; }

void KeyboardBaseWgt::setLayerType(int layer)
{
    // Kept even without a state, since joinGroup() uses it for keys attached later.
    m_layerType = layer;
    if (!m_state)
        return;
    // The buttons and their ids stay; each is tied to the same index on the new layer.
    for (int i = 0; i < m_keys.size(); ++i)
        m_keys.at(i)->attachTo(&m_state->table(), layer, i);
}

void KeyboardBaseWgt::setKeyboardModel(int model)
{
    m_keyboardModel = model;
    qCDebug(lcKeyboard) << "view of model" << model << "layer" << m_layerType;
}

// --- Selection and reset ------------------------------------------------------

void KeyboardBaseWgt::setKeyOptional(bool optional)
{
    for (KeyboardBtn *key : qAsConst(m_keys))
        key->setKeyOptional(optional);
}

void KeyboardBaseWgt::resetKeyText(int id)
{
    qCDebug(lcKeyboardKeys) << "resetKeyText" << id;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        // The key with the given id keeps its text. sigResetKeyText passes -1, which no key has
        // because ids start at 0, so every key is reset.
        if (m_keyGroup->id(key) != id)
            key->resetKeyText();
    }
}

void KeyboardBaseWgt::onResetAllKeyTouchDis() { resetAllKeyTouchDis(); }

// Puts the checked keys back on the global travel and hands all their writes over together. The
// snapshot comes first because it must hold the travels from before the reset, to which
// showKeyboards() may have to return.
void KeyboardBaseWgt::resetAllKeyTouchDis()
{
    const QList<KeyInfo> before = keyInfos(true);
    KeyTouchWrites writes;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        if (!key->isKeyChecked())
            continue;
        key->resetKeyTouchDis();
        // Read after the reset, so the writes carry the new record and not the one in the
        // snapshot.
        const KeyInfo info = key->getKeyInfo();
        // Work mode 0; the distances the user set stay the key's.
        writes.writeKeyMode(info, false, false);
        writes.writeTravel(info);
        writes.store(info);
    }
    handOver(writes, before);
}

void KeyboardBaseWgt::handOver(const KeyTouchWrites &writes, const QList<KeyInfo> &before)
{
    // Parameters and profile entries come from the same collected records, so keyboard and profile
    // are told the same travels.
    sendKeyChange([this, &writes] { m_links.device->setBoardKeyParams(writes.params()); }, before, Shown::Travel);
    m_links.profiles->UpdateKeyTouchDB(writes.entries());
}

QList<KeyInfo> KeyboardBaseWgt::keyInfos(bool checkedOnly) const
{
    // Holds copies in view order, so changing the keys afterwards leaves the list as it was.
    QList<KeyInfo> infos;
    for (const KeyboardBtn *key : qAsConst(m_keys)) {
        if (!checkedOnly || key->isKeyChecked())
            infos.append(key->getKeyInfo());
    }
    return infos;
}

void KeyboardBaseWgt::sendKeyChange(const std::function<void()> &edits, const QList<KeyInfo> &before, Shown shown)
{
    // The callback captures the snapshot by value and so does not depend on the caller's
    // variables. Its last argument is true for NoReply alone; with any other outcome that reaches
    // it, the keys return to the snapshot.
    ChangeFeedback::run(*m_links.device, this, m_links.hub, edits,
                        [this, before, shown](const KB2ChangeResult &result) {
                            showKeyboards(before, shown, result.outcome == KB2ChangeResult::NoReply);
                        });
}

// Makes the keys of the snapshot show what the keyboard holds, then writes that to the profile.
// Keys are matched by their own KeyType, and those outside the snapshot are left alone. With
// readAgain, a key the device knows takes the device's values and the others take their old ones.
void KeyboardBaseWgt::showKeyboards(const QList<KeyInfo> &before, Shown shown, bool readAgain)
{
    QMap<int, KeyInfo> byKey;
    for (const KeyInfo &info : before)
        byKey.insert(info.firstType, info);
    KeyTouchWrites stored;
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        const auto old = byKey.constFind(key->firstType());
        if (old == byKey.cend())
            continue;
        // After silence the keyboard was asked again; until it answers, or
        // when it did not take the change, it holds what was shown before.
        const bool asked = readAgain && m_links.device->isKeyKnown(key->firstType());
        // Starts from the present record and replaces only the travel or only the assignment, so
        // the rest of the key's record is kept.
        KeyInfo info = key->getKeyInfo();
        if (shown == Shown::Travel) {
            if (asked)
                KeyRecord::takeKeyboardTouch(info, m_links.device->keyTouch(key->firstType()));
            else
                KeyRecord::copyTouch(info, *old);
            stored.store(info);
        } else {
            // A negative number stands for no assignment to go by, and the next line then falls
            // back to the old KeyType.
            const int held = asked ? m_links.device->assignedKey(m_layerType, key->firstType()) : -1;
            KeyRecord::assign(info, held >= 0 ? held : old->keyType);
        }
        key->setKeyInfo(info);
    }
    if (shown == Shown::Label) {
        // Follows the loop so that the map already has the restored assignments; it covers every
        // key of the view, not just those of the snapshot.
        m_links.profiles->UpdateKeyCustomLayer(m_layerType, shownLayer());
        return;
    }
    m_links.profiles->UpdateKeyTouchDB(stored.entries());
    if (isLayer0View())
        reportTouchDisSetKeys();
}

QVariantMap KeyboardBaseWgt::shownLayer() const
{
    // Maps a key's own KeyType, as decimal text, to the one it now carries: key 35 assigned 51
    // gives "35" with 51.
    QVariantMap layer;
    for (const KeyboardBtn *key : qAsConst(m_keys))
        layer.insert(QString::number(key->firstType()), key->keyType());
    return layer;
}

void KeyboardBaseWgt::onChooseAllKey(bool checked)
{
    // A view set to another layer gets the same signal and ignores it.
    if (!isLayer0View())
        return;
    for (KeyboardBtn *key : qAsConst(m_keys))
        key->setKeyChecked(checked);
}

void KeyboardBaseWgt::onChooseASDWKey()
{
    if (!isLayer0View())
        return;
    // Only adds to the selection; other keys that are checked stay checked.
    for (KeyboardBtn *key : qAsConst(m_keys)) {
        const int type = key->firstType();
        if (type == kW || type == kA || type == kS || type == kD)
            key->setKeyChecked(true);
    }
}

// --- Clicks -----------------------------------------------------------------

void KeyboardBaseWgt::onKeyBtnClicked(int id)
{
    auto *key = qobject_cast<KeyboardBtn *>(m_keyGroup->button(id));
    if (!key)
        return;
    // The open page decides what a click means. On the custom-key page the id spares the clicked
    // key from the text reset; on pages without a case the click does nothing here.
    switch (getKeyConfigPage()) {
    case LightingPageId: onLightingClick(key); break;
    case CustomKeyPageId: resetKeyText(id); break;
    case AdvancedKeyPageId: onAdvancedKeyClick(key); break;
    default: break;
    }
}

void KeyboardBaseWgt::onLightingClick(KeyboardBtn *key)
{
    // Painting belongs to per-key mode alone.
    if (!getKRGBMode() || getLightingMode() != LightingModes::kPerKeyShown)
        return;
    const QColor color = getCurrentColor();
    key->setBgColor(color);
    // Sent and cached under the key's own KeyType, so a reassigned key is still coloured as
    // itself.
    m_links.device->setKeyRgb(key->firstType(), color.red(), color.green(), color.blue());
    emit m_links.hub->sigUpdateKeyColorCache(key->firstType(), color);
}

void KeyboardBaseWgt::onAdvancedKeyClick(KeyboardBtn *key)
{
    // Tested before the limit, so existing bindings can still be opened when there is no room for
    // a new one.
    if (key->bindType() != BindNone) {
        emit m_links.hub->sigModifyBindInfo(key->getKeyInfo());
        return;
    }
    if (g_bindItemListFull) {
        QMessageBox::information(this, tr("提示"), tr("高级键最多绑定100个"), QMessageBox::Ok);
        return;
    }
    AdvanceTypeChooseWindow *chooser = typeChooser();
    chooser->setKeyInfo(key->getKeyInfo());
    // In the key's own coordinates: 10 px left of its top-left corner and 40 px below it.
    chooser->move(key->mapToGlobal(QPoint(-10, 40)));
    chooser->show();
    chooser->activateWindow();
}

AdvanceTypeChooseWindow *KeyboardBaseWgt::typeChooser()
{
    // Built at the first click that needs it and then reused, which is why the caller sets the key
    // each time before showing it.
    if (!m_typeChooser)
        m_typeChooser = new AdvanceTypeChooseWindow(this, m_links.hub);
    return m_typeChooser;
}

// --- Building a picture -------------------------------------------------------

void KeyboardBaseWgt::buildLayout(const KeyboardLayoutPlan &plan)
{
    // A state from the links is used as it is; without one the view makes its own from the same
    // plan. Either way it must be in place before the first key, since joinGroup() attaches keys
    // to its table.
    if (!m_state) {
        m_ownState = new KeyboardState(plan, m_links, this);
        m_state = m_ownState;
        // The constructor's initConnect() ran before this state existed, so the connected flag is
        // passed on here.
        m_ownState->setConnected(m_connected);
    }
    followTable();
    // Keys get their indices in building order, rows first and keypad last, and that order has to
    // match the table's.
    for (const KeyRowPlan &row : plan.rows)
        m_rowLayouts.append(buildRow(row));
    if (plan.hasKeypad)
        buildKeypad(plan.keypad);
    arrange(plan);
}

KeyboardBtn *KeyboardBaseWgt::newKey(int keyType, int row, int column, double width, double height)
{
    // Has no parent yet; Qt gives it one when the finished layout is installed on the view.
    auto *key = new KeyboardBtn(nullptr, m_links.hub);
    // Must come before the key joins, because joinGroup() reads row and column for the table.
    key->setMatrixPos(row, column);
    addKeyBtnByType(key, keyType);
    if (width != 1.0 || height != 1.0)
        key->setKeySize(width, height);
    return key;
}

QHBoxLayout *KeyboardBaseWgt::buildRow(const KeyRowPlan &row)
{
    auto *layout = new QHBoxLayout;
    // Counts up only for items without a column of their own: with a start of 0 and item columns
    // -1, 5, -1, the keys land in columns 0, 5 and 1.
    int column = row.startColumn;
    for (const KeyRowItem &item : row.items) {
        switch (item.kind) {
        case KeyRowItem::Key: {
            const int at = item.column >= 0 ? item.column : column++;
            layout->addWidget(newKey(item.keyType, row.matrixRow, at, item.width, item.height));
            break;
        }
        // A gap's width is in pixels, cut to a whole number, whereas a key's width is in key
        // units.
        case KeyRowItem::Gap: layout->addSpacing(int(item.width)); break;
        case KeyRowItem::Knob: {
            // A dial drawn at the row's end; not a key.
            auto *knob = new QToolButton;
            knob->setFixedSize(KeyboardBtn::KeyUnit, KeyboardBtn::KeyUnit);
            knob->setStyleSheet(kKnobStyle);
            layout->addWidget(knob);
            break;
        }
        case KeyRowItem::Stretch: layout->addStretch(); break;
        }
    }
    layout->setSpacing(row.spacing);
    layout->setContentsMargins(row.contentMargins);
    return layout;
}

void KeyboardBaseWgt::buildKeypad(const KeypadPlan &keypad)
{
    m_gridLayout = new QGridLayout;
    // Follows buildOrder() and not the order of kKeypad, as the order of building fixes the keys'
    // indices. Each type listed there needs an entry in kKeypad.
    for (int type : KeypadPlan::buildOrder()) {
        const KeypadKey &k = *std::find_if(kKeypad.cbegin(), kKeypad.cend(),
                                           [type](const KeypadKey &key) { return key.keyType == type; });
        // The point's y is the matrix row and its x the matrix column; a type without an entry
        // gets 0, 0.
        const QPoint pos = keypad.matrixPositions.value(k.keyType);
        const bool single = keypad.zeroKeySingle && k.keyType == kNumZero;
        KeyboardBtn *key =
            newKey(k.keyType, pos.y(), pos.x(), single ? 1.0 : k.width, single ? 1.0 : k.height);
        // A one-unit zero takes column 1 alone, leaving column 0 of its row empty.
        if (single)
            m_gridLayout->addWidget(key, k.row, 1);
        else
            m_gridLayout->addWidget(key, k.row, k.column, k.rowSpan, k.columnSpan);
    }
    // A negative spacing leaves the layout's default in force.
    if (keypad.spacing >= 0)
        m_gridLayout->setSpacing(keypad.spacing);
}

// Puts row layouts, spacers and keypad into one grid. With GridOnView the grid is the view's own
// layout; otherwise it sits between two stretches of an outer box, which centre it from left to
// right, while the box is aligned to the top.
void KeyboardBaseWgt::arrange(const KeyboardLayoutPlan &plan)
{
    const bool onView = plan.arrangement == KeyboardLayoutPlan::GridOnView;
    auto *grid = onView ? new QGridLayout(this) : new QGridLayout;
    for (int i = 0; i < plan.rows.size(); ++i) {
        // Row layouts are found by position, so buildRow() must have run once for each row of the
        // plan, in order.
        const GridPlace &p = plan.rows.at(i).place;
        grid->addLayout(m_rowLayouts.at(i), p.row, p.column, p.rowSpan, p.columnSpan, p.alignment);
    }
    for (const GridPlace &p : plan.spacers)
        grid->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Fixed), p.row, p.column,
                      p.rowSpan, p.columnSpan, p.alignment);
    if (m_gridLayout) {
        const GridPlace &p = plan.keypad.place;
        grid->addLayout(m_gridLayout, p.row, p.column, p.rowSpan, p.columnSpan, p.alignment);
    }
    grid->setSpacing(plan.gridSpacing);
    // This arrangement returns before plan.gridMargins is applied, so fitVertically() works on the
    // grid's default margins.
    if (onView) {
        grid->setAlignment(Qt::AlignCenter);
        fitVertically(grid);
        return;
    }
    grid->setContentsMargins(plan.gridMargins);
    auto *outer = new QHBoxLayout(this);
    outer->addStretch();
    outer->addLayout(grid);
    outer->addStretch();
    outer->setAlignment(Qt::AlignTop);
    outer->setContentsMargins(0, 0, 0, 0);
    // Comes last because it measures the filled grid with its final spacing and margins.
    fitVertically(grid);
}

// Keys, gaps and spacings keep their sizes; where a picture needs more height
// than the frame has (a function row, its spacer and five rows under 30 px
// margins), the grid's top and bottom margins give way, evenly, so that no
// key is squeezed onto another or cut off at the frame's edge.
void KeyboardBaseWgt::fitVertically(QGridLayout *grid)
{
    QMargins margins = grid->contentsMargins();
    // The minimum size includes the margins, so they are taken off to get the height of the keys
    // and spacings alone.
    const int content = grid->minimumSize().height() - margins.top() - margins.bottom();
    // Content taller than the frame leaves nothing to spare, and both margins then become 0.
    const int spare = qMax(0, contentsRect().height() - content);
    if (margins.top() + margins.bottom() <= spare)
        return;
    // With 330 px of frame and 291 px of content, 39 px are spare: margins of 30 and 30 become 19
    // and 20, the odd pixel going to the bottom.
    margins.setTop(spare / 2);
    margins.setBottom(spare - spare / 2);
    grid->setContentsMargins(margins);
    qCDebug(lcKeyboard) << "picture of" << content << "px: vertical margins" << margins.top()
                        << margins.bottom();
}
