#include "KeyboardBtn.h"

#include "GlobalState.h"
#include "KeyConfigPages.h"
#include "KeyType.h"
#include "KeyboardLog.h"
#include "TravelUnits.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPixmapCache>
#include <QToolTip>

namespace {

const QString kDragFormat = QStringLiteral("widget/text");
const QColor kFaceColor(245, 247, 250);

struct Badge {
    const char *text;
    QColor color;
};

// Badge of a binding type; none for BindNone and the unused 6.
bool badgeOf(int bindType, Badge &badge)
{
    switch (bindType) {
    case BindDKS: badge = {"DKS", QColor(28, 136, 27)}; return true;
    case BindMPT: badge = {"MPT", QColor(0, 122, 204)}; return true;
    case BindMT: badge = {"MT", QColor(247, 104, 50)}; return true;
    case BindTGL: badge = {"TGL", QColor(170, 115, 237)}; return true;
    case BindEND: badge = {"END", QColor(25, 25, 25)}; return true;
    case BindMACRO: badge = {"MR", QColor(226, 161, 2)}; return true;
    case BindSOCD: badge = {"SOCD", QColor(122, 193, 255)}; return true;
    case BindRS: badge = {"RS", QColor(150, 214, 147)}; return true;
    default: return false;
    }
}

// An icon shared by every key, at twice its size so it stays sharp on 200 %
// screens; drawn into its logical size.
QPixmap sharedIcon(const QString &name)
{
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

} // namespace

KeyboardBtn::KeyboardBtn(QWidget *parent, SignalObject *hub)
    : QToolButton(parent)
    , m_hub(hub)
{
    setFixedSize(KeyUnit, KeyUnit);
    setAcceptDrops(true);
    connect(this, &QToolButton::clicked, this, &KeyboardBtn::onKeyClicked);
}

KeyboardBtn::~KeyboardBtn() = default;

void KeyboardBtn::setSignalHub(SignalObject *hub) { m_hub = hub; }

void KeyboardBtn::setKeyInfo(const KeyInfo &info)
{
    const bool newIdentity = info.firstType != m_keyInfo.firstType;
    m_keyInfo = info;
    m_text = info.keyName;
    m_bgColor = info.keyColor;
    update();
    if (newIdentity)
        emit keyIdentityChanged();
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
    m_bgColor = color;
    update();
}

void KeyboardBtn::setKeyText(const QString &text)
{
    m_text = text;
    update();
}

void KeyboardBtn::setKeySize(double width, double height)
{
    setFixedSize(int(width * KeyUnit), int(height * KeyUnit));
}

void KeyboardBtn::setMatrixPos(int row, int col)
{
    m_row = row;
    m_col = col;
}

void KeyboardBtn::resetKeyType()
{
    m_keyInfo.keyType = m_keyInfo.firstType;
    m_keyInfo.keyName = getKeyName(m_keyInfo.keyType);
    m_text = m_keyInfo.keyName;
    update();
}

void KeyboardBtn::resetKeyText()
{
    m_text = m_keyInfo.keyName;
    update();
}

void KeyboardBtn::updateLayoutKeyType(int keyType)
{
    m_keyInfo.keyType = keyType;
    qCDebug(lcKeyboardKeys) << "updateLayoutKeyType:" << keyType << m_keyInfo.keyType;
    m_keyInfo.keyName = getKeyName(m_keyInfo.keyType);
    m_text = m_keyInfo.keyName;
    update();
}

bool KeyboardBtn::layerMayHold(int layer, int keyType)
{
    if (layer < 1 || layer > 3)
        return true;
    return keyType < KeyFn1 || keyType >= KeyFn1 + layer;
}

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

void KeyboardBtn::setKeyTouchDis(double mm)
{
    m_keyInfo.keyTouchDis = mm;
    // Compared in whole micrometres, as the keyboard counts: single-precision
    // noise in a value is no travel of the key's own.
    m_keyInfo.isTouchDisSet = mmToUm(mm) != mmToUm(getGlobalTouchDis());
    update();
}

void KeyboardBtn::resetKeyTouchDis()
{
    m_keyInfo.keyTouchDis = getGlobalTouchDis();
    m_keyInfo.isTouchDisSet = false;
    m_keyInfo.isQuickTouch = false;
    update();
}

void KeyboardBtn::markOwnTouchDis(double mm)
{
    m_keyInfo.keyTouchDis = mm;
    m_keyInfo.isTouchDisSet = true;
    update();
}

void KeyboardBtn::setQuickTouch(bool on)
{
    m_keyInfo.isQuickTouch = on;
    update();
}

void KeyboardBtn::setQuickTouchDis(double press, double release)
{
    m_keyInfo.quickTouchPressDis = press;
    m_keyInfo.quickTouchUpDis = release;
    update();
}

void KeyboardBtn::setAdjustingData(ushort depth, ushort reading)
{
    if (m_paintedAdjusting && depth == m_adjustTravel && reading == m_adjustValue)
        return;
    m_adjustTravel = depth;
    m_adjustValue = reading;
    update();
}

void KeyboardBtn::setHighlight(bool on)
{
    m_highlight = on;
    update();
}

void KeyboardBtn::clearBindInfo()
{
    KeyInfo &k = m_keyInfo;
    switch (k.bindType) {
    case BindDKS: k.dksInfo = DKSInfo(); break;
    case BindMPT: k.mptInfo = MPTInfo(); break;
    case BindMT: k.mtInfo = MTInfo(); break;
    case BindTGL: k.tglInfo = TGLInfo(); break;
    case BindEND: k.endInfo = ENDInfo(); break;
    case BindSOCD: k.socdInfo = SOCDInfo(); break;
    case BindRS: k.rsInfo = RSInfo(); break;
    case BindMACRO: k.macroInfo = MACROInfo(); break;
    default: break;
    }
    k.bindType = BindNone;
    update();
}

void KeyboardBtn::setBindInfo(const KeyInfo &from)
{
    KeyInfo &k = m_keyInfo;
    switch (from.bindType) {
    case BindDKS: k.dksInfo = from.dksInfo; break;
    case BindMPT: k.mptInfo = from.mptInfo; break;
    case BindMT: k.mtInfo = from.mtInfo; break;
    case BindTGL: k.tglInfo = from.tglInfo; break;
    case BindEND: k.endInfo = from.endInfo; break;
    case BindSOCD: k.socdInfo = from.socdInfo; break;
    case BindRS: k.rsInfo = from.rsInfo; break;
    case BindMACRO: k.macroInfo = from.macroInfo; break;
    default: break;
    }
    k.bindType = from.bindType;
    update();
}

void KeyboardBtn::setKeyOptional(bool optional)
{
    m_keyOptional = optional;
    setMarkShown(false);
}

bool KeyboardBtn::isKeyChecked() const { return m_markShown && isVisible(); }

void KeyboardBtn::setKeyChecked(bool checked)
{
    if (!m_keyOptional) {
        setMarkShown(false);
        return;
    }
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
            emit m_hub->sigUpdateSignalSliderValue(m_keyInfo.keyTouchDis);
            emit m_hub->sigUpdateQuickSliderValue(m_keyInfo.quickTouchPressDis, m_keyInfo.quickTouchUpDis);
        } else {
            emit m_hub->sigHasKeyCancelCheck(quickTouchFlag());
        }
    } else {
        setMarkShown(false);
    }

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
    Badge badge;
    if (page != LightingPageId && page != PerformancePageId && badgeOf(m_keyInfo.bindType, badge)) {
        c.badge = badge.color;
        c.badgeText = QLatin1String(badge.text);
        return c;
    }
    if (page != PerformancePageId)
        return c;
    const int subPage = getPerformancePage();
    m_paintedAdjusting = getAdjustingState() && subPage == CalibrationSubPageId;
    if (m_paintedAdjusting) {
        c.topFigure = QString::number(m_adjustValue);
        c.topColor = QColor(0, 139, 0);
        const float mm = float(m_adjustTravel) / 4000.0f * 4.0f; // um to mm
        c.bottomLeft = QString::number(double(mm), 'f', getTouchDisDecimals());
        c.bottomLeftColor = QColor(32, 159, 223);
        return c;
    }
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
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
    const QRectF r = rect();
    const KeyFace shown = face();

    QColor fill = m_bgColor.isValid() ? m_bgColor : kFaceColor;
    fill.setAlpha(KeyFace::kFaceAlpha);
    painter.setPen(QPen(QColor(208, 209, 212), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(fill);
    painter.drawRoundedRect(r, 8, 8);

    const bool addIcon = showsAddIcon();
    if (!shown.badgeBox().isEmpty()) {
        Badge badge;
        badgeOf(m_keyInfo.bindType, badge);
        painter.setPen(Qt::NoPen);
        painter.setBrush(badge.color);
        painter.drawRoundedRect(shown.badgeBox(), 4, 4);
    }
    // The icon of a key to bind takes the label's place.
    if (!addIcon || !shown.badgeBox().isEmpty()) {
        for (const KeyFace::Text &text : shown.texts()) {
            painter.setFont(text.font);
            painter.setPen(text.color);
            painter.drawText(text.box, text.flags, text.text);
        }
    }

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
    painter.drawPixmap(QRectF(width() - 12, 0, 12, 12), sharedIcon(QStringLiteral("Check")), QRectF());
}

void KeyboardBtn::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasFormat(kDragFormat)) {
        event->ignore();
        return;
    }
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
    if (!data->hasText() || m_keyInfo.bindType >= 0)
        return;
    const QString text = data->text();
    const int keyType = getKeyType(text);
    // Unknown text would otherwise read as Esc, which has the number 0.
    if (keyType == KeyEsc && text != getKeyName(KeyEsc)) {
        qCWarning(lcKeyboard) << "dropped text is no key label:" << text;
        return;
    }
    if (!assignKeyType(keyType, g_currentLayer))
        return;
    emit sigUpateLayoutNewKey(m_keyInfo.firstType, keyType);
    emit m_hub->sigShowFnKeyColor();
}
