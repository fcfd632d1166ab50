#include "KeyConfigWgt.h"

#include "AdvancedKeySetPageWgt.h"
#include "ColorConfigWgt.h"
#include "CustomKeySetPageWgt.h"
#include "GlobalState.h"
#include "LightingModes.h"
#include "PerformancePageWgt.h"
#include "ShadowFrame.h"
#include "SignalObject.h"
#include "SoftwareConfig.h"

#include <QButtonGroup>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tab texts as built and after a language change; only the second differs.
const char *const kBuiltTabTexts[] = {
    QT_TRANSLATE_NOOP("KeyConfigWgt", "灯光设置"), QT_TRANSLATE_NOOP("KeyConfigWgt", "快速触发"),
    QT_TRANSLATE_NOOP("KeyConfigWgt", "自定义键"), QT_TRANSLATE_NOOP("KeyConfigWgt", "高级键")};
const char *const kTabTexts[] = {
    QT_TRANSLATE_NOOP("KeyConfigWgt", "灯光设置"), QT_TRANSLATE_NOOP("KeyConfigWgt", "性能设置"),
    QT_TRANSLATE_NOOP("KeyConfigWgt", "自定义键"), QT_TRANSLATE_NOOP("KeyConfigWgt", "高级键")};

constexpr int kShadowBlur = 10;

const QString kTabStyle = QStringLiteral(
    "QToolButton{font-weight:bold;font-size:18px;color:rgb(128,128,128);"
    "border:none;border-radius:4px;}"
    "QToolButton:hover{background:rgb(245,245,245);}"
    "QToolButton:checked{color:white;background:rgb(68, 74, 86);}");

} // namespace

