/*
 * Draws one key of the keyboard view and turns clicks and drops on it into check marks, waiting
 * picks and remaps. Changes to the key's KeyInfo record go through editRecord, which edits either
 * the attached KeyStateTable or the key's own copy; showKeyInfo then takes the result and
 * repaints. The label m_text is kept beside the record, so a key can go blank while it waits for a
 * pick and still know its name. For painting, faceContent chooses label, badge or figures by the
 * page shown, KeyFacePixmap renders them, and hover, highlight and check mark are drawn on top.
 */
#include "KeyboardBtn.h"

#include "AdvancedKeyTypes.h"
#include "BindingRecords.h"
#include "GlobalState.h"
#include "KeyConfigPages.h"
#include "KeyFacePixmap.h"
#include "KeyRecord.h"
#include "KeyStateTable.h"
#include "KeyType.h"
#include "KeyboardLog.h"
#include "SignalObject.h"
#include "ToastTypes.h"
#include "TravelUnits.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPixmapCache>
#include <QToolTip>

namespace {

// A drag must offer this format to be accepted on entering, while dropEvent reads the plain text;
// a drag source has to supply both.
const QString kDragFormat = QStringLiteral("widget/text");

// The text is only pointed to, not owned.
struct Badge {
    const char *text;
    QColor color;
};

// Badge of a binding type; none for BindNone and the unused 6.
bool badgeOf(int bindType, Badge &badge)
{
    const AdvancedKeyType *type = AdvancedKeyTypes::of(bindType);
    if (!type)
        return false;
    badge = {type->keyBadge, type->badgeColour()};
    return true;
}

// An icon shared by every key, at twice its size so it stays sharp on 200 %
// screens; drawn into its logical size.
QPixmap sharedIcon(const QString &name)
{
    // The prefix keeps these entries apart from others in the application-wide QPixmapCache. The
    // cache may drop an entry at any time, in which case the icon is loaded again.
    const QString key = QStringLiteral("tandry.keyboard.") + name;
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        const QString base = QStringLiteral(":/Resource/Icon/") + name;
        pixmap = QPixmap(base + QStringLiteral("@2x.png"));
        if (pixmap.isNull())
            pixmap = QPixmap(base + QStringLiteral(".png"));
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

constexpr int kRefusalToastMs = 3000;

} // namespace

KeyboardBtn::KeyboardBtn(QWidget *parent, SignalObject *hub)
    : QToolButton(parent)
    , m_hub(hub)
{
    setFixedSize(KeyUnit, KeyUnit);
    // Without this Qt delivers no drag or drop events to the key.
    setAcceptDrops(true);
    connect(this, &QToolButton::clicked, this, &KeyboardBtn::onKeyClicked);
}

KeyboardBtn::~KeyboardBtn() = default;

void KeyboardBtn::setSignalHub(SignalObject *hub) { m_hub = hub; }

void KeyboardBtn::attachTo(KeyStateTable *table, int layer, int index)
{
    // With a null table the key keeps the record it last showed and edits its own copy from then
    // on.
    m_table = table;
    m_layer = layer;
    m_index = index;
    if (m_table) {
        showKeyInfo(m_table->key(layer, index));
        // showKeyInfo leaves the label alone when the name is unchanged, so it is set here too; a
        // blanked or overridden label does not survive attaching.
        m_text = m_keyInfo.keyName;
    }
}

// The one way to change the record. The change is a callable taking KeyInfo &, either a lambda or
// a function such as KeyRecord::resetTouchDis. Both branches end in showKeyInfo, so setters need
// not repaint for the record's sake.
template<typename Edit>
void KeyboardBtn::editRecord(Edit change)
{
    if (m_table) {
        // Comes back through showKeyInfo.
        m_table->edit(m_layer, m_index, change);
        return;
    }
    KeyInfo record = m_keyInfo;
    change(record);
    showKeyInfo(record);
}

void KeyboardBtn::showKeyInfo(const KeyInfo &info)
{
    // The label follows the name only when the name changes. A key blanked by a click therefore
    // stays blank, and keeps waiting for its pick, while its colour or travel is updated.
    if (info.keyName != m_keyInfo.keyName)
        m_text = info.keyName;
    m_keyInfo = info;
    m_bgColor = info.keyColor;
    update();
}

void KeyboardBtn::setKeyInfo(const KeyInfo &info)
{
    editRecord([&info](KeyInfo &k) { k = info; });
    // Set even when the name is the same, which showKeyInfo would skip; this ends a wait for a
    // pick.
    m_text = info.keyName;
    update();
}

KeyInfo KeyboardBtn::getKeyInfo() const
{
    KeyInfo info = m_keyInfo;
    info.keyColor = m_bgColor;
    return info;
}

void KeyboardBtn::setBgColor(const QColor &color)
{
    // Live views set every key's colour and figures many times a second;
    // only a key whose look changes is painted again.
    if (color == m_bgColor)
        return;
    editRecord([&color](KeyInfo &k) { k.keyColor = color; });
}

void KeyboardBtn::setKeyText(const QString &text)
{
    m_text = text;
    update();
}

void KeyboardBtn::setKeySize(double width, double height)
{
    // Sizes are in key units, and a fraction of a pixel is cut off, not rounded.
    setFixedSize(int(width * KeyUnit), int(height * KeyUnit));
}

void KeyboardBtn::setMatrixPos(int row, int col)
{
    m_row = row;
    m_col = col;
}

void KeyboardBtn::resetKeyType()
{
    editRecord(&KeyRecord::resetAssignment);
    m_text = m_keyInfo.keyName;
    update();
}

// Gives a blanked key its label back without touching the assignment. onModifyKeyType finds the
// waiting key by its empty text, so this also takes the key out of the wait.
void KeyboardBtn::resetKeyText()
{
    m_text = m_keyInfo.keyName;
    update();
}

void KeyboardBtn::updateLayoutKeyType(int keyType)
{
    editRecord([keyType](KeyInfo &k) { KeyRecord::assign(k, keyType); });
    qCDebug(lcKeyboardKeys) << "updateLayoutKeyType:" << keyType << m_keyInfo.keyType;
    // Picking the type the key already has leaves the name unchanged, so the label must be
    // restored here or the key would stay blank.
    m_text = m_keyInfo.keyName;
    update();
}

bool KeyboardBtn::layerMayHold(int layer, int keyType) { return KeyRecord::layerMayHold(layer, keyType); }

// Returns false and leaves the key as it was when the layer may not hold the type; the caller
// decides what to do then, as onResetCustomKeyType does by resetting the key.
bool KeyboardBtn::assignKeyType(int keyType, int layer)
{
    if (!layerMayHold(layer, keyType)) {
        qCDebug(lcKeyboard) << "layer" << layer << "cannot hold" << getKeyName(keyType) << "on key"
                            << m_keyInfo.firstType;
        return false;
    }
    updateLayoutKeyType(keyType);
    return true;
}

// For picks made by the user: a refusal restores the label and shows a toast. Callers must send
// the remap only on true, since on false the assignment has not changed.
bool KeyboardBtn::takePick(int keyType, int layer)
{
    if (assignKeyType(keyType, layer))
        return true;
    resetKeyText();
    if (m_hub) {
        const QString text = tr("Fn%1 层不能放置 %2 键，按键未更改。").arg(layer).arg(getKeyName(keyType));
        emit m_hub->sigShowToastTip(ToastType::Warning, ToastPosition::Center, text, kRefusalToastMs);
    }
    return false;
}

void KeyboardBtn::setKeyTouchDis(double mm)
{
    editRecord([mm](KeyInfo &k) { KeyRecord::setTouchDis(k, mm); });
}

void KeyboardBtn::resetKeyTouchDis() { editRecord(&KeyRecord::resetTouchDis); }

// onKB2LayoutDB marks the key with this before the travel values arrive; onKB2LayoutDis then asks
// hasOwnTouchDis to decide whether the value it read belongs to the key.
void KeyboardBtn::markOwnTouchDis(double mm)
{
    editRecord([mm](KeyInfo &k) { KeyRecord::markOwnTouchDis(k, mm); });
}

void KeyboardBtn::setQuickTouch(bool on)
{
    // Only the flag changes. The distances stay as they were, which is why onOpenQuickTouchMode
    // clamps them before writing them out.
    editRecord([on](KeyInfo &k) { k.isQuickTouch = on; });
}

void KeyboardBtn::setQuickTouchDis(double press, double release)
{
    // Both distances go in one edit, so the record never holds a new press with an old release. No
    // range is applied here; callers pass clamped millimetres.
    editRecord([press, release](KeyInfo &k) {
        k.quickTouchPressDis = press;
        k.quickTouchUpDis = release;
    });
}

void KeyboardBtn::setAdjustingData(ushort depth, ushort reading)
{
    if (m_table)
        m_table->setFigures(m_layer, m_index, depth, reading);
    else
        showAdjustingData(depth, reading);
}

void KeyboardBtn::showAdjustingData(ushort depth, ushort reading)
{
    // Equal figures are skipped only if the calibration figures are what was last painted. After
    // another face was shown, the same pair must still trigger a repaint to appear.
    if (m_paintedAdjusting && depth == m_adjustTravel && reading == m_adjustValue)
        return;
    m_adjustTravel = depth;
    m_adjustValue = reading;
    update();
}

void KeyboardBtn::setHighlight(bool on)
{
    // Kept outside the record, so replacing the record does not clear the highlight.
    m_highlight = on;
    update();
}

void KeyboardBtn::clearBindInfo() { editRecord(&BindingRecords::clearBinding); }

void KeyboardBtn::setBindInfo(const KeyInfo &from)
{
    editRecord([&from](KeyInfo &k) { BindingRecords::takeBinding(k, from); });
}

void KeyboardBtn::setKeyOptional(bool optional)
{
    // Switching either way drops the mark silently, with no cancel signal to the hub.
    m_keyOptional = optional;
    setMarkShown(false);
}

// A hidden key does not count as checked even if its mark is set, so changeCheckedKeys passes over
// it.
bool KeyboardBtn::isKeyChecked() const { return m_markShown && isVisible(); }

void KeyboardBtn::setKeyChecked(bool checked)
{
    if (!m_keyOptional) {
        setMarkShown(false);
        return;
    }
    // Signals go out only on a real change; checking a checked key again, as
    // onSetQuickTouchKeyChoosed may do, reports nothing.
    if (isKeyChecked() == checked)
        return;
    setMarkShown(checked);
    if (isKeyChecked())
        emit m_hub->sigHasKeyCheck(quickTouchFlag());
    else
        emit m_hub->sigHasKeyCancelCheck(quickTouchFlag());
}

void KeyboardBtn::setMarkShown(bool shown)
{
    if (m_markShown == shown)
        return;
    m_markShown = shown;
    update();
}

void KeyboardBtn::onKeyClicked()
{
    if (m_keyOptional) {
        setMarkShown(!isKeyChecked());
        if (isKeyChecked()) {
            emit m_hub->sigHasKeyCheck(quickTouchFlag());
            // The hub is given this key's own values, so with several keys checked the last one
            // clicked supplies them.
            emit m_hub->sigUpdateSignalSliderValue(m_keyInfo.keyTouchDis);
            emit m_hub->sigUpdateQuickSliderValue(m_keyInfo.quickTouchPressDis, m_keyInfo.quickTouchUpDis);
        } else {
            emit m_hub->sigHasKeyCancelCheck(quickTouchFlag());
        }
    } else {
        setMarkShown(false);
    }

    // The empty label is the waiting state itself: onModifyKeyType gives the next pick to the
    // first key in its list with no text. A key with a binding, bindType 0 or above, is not
    // blanked.
    if (getKeyConfigPage() == CustomKeyPageId && m_keyInfo.bindType < 0) {
        m_text.clear();
        update();
        QToolTip::showText(mapToGlobal(QPoint(0, -45)), tr("开始绑定"), this);
    }
}

void KeyboardBtn::enterEvent(QEvent *event)
{
    m_hover = true;
    update();
    QToolButton::enterEvent(event);
}

void KeyboardBtn::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QToolButton::leaveEvent(event);
}

