#include "BindItemWgt.h"

#include "AdvancedKeyTypeUi.h"
#include "AdvancedKeyTypes.h"
#include "GlobalState.h"
#include "KeyType.h"
#include "MacroSetWindow.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace {

const QString kBindKeyLabelStyle = QStringLiteral(
    "QLabel{color:rgb(43, 43, 43);font-size:18px;border-radius:4px;border:1px solid lightgray;}"
    "                                    "
    "QLabel:hover{background:#EEEEEE;border:1px solid rgb(0, 110, 201);}");

constexpr int kBadgeWidth = 50;
constexpr int kLabelWidth = 50;
constexpr int kMacroBadgeWidth = kBadgeWidth + 20;
constexpr int kMacroLabelWidth = kLabelWidth + 35;
constexpr int kMacroLabelMaxWidth = 220;
constexpr int kMacroLabelPadding = 8;

} // namespace

BindItemWgt::BindItemWgt(QWidget *parent)
    : QToolButton(parent)
{
}

void BindItemWgt::initUI()
{
    keyLabel = new QLabel;
    keyLabel->setObjectName(QStringLiteral("BindItemKey"));
    keyLabel->setScaledContents(true);
    keyLabel->setAlignment(Qt::AlignCenter);
    keyLabel->setFixedHeight(40);

    btnWgt = new QWidget;
    btnWgt->setObjectName(QStringLiteral("BindItemBtnWgt"));
    btnWgt->setFixedWidth(350);
    typeLabel = new QLabel;
    typeLabel->setFixedSize(kBadgeWidth, 30);
    typeLabel->setAlignment(Qt::AlignCenter);
    auto *panelLayout = new QHBoxLayout(btnWgt);
    panelLayout->setContentsMargins(15, 0, 15, 0);
    panelLayout->setAlignment(Qt::AlignLeft);
    panelLayout->setSpacing(15);
    panelLayout->addWidget(typeLabel);
    for (int i = 0; i < kBindKeyLabels; ++i) {
        auto *label = new QLabel;
        label->setFixedSize(kLabelWidth, 50);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(kBindKeyLabelStyle);
        label->hide();
        panelLayout->addWidget(label);
        bindKeyLabels.append(label);
    }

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
    m_keyInfo = info;
    m_bindKeys.clear();
    const QString name = getKeyName(info.keyType);
    keyLabel->setText(name);
    keyLabel->setFixedWidth(QFontMetrics(createYaheiFont(18)).horizontalAdvance(name) + 15);
    const AdvancedKeyTypeUi *ui = AdvancedKeyTypeUis::of(info.bindType);
    showBindKeys(ui ? ui->boundKeys(info) : QList<int>());
}

void BindItemWgt::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && bindKeyLabels.size() == kBindKeyLabels)
        showBindKeys(m_bindKeys);
    QToolButton::changeEvent(event);
}

void BindItemWgt::showBindKeys(const QList<int> &keys)
{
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
    typeLabel->style()->polish(typeLabel);

    if (ui->showsMacroName) {
        typeLabel->setFixedWidth(kMacroBadgeWidth);
        QLabel *label = bindKeyLabels.first();
        // Wide enough for its name, up to the room the row has.
        const QString name = MacroSetWindow::shownName(m_keyInfo.macroInfo);
        label->ensurePolished();
        const int room = kMacroLabelMaxWidth - 2 * kMacroLabelPadding;
        const int textWidth = label->fontMetrics().horizontalAdvance(name);
        label->setFixedWidth(qBound(kMacroLabelWidth, textWidth + 2 * kMacroLabelPadding, kMacroLabelMaxWidth));
        label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, room));
        label->setToolTip(name);
        label->show();
        return;
    }
    const int frames = qMin(ui->keyFrames, int(kBindKeyLabels));
    for (int i = 0; i < frames; ++i) {
        bindKeyLabels[i]->clear();
        bindKeyLabels[i]->show();
    }
    for (int i = 0; i < m_bindKeys.size() && i < frames; ++i) {
        if (m_bindKeys[i] != KeyNone) // an empty slot stays an empty frame
            bindKeyLabels[i]->setText(getKeyName(m_bindKeys[i]));
    }
}