KeyConfigWgt::KeyConfigWgt(QWidget *parent, KeyboardAction *worker, ProfileManager *profiles,
                           SignalObject *hub)
    : QWidget(parent)
    , m_hub(hub ? hub : SignalObject::instance())
{
    setObjectName(QStringLiteral("KeyConfigWgt"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_buttonGroup = new QButtonGroup(this);
    m_buttonGroup->setExclusive(true);
    // The page menu's choice arrives as a click of the (hidden) tab; the
    // tabs' checked state is left as it is.
    connect(m_hub, &SignalObject::sigChangePage, this,
            [this](int page) { emit m_buttonGroup->idClicked(page); });
    connect(m_buttonGroup, &QButtonGroup::idClicked, m_buttonGroup, [this](int page) { switchPage(page); });

    m_stackedWgt = new QStackedWidget;
    m_stackedWgt->setObjectName(QStringLiteral("stackedWgt"));

    m_tabRow = std::make_unique<QWidget>();
    m_tabRow->setStyleSheet(QStringLiteral(".QWidget{background:white;}"));
    m_tabRow->setFixedHeight(35);
    auto *tabLayout = new QHBoxLayout(m_tabRow.get());
    tabLayout->setSpacing(0);
    tabLayout->setContentsMargins(0, 0, 0, 0);

    auto *inner = new QWidget;
    auto *innerLayout = new QVBoxLayout(inner);
    // The pages' shadow is drawn from a picture: an effect on the pages
    // would render and blur all of them again whenever a live view (key
    // depth, calibration chart) repaints, many times a second.
    innerLayout->setContentsMargins(15 - kShadowBlur, 15 - kShadowBlur, 15 - kShadowBlur, 15 - kShadowBlur);
    innerLayout->setSpacing(0);
    innerLayout->addWidget(new ShadowFrame(m_stackedWgt, kShadowBlur, Qt::gray, 8));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(inner);

    // Built inside the stack: putting a finished page there would restyle
    // every widget of it once more.
    m_colorPage = new ColorConfigWgt(m_stackedWgt, worker, profiles, m_hub);
    m_performancePage = new PerformancePageWgt(m_stackedWgt, worker, profiles, m_hub);
    m_advancedKeyPage = new AdvancedKeySetPageWgt(m_stackedWgt, worker, profiles, m_hub);
    addPage(m_colorPage, kBuiltTabTexts[LightingPageId]);
    addPage(m_performancePage, kBuiltTabTexts[PerformancePageId]);
    // The custom-key page holds nothing but its key picker, a fifth of the
    // whole start: it is built the first time it is shown.
    addPage(new QWidget(m_stackedWgt), kBuiltTabTexts[CustomKeyPageId]);
    addPage(m_advancedKeyPage, kBuiltTabTexts[AdvancedKeyPageId]);

    for (QAbstractButton *button : m_buttonGroup->buttons())
        tabLayout->addWidget(button);
    m_buttonGroup->button(LightingPageId)->setChecked(true);
}

KeyConfigWgt::~KeyConfigWgt() = default;

void KeyConfigWgt::addPage(QWidget *page, const char *tabText)
{
    auto *tab = new QToolButton;
    tab->setCheckable(true);
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tab->setStyleSheet(kTabStyle);
    tab->setText(tr(tabText));
    const int id = m_buttonGroup->buttons().size();
    m_buttonGroup->addButton(tab, id);
    m_stackedWgt->insertWidget(id, page);
}

void KeyConfigWgt::switchPage(int page)
{
    if (page < 0 || page >= m_stackedWgt->count()) {
        qWarning() << "KeyConfigWgt: no page" << page;
        return;
    }
    emit m_hub->sigKeyBoardUpdate();
    if (page == CustomKeyPageId)
        customKeyPage();
    m_stackedWgt->setCurrentIndex(page);
    if (page != PerformancePageId && getAdjustingState()) {
        emit m_hub->sigStopKeyTest();
        emit m_hub->sigStopAdjusting();
    }
    if (page != CustomKeyPageId)
        emit m_hub->sigResetKeyText();
    if (page == PerformancePageId) {
        emit m_hub->sigKeyOptional(SoftwareConfig::instance()->getKeyOptional());
        emit m_hub->sigShowQuickTouchKeyBorder(getPerformancePage() != CalibrationSubPageId);
        setKRGBMode(false);
    } else {
        emit m_hub->sigKeyOptional(false);
        emit m_hub->sigShowQuickTouchKeyBorder(false);
        if (page == LightingPageId) {
            const bool keyColours = getLightingMode() >= LightingModes::kPerKeyShown;
            setKRGBMode(keyColours);
            emit m_hub->sigShowKRGBColor(keyColours);
        } else if (page == CustomKeyPageId || page == AdvancedKeyPageId) {
            setKRGBMode(false);
        }
    }
    emit m_hub->sigKeyConfigPage(page);
    setKeyConfigPage(page);
}

CustomKeySetPageWgt *KeyConfigWgt::customKeyPage()
{
    if (m_customKeyPage)
        return m_customKeyPage;
    // Built inside the stack and put in its placeholder's place.
    QWidget *placeholder = m_stackedWgt->widget(CustomKeyPageId);
    m_customKeyPage = new CustomKeySetPageWgt(m_stackedWgt, m_hub);
    m_stackedWgt->insertWidget(CustomKeyPageId, m_customKeyPage);
    m_stackedWgt->removeWidget(placeholder);
    delete placeholder;
    return m_customKeyPage;
}

void KeyConfigWgt::resetCustomKeyPage() { customKeyPage()->onBtnTypeClicked(0); }

void KeyConfigWgt::clearAdvancedKeys() { m_advancedKeyPage->clearAllBindItems(); }

void KeyConfigWgt::retranslateUi()
{
    const QList<QAbstractButton *> tabs = m_buttonGroup->buttons();
    for (int id = 0; id < tabs.size(); ++id)
        m_buttonGroup->button(id)->setText(tr(kTabTexts[id]));
}

void KeyConfigWgt::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void KeyConfigWgt::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    // Lets the application style sheet's rule for "KeyConfigWgt" paint it.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