KeyFace::Content KeyboardBtn::faceContent() const
{
    KeyFace::Content c;
    c.label = m_text;
    c.face = m_bgColor;
    const int page = getKeyConfigPage();
    // Left unset here; it is read only after badgeOf has returned true and filled it.
    Badge badge;
    if (page != LightingPageId && page != PerformancePageId && badgeOf(m_keyInfo.bindType, badge)) {
        c.badge = badge.color;
        c.badgeText = QLatin1String(badge.text);
        return c;
    }
    if (page != PerformancePageId)
        return c;
    const int subPage = getPerformancePage();
    // Recorded although the method is const: showAdjustingData and paintEvent both rely on it to
    // know which kind of face is up.
    m_paintedAdjusting = getAdjustingState() && subPage == CalibrationSubPageId;
    if (m_paintedAdjusting) {
        c.topFigure = QString::number(m_adjustValue);
        c.topColor = QColor(0, 139, 0);
        // The factors cancel to a division by 1000: a depth of 1500 gives 0.375, times 4 is 1.5
        // mm.
        const float mm = float(m_adjustTravel) / 4000.0f * 4.0f; // um to mm
        c.bottomLeft = QString::number(double(mm), 'f', getTouchDisDecimals());
        c.bottomLeftColor = QColor(32, 159, 223);
        return c;
    }
    // A key on the global travel without rapid trigger shows its label alone. One with its own
    // travel adds the top figure, and a rapid-trigger key adds press and release below it.
    if ((subPage != TravelSubPageId && subPage != AdvancedSubPageId)
        || (!m_keyInfo.isTouchDisSet && !m_keyInfo.isQuickTouch))
        return c;
    c.topFigure = touchDisText(m_keyInfo.keyTouchDis);
    if (m_keyInfo.isQuickTouch) {
        c.bottomLeft = touchDisText(m_keyInfo.quickTouchPressDis);
        c.bottomLeftColor = QColor(Qt::red);
        c.bottomRight = touchDisText(m_keyInfo.quickTouchUpDis);
        c.bottomRightColor = QColor(0, 139, 0);
    }
    return c;
}

