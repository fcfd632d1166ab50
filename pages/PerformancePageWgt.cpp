#include "PerformancePageWgt.h"

#include "GlobalState.h"
#include "SignalObject.h"
#include "SoftwareConfig.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

PerformancePageWgt::PerformancePageWgt(QWidget *parent, KeyboardAction *worker, ProfileManager *profiles,
                                       SignalObject *hub)
    : QWidget(parent)
    , m_hub(hub ? hub : SignalObject::instance())
{
    Q_UNUSED(worker)
    Q_UNUSED(profiles)
    setFocusPolicy(Qt::ClickFocus);
    initUI();
    initConnect();
}

void PerformancePageWgt::initUI()
{
    initMenu();
    travelPage = new QWidget;
    advancedPage = new QWidget;
    calibrationPage = new QWidget;
    stackedWidget = new QStackedWidget;
    stackedWidget->addWidget(travelPage);
    stackedWidget->addWidget(advancedPage);
    stackedWidget->addWidget(calibrationPage);

    auto *layout = new QVBoxLayout(this);
    layout->addSpacing(8);
    layout->addWidget(menuWgt);
    layout->addWidget(stackedWidget);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    retranslateUi();
}

void PerformancePageWgt::initMenu()
{
    menuWgt = new QWidget;
    menuWgt->setObjectName(QStringLiteral("PerformancePageMenu"));
    menuGroup = new QButtonGroup(this);
    menuGroup->setExclusive(true);
    auto *layout = new QHBoxLayout(menuWgt);
    layout->addStretch();
    for (QToolButton **button : {&travelMenuBtn, &advancedMenuBtn, &calibrationMenuBtn}) {
        *button = new QToolButton;
        (*button)->setObjectName(QStringLiteral("PerformancePageMenuBtn"));
        (*button)->setCheckable(true);
        (*button)->setFixedHeight(36);
        menuGroup->addButton(*button, menuGroup->buttons().size());
        layout->addWidget(*button);
    }
    layout->addStretch();
    layout->setSpacing(8);
    layout->setContentsMargins(8, 8, 8, 8);
    travelMenuBtn->setChecked(true);
}

void PerformancePageWgt::initConnect()
{
    connect(menuGroup, &QButtonGroup::idClicked, this, &PerformancePageWgt::switchSubPage);
}

void PerformancePageWgt::switchSubPage(int page)
{
    stackedWidget->setCurrentIndex(page);
    setPerformancePage(page);
    // Keys can be checked on the keyboard only on the travel sub-page; the
    // rapid-trigger tint shows on the travel and advanced sub-pages.
    const bool selectable = page == TravelPage;
    SoftwareConfig::instance()->setKeyOptional(selectable);
    emit m_hub->sigKeyOptional(selectable);
    emit m_hub->sigShowQuickTouchKeyBorder(page != CalibrationPage);
}

void PerformancePageWgt::retranslateUi()
{
    travelMenuBtn->setText(tr("行程设置"));
    advancedMenuBtn->setText(tr("高级设置"));
    calibrationMenuBtn->setText(tr("键盘校准"));
}

void PerformancePageWgt::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}
