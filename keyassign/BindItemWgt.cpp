/*
 * Lays out one list row and fills it from a binding record, fitting frame widths and fonts to the
 * texts. The constructor creates no labels, so initUI has to run once before setKeyInfo.
 * setKeyInfo stores the record, shows the key's own name and hands the bound keys to showBindKeys,
 * which reads the stored record again to choose the badge and either key frames or a macro name. A
 * language change repeats only that last step, from the keys kept in m_bindKeys.
 */
#include "BindItemWgt.h"

#include "AdvancedKeyTypeUi.h"
#include "AdvancedKeyTypes.h"
#include "KeyType.h"
#include "MacroSetWindow.h"
#include "TextFit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

#include <algorithm>

namespace {

const QString kBindKeyLabelStyle = QStringLiteral(
    "QLabel{color:rgb(43, 43, 43);font-size:18px;border-radius:4px;border:1px solid lightgray;}"
    "                                    "
    "QLabel:hover{background:#EEEEEE;border:1px solid rgb(0, 110, 201);}");

constexpr int kBadgeWidth = 50;
constexpr int kLabelWidth = 50;
// Bound keys widen for their names up to this, then their font gives way.
constexpr int kWidestLabel = 76;
constexpr int kSmallestPx = 12;
// Room around a text inside its frame or badge.
constexpr int kTextPadding = 10;
constexpr int kPanelWidth = 350;
constexpr int kKeyLabelWidth = 44;
constexpr int kPanelMargin = 15;
constexpr int kPanelSpacing = 15;

// Polishing first applies the style sheet's font. A label that was never shown would otherwise be
// measured in its default font and get the wrong width.
int advanceOf(QLabel *label, const QString &text)
{
    label->ensurePolished();
    return label->fontMetrics().horizontalAdvance(text);
}

// A bound key's frame: as wide as its name, within its limits; a name too
// long even then takes a smaller font, else is elided.
void showKeyName(QLabel *label, const QString &name)
{
    // Starts from the full size again, since the same label may still carry the smaller font of an
    // earlier, longer name.
    TextFit::setPixelSize(label, 18);
    // A 30 px name would need 40 and gets the minimum of 50; a 55 px name gets 65; a 90 px name
    // would need 100 and is held at 76.
    const int width = std::clamp(advanceOf(label, name) + kTextPadding, kLabelWidth, kWidestLabel);
    label->setFixedWidth(width);
    const int room = width - kTextPadding;
    // Only a name held at the widest frame gets here, as 76 leaves it 66 px; narrower frames were
    // sized to hold their name.
    if (advanceOf(label, name) > room) {
        TextFit::setPixelSize(label, TextFit::pixelSizeFor(label->font(), name, room, 18, kSmallestPx));
        label->ensurePolished();
    }
    TextFit::setElidedText(label, name, Qt::ElideRight);
}

} // namespace

BindItemWgt::BindItemWgt(QWidget *parent)
    : QToolButton(parent)
{
}

// Call it once: a second call would append further labels to bindKeyLabels. The widgets are
// created without a parent and are adopted when the layouts take them, so they are deleted with
// the row.
void BindItemWgt::initUI()
{
    keyLabel = new QLabel;
    keyLabel->setObjectName(QStringLiteral("BindItemKey"));
    keyLabel->setScaledContents(true);
    keyLabel->setAlignment(Qt::AlignCenter);
    keyLabel->setFixedHeight(40);

    btnWgt = new QWidget;
    btnWgt->setObjectName(QStringLiteral("BindItemBtnWgt"));
    btnWgt->setFixedWidth(kPanelWidth);
    typeLabel = new QLabel;
    typeLabel->setFixedSize(kBadgeWidth, 30);
    typeLabel->setAlignment(Qt::AlignCenter);
    auto *panelLayout = new QHBoxLayout(btnWgt);
    panelLayout->setContentsMargins(kPanelMargin, 0, kPanelMargin, 0);
    panelLayout->setAlignment(Qt::AlignLeft);
    panelLayout->setSpacing(kPanelSpacing);
    panelLayout->addWidget(typeLabel);
    // Hidden labels take no room in the layout, so only the frames that showBindKeys shows push
    // the row wider.
    for (int i = 0; i < kBindKeyLabels; ++i) {
        auto *label = new QLabel;
        label->setFixedSize(kLabelWidth, 50);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(kBindKeyLabelStyle);
        label->hide();
        panelLayout->addWidget(label);
        bindKeyLabels.append(label);
    }

    // The labels and the panel ignore mouse presses, which then reach the row itself. This button
    // takes its own, so deleting does not also count as a click on the row.
    deleteBtn = new QToolButton;
    deleteBtn->setFixedSize(50, 50);
    deleteBtn->setIcon(QIcon(QStringLiteral(":/Resource/Icon/DeleteIcon.png")));
    deleteBtn->setIconSize(QSize(30, 30));
    deleteBtn->setStyleSheet(QStringLiteral("border:none;"));

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->addWidget(keyLabel);
    layout->addWidget(btnWgt);
    layout->addWidget(deleteBtn);

    connect(deleteBtn, &QToolButton::clicked, this, &BindItemWgt::sigDeleteItem);
}