KeyFace KeyboardBtn::face() const { return KeyFace(size(), faceContent()); }

bool KeyboardBtn::showsAddIcon() const
{
    return m_hover && getKeyConfigPage() == AdvancedKeyPageId && m_keyInfo.bindType == BindNone;
}

bool KeyboardBtn::event(QEvent *event)
{
    // Its face covers it whole, the keyboard's background in its corners:
    // the view behind a key is not painted again when the key changes. The
    // style clears the flag when it polishes the button.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
        // The base class has to handle the event first, because the attribute set before polishing
        // would be cleared again.
        const bool handled = QToolButton::event(event);
        setAttribute(Qt::WA_OpaquePaintEvent);
        return handled;
    }
    // A label shown elided is there in full under the pointer.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString full = face().toolTip();
        if (full.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), full, this);
        }
        return true;
    }
    return QToolButton::event(event);
}

void KeyboardBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The icon of a key to bind takes the label's place.
    const bool addIcon = showsAddIcon();
    // Must run before m_paintedAdjusting is tested below, since faceContent is what updates it.
    const KeyFace::Content content = faceContent();
    // The calibration's figures change with every sample and seldom come
    // back: they are drawn over the key's plate, not kept as faces of their own.
    if (m_paintedAdjusting)
        KeyFacePixmap::paintOverPlate(painter, size(), devicePixelRatioF(), content, !addIcon);
    else
        painter.drawPixmap(QPointF(0, 0), KeyFacePixmap::of(size(), devicePixelRatioF(), content, !addIcon));

    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
    const QRectF r = rect();
    if (m_hover) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 0x2F));
        painter.drawRoundedRect(r, 4, 4);
        if (addIcon) {
            const QRectF icon(r.center() - QPointF(10, 10), QSizeF(20, 20));
            painter.drawPixmap(icon, sharedIcon(QStringLiteral("AddBindIcon")), QRectF());
        }
    }
    if (m_highlight) {
        painter.setPen(QPen(QColor(254, 187, 36), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r, 4, 4);
    }
    paintCheckMark(painter);
}