void BindItemWgt::setKeyInfo(const KeyInfo &info)
{
    // Stored before showBindKeys is called, because that method takes the type and the macro from
    // m_keyInfo, not from its argument.
    m_keyInfo = info;
    m_bindKeys.clear();
    const QString name = getKeyName(info.keyType);
    keyLabel->setText(name);
    // One width for the usual short names, so the rows line up.
    keyLabel->setFixedWidth(std::max(kKeyLabelWidth, advanceOf(keyLabel, name) + 2 * kTextPadding));
    // A number without a type yields an empty list, and showBindKeys then returns before it
    // touches the badge or the frames.
    const AdvancedKeyTypeUi *ui = AdvancedKeyTypeUis::of(info.bindType);
    showBindKeys(ui ? ui->boundKeys(info) : QList<int>());
}

void BindItemWgt::changeEvent(QEvent *event)
{
    // The event can arrive before initUI has made the labels; the size test keeps showBindKeys
    // from using them too early.
    if (event->type() == QEvent::LanguageChange && bindKeyLabels.size() == kBindKeyLabels)
        showBindKeys(m_bindKeys);
    QToolButton::changeEvent(event);
}

void BindItemWgt::showBindKeys(const QList<int> &keys)
{
    // mid() builds a new list before the assignment, so this also works when changeEvent passes
    // m_bindKeys itself. Keys beyond the fourth are dropped.
    m_bindKeys = keys.mid(0, kBindKeyLabels);
    const AdvancedKeyType *type = AdvancedKeyTypes::of(m_keyInfo.bindType);
    const AdvancedKeyTypeUi *ui = AdvancedKeyTypeUis::of(m_keyInfo.bindType);
    if (!type || !ui)
        return;
    const QString badge = QLatin1String(type->name);
    typeLabel->setText(badge);
    typeLabel->setObjectName(QStringLiteral("BindItemTypeLabel") + badge);
    // The object name picks the badge's style sheet rule.
    typeLabel->style()->unpolish(typeLabel);
    // Qt does not match style rules again when an object name changes; removing and reapplying the
    // style does. The width is measured afterwards because the new rule may bring another font.
    typeLabel->style()->polish(typeLabel);
    typeLabel->setFixedWidth(std::max(kBadgeWidth, advanceOf(typeLabel, badge) + 2 * kTextPadding));

    if (ui->showsMacroName) {
        // The name in full where the row has room, else its two ends.
        QLabel *label = bindKeyLabels.first();
        const QString name = MacroSetWindow::shownName(m_keyInfo.macroInfo);
        // With a 50 px badge this is 350 - 30 - 50 - 15 = 255. A 100 px name gets a frame of 120,
        // a 300 px name is held at 255, and the panel then comes to exactly 350, so this branch
        // needs no widening.
        const int room = kPanelWidth - 2 * kPanelMargin - typeLabel->width() - kPanelSpacing;
        label->setFixedWidth(std::clamp(advanceOf(label, name) + 2 * kTextPadding, kLabelWidth, room));
        TextFit::setElidedText(label, name, Qt::ElideMiddle);
        label->show();
        return;
    }
    const int frames = qMin(ui->keyFrames, int(kBindKeyLabels));
    // Every frame is reset before names go in, so a slot that is now empty does not keep the text,
    // tooltip or width of an earlier key.
    for (int i = 0; i < frames; ++i) {
        bindKeyLabels[i]->clear();
        bindKeyLabels[i]->setToolTip(QString());
        bindKeyLabels[i]->setFixedWidth(kLabelWidth);
        bindKeyLabels[i]->show();
    }
    // A record may hold fewer keys than the type has frames; the rest stay visible and empty.
    for (int i = 0; i < m_bindKeys.size() && i < frames; ++i) {
        if (m_bindKeys[i] != KeyNone) // an empty slot stays an empty frame
            showKeyName(bindKeyLabels[i], getKeyName(m_bindKeys[i]));
    }
    // Four 50 px frames beside a 50 px badge need 30 + 50 + 4 * 65 = 340, so the panel stays at
    // 350. Four at 76 need 444, and the panel grows to that.
    int used = 2 * kPanelMargin + typeLabel->width();
    for (int i = 0; i < frames; ++i)
        used += kPanelSpacing + bindKeyLabels[i]->width();
    btnWgt->setFixedWidth(std::max(kPanelWidth, used));
}