void KeyboardBtn::paintCheckMark(QPainter &painter) const
{
    if (!m_markShown)
        return;
    // Sits in the top right corner, 12 by 12 logical pixels, whatever the key's width.
    painter.drawPixmap(QRectF(width() - 12, 0, 12, 12), sharedIcon(QStringLiteral("Check")), QRectF());
}

void KeyboardBtn::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasFormat(kDragFormat)) {
        event->ignore();
        return;
    }
    // A key dragged over itself is accepted as a move but not shown as hovered.
    if (event->source() == this) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    m_hover = true;
    update();
    event->acceptProposedAction();
}

void KeyboardBtn::dragMoveEvent(QDragMoveEvent *) { update(); }

void KeyboardBtn::dragLeaveEvent(QDragLeaveEvent *)
{
    m_hover = false;
    update();
}

void KeyboardBtn::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    // A key with an advanced binding takes no drop; its binding would have to be cleared first.
    if (!data->hasText() || m_keyInfo.bindType >= 0)
        return;
    const QString text = data->text();
    const int keyType = getKeyType(text);
    // Unknown text would otherwise read as Esc, which has the number 0.
    if (keyType == KeyEsc && text != getKeyName(KeyEsc)) {
        qCWarning(lcKeyboard) << "dropped text is no key label:" << text;
        return;
    }
    // Read before takePick, which overwrites the type. sendRemap needs the old one for its record
    // of the key before the change.
    const int oldType = m_keyInfo.keyType;
    if (!takePick(keyType, g_currentLayer))
        return;
    // Sent only after the key has taken the type, in the order onLayoutNewKey expects: the key's
    // identity, the new type, the old type.
    emit sigUpateLayoutNewKey(m_keyInfo.firstType, keyType, oldType);
    // The tint depends on the assigned type, so the function colours are asked for again after the
    // remap.
    emit m_hub->sigShowFnKeyColor();
}
