// The travel sub-page of the performance page: global and per-key travel,
// rapid trigger and the key-selection column. The keyboard view owns the
// check marks and applies what the page emits to the checked keys.

#include "PerformancePageWgt.h"

#include "GlobalState.h"
#include "PagesLog.h"
#include "SignalObject.h"
#include "SwitchControl.h"
#include "TravelUnits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

// Has to run before initTravelPanel, which puts m_quickTouchWgt into its column. The title row
// with the switch stays visible; both distance rows sit in m_optWgt, so one setVisible shows or
// hides them together.
void PerformancePageWgt::initQuickTouchPanel()
{
    m_quickTouchWgt = new QWidget;
    m_quickTouchWgt->setObjectName(QStringLiteral("quickTouchWgt"));
    m_quickTouchWgt->setMinimumSize(600, 170);
    // With a fixed size the panel takes the same room whether m_optWgt is shown or hidden, so the
    // travel column does not shift when the switch changes.
    m_quickTouchWgt->setFixedSize(600, 170);
    m_quickTouchWgt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_quickTouchWgt->setAttribute(Qt::WA_StyledBackground);

    m_quickTouchTitle = new QLabel;
    m_quickTouchTitle->setObjectName(QStringLiteral("titleLabel2"));
    m_quickTouchSwitch = new SwitchControl;
    m_quickTouchSwitch->setFixedWidth(50);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_quickTouchTitle);
    titleRow->addStretch();
    titleRow->addWidget(m_quickTouchSwitch);
    titleRow->setSpacing(30);

    m_optWgt = new QWidget;
    m_optWgt->setObjectName(QStringLiteral("optWgt"));
    m_pressTitle = new QLabel;
    m_pressTitle->setObjectName(QStringLiteral("titleLabel2"));
    m_releaseTitle = new QLabel;
    m_releaseTitle->setObjectName(QStringLiteral("titleLabel2"));
    // Before the keyboard's precision report: 0.05 mm steps from 0.1 mm.
    QHBoxLayout *pressRow =
        travelRow(m_pressSlider, m_pressEdit, QSize(500, 25), 5, touchDisText(getQuickTouchPressDis()));
    QHBoxLayout *releaseRow =
        travelRow(m_releaseSlider, m_releaseEdit, QSize(500, 25), 5, touchDisText(getQuickTouchUpDis()));
    // Positions count from 1, so on the initial steps 46 stands for 0.1 + 45 × 0.05 = 2.35 mm, and
    // the starting position 5 for 0.1 + 4 × 0.05 = 0.3 mm.
    m_releaseSlider->setMaximum(46);
    m_quickTouchSwitch->setObjectName(QStringLiteral("quickTouchSwitch"));
    m_pressSlider->setObjectName(QStringLiteral("pressSlider"));
    m_pressEdit->setObjectName(QStringLiteral("pressEdit"));
    m_releaseSlider->setObjectName(QStringLiteral("releaseSlider"));
    m_releaseEdit->setObjectName(QStringLiteral("releaseEdit"));
    auto *options = new QVBoxLayout(m_optWgt);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(4);
    options->addWidget(m_pressTitle);
    options->addLayout(pressRow);
    options->addSpacing(6);
    options->addWidget(m_releaseTitle);
    options->addLayout(releaseRow);
    m_optWgt->hide();

    auto *layout = new QVBoxLayout(m_quickTouchWgt);
    layout->setSpacing(8);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setAlignment(Qt::AlignCenter);
    layout->addLayout(titleRow);
    layout->addWidget(m_optWgt);
    layout->addStretch();
}

void PerformancePageWgt::initTravelPanel()
{
    m_travelPanel = new QWidget;
    m_travelPanel->setFixedWidth(600);
    m_globalTitle = new QLabel;
    m_globalTitle->setObjectName(QStringLiteral("titleLabel2"));
    m_singleTitle = new QLabel;
    m_singleTitle->setObjectName(QStringLiteral("titleLabel2"));
    const QString globalText = touchDisText(getGlobalTouchDis());
    // Both rows start at the position of the shared global travel (1.5 mm).
    QHBoxLayout *globalRow = travelRow(m_globalSlider, m_globalEdit, QSize(500, 30), 29, globalText);
    // Position 29 is 0.1 + 28 × 0.05 = 1.5 mm. It is a literal, while the text is read from the
    // shared value, so a different default needs both changed.
    QHBoxLayout *singleRow = travelRow(m_singleSlider, m_singleEdit, QSize(500, 30), 29, globalText);
    m_globalSlider->setObjectName(QStringLiteral("globalSlider"));
    m_globalEdit->setObjectName(QStringLiteral("globalEdit"));
    m_singleSlider->setObjectName(QStringLiteral("singleSlider"));
    m_singleEdit->setObjectName(QStringLiteral("singleEdit"));
    auto *singleTitleRow = new QHBoxLayout;
    singleTitleRow->addWidget(m_singleTitle);
    singleTitleRow->addStretch();

    auto *layout = new QVBoxLayout(m_travelPanel);
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignLeft);
    layout->addWidget(m_globalTitle);
    layout->addLayout(globalRow);
    layout->addSpacing(8);
    layout->addLayout(singleTitleRow);
    layout->addLayout(singleRow);
    layout->addSpacing(20);
    layout->addWidget(m_quickTouchWgt);
    layout->addStretch();
}

void PerformancePageWgt::initSelectionColumn()
{
    m_selectionColumn = new QWidget;
    auto *layout = new QVBoxLayout(m_selectionColumn);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    // The list holds the members' addresses, so the loop fills the members themselves, and its
    // order is the order in the column. The four share one object name, so a style rule for that
    // name reaches them all.
    for (QToolButton **button : {&m_wasdBtn, &m_selectAllBtn, &m_cancelAllBtn, &m_resetBtn}) {
        *button = new QToolButton;
        (*button)->setObjectName(QStringLiteral("SelectAllBtn"));
        (*button)->setFixedSize(100, 30);
        layout->addWidget(*button);
    }
    m_wasdBtn->setText(QStringLiteral("W A S D"));
}

// Only arranges the three columns from left to right; each has to be built before this runs.
void PerformancePageWgt::initTravelPage()
{
    m_travelPage = new QWidget;
    auto *layout = new QHBoxLayout(m_travelPage);
    layout->addWidget(m_keyTestColumn);
    layout->addWidget(m_travelPanel);
    layout->addWidget(m_selectionColumn);
}

// Runs after the widgets exist, since the connections take their pointers as they are now. A
// slider's valueChanged only refreshes the text beside it; its release is what sends a travel to
// the checked keys, so positions set by the program send nothing. m_globalSlider is not wired
// here.
void PerformancePageWgt::connectTravelPage()
{
    connect(m_hub, &SignalObject::sigHasKeyCheck, this, [this](int quick) { onKeyCheckChanged(quick, 1); });
    connect(m_hub, &SignalObject::sigHasKeyCancelCheck, this,
            [this](int quick) { onKeyCheckChanged(quick, -1); });
    // Switching key selection either way clears every check mark without
    // reporting it, so the counts start again.
    connect(m_hub, &SignalObject::sigKeyOptional, this, &PerformancePageWgt::restartKeyCounts);
    connect(m_hub, &SignalObject::sigUpdateSignalSliderValue, this, &PerformancePageWgt::showKeyTravel);
    connect(m_hub, &SignalObject::sigUpdateQuickSliderValue, this, &PerformancePageWgt::showKeyQuickTouch);
    connect(m_quickTouchSwitch, &SwitchControl::toggled, this, &PerformancePageWgt::onQuickTouchToggled);

    const QList<QPair<QSlider *, QLineEdit *>> rows{
        {m_singleSlider, m_singleEdit}, {m_pressSlider, m_pressEdit}, {m_releaseSlider, m_releaseEdit}};
    for (const auto &row : rows) {
        QSlider *slider = row.first;
        QLineEdit *edit = row.second;
        connect(slider, &QSlider::valueChanged, this, [this, edit](int index) {
            qCDebug(lcPages) << "travel position" << index;
            showTravel(edit, index);
        });
        connect(edit, &QLineEdit::returnPressed, this,
                [this, slider, edit] { submitTravelEdit(slider, edit); });
    }
    connect(m_singleSlider, &QSlider::sliderReleased, this, &PerformancePageWgt::applySingleTouch);
    connect(m_pressSlider, &QSlider::sliderReleased, this, &PerformancePageWgt::applyQuickTouchDistances);
    connect(m_releaseSlider, &QSlider::sliderReleased, this, &PerformancePageWgt::applyQuickTouchDistances);

    connect(m_wasdBtn, &QToolButton::clicked, m_hub, &SignalObject::sigChooseASDWKey);
    connect(m_selectAllBtn, &QToolButton::clicked, this, [this] {
        qCDebug(lcPages) << "全选按键";
        emit m_hub->sigChooseAllKey(true);
    });
    connect(m_cancelAllBtn, &QToolButton::clicked, this, [this] { emit m_hub->sigChooseAllKey(false); });
    connect(m_resetBtn, &QToolButton::clicked, this, &PerformancePageWgt::resetCheckedKeys);
}

// A non-zero quick means a key with rapid trigger; change is 1 for a key just checked and -1 for
// one unchecked. With two quick keys and one normal key the switch is off; unchecking the normal
// one brings its count to 0 and turns the switch on.
void PerformancePageWgt::onKeyCheckChanged(int quick, int change)
{
    if (quick != 0)
        m_quickKeyCount += change;
    else
        m_normalKeyCount += change;
    qCDebug(lcPages) << "快速触发：" << m_quickKeyCount << "非快速触发：" << m_normalKeyCount;
    updateQuickTouchSwitch();
}

void PerformancePageWgt::restartKeyCounts()
{
    m_quickKeyCount = 0;
    m_normalKeyCount = 0;
    updateQuickTouchSwitch();
}

// On exactly while keys are checked and every one of them has rapid trigger.
void PerformancePageWgt::updateQuickTouchSwitch()
{
    const bool on = m_normalKeyCount <= 0 && m_quickKeyCount > 0;
    m_quickTouchSwitch->setToggle(on);
    m_optWgt->setVisible(on);
}

void PerformancePageWgt::onQuickTouchToggled(bool on)
{
    stopKeyTest();
    // With no key checked there is nothing to switch: the switch goes back to off before the
    // options are shown or the hub is told.
    if (m_quickKeyCount < 1 && m_normalKeyCount < 1) {
        m_quickTouchSwitch->setToggle(false);
        return;
    }
    m_optWgt->setVisible(on);
    if (on) {
        emit m_hub->sigOpenQuickTouchMode();
        emit m_hub->sigShowQuickTouchKeyBorder(true);
        // The mode now holds for every checked key, so the normal keys move to the quick count and
        // the sum stays the same: 2 quick and 3 normal become 5 and 0. Later unchecks subtract
        // from the count that matches the key's mode, so the counts have to follow.
        m_quickKeyCount += m_normalKeyCount;
        m_normalKeyCount = 0;
    } else {
        emit m_hub->sigCloseQuickTouchMode();
        emit m_hub->sigShowQuickTouchKeyBorder(true);
        m_normalKeyCount += m_quickKeyCount;
        m_quickKeyCount = 0;
    }
}

void PerformancePageWgt::applySingleTouch()
{
    stopKeyTest();
    // Position 29 is 1.5 mm on 0.05 mm steps from 0.1 mm, but 0.38 mm on 0.01 mm steps, so nothing
    // is sent until the keyboard's steps are known.
    if (!precisionKnown(m_singleEdit))
        return;
    const int travel = travelUm(m_singleSlider->value());
    setFocus();
    emit m_hub->sigModifyChoosedKeyTouch(umToMm(travel));
    emit m_hub->sigShowQuickTouchKeyBorder(true);
}

// Both distances are limited to the keyboard's maximum, whichever slider
// was released.
void PerformancePageWgt::applyQuickTouchDistances()
{
    stopKeyTest();
    // Both rows are passed because each release sends both distances; the one that was not moved
    // must also be placed again on the new steps.
    if (!precisionKnown(m_pressEdit, m_releaseSlider, m_releaseEdit))
        return;
    setFocus();
    emit m_hub->sigUpdateChooseKeyQuickTouchDis(umToMm(travelUm(m_pressSlider->value())),
                                                umToMm(travelUm(m_releaseSlider->value())));
}

void PerformancePageWgt::showKeyTravel(double mm)
{
    m_singleEdit->setText(touchDisText(mm));
    // The position comes from the text just written, so the slider follows the value as shown: 1.5
    // mm is read back as 1500 µm and gives (1500 - 100) / 50 + 1 = 29. If the position changes,
    // valueChanged writes the edit once more with that position's text.
    m_singleSlider->setValue(travelIndexOf(typedUm(m_singleEdit)));
}

void PerformancePageWgt::showKeyQuickTouch(double pressMm, double releaseMm)
{
    // The sliders stop at the nearest step; the edits show the key's own
    // distances, which may lie below the minimum travel.
    m_pressSlider->setValue(travelIndexOf(mmToUm(pressMm)));
    m_releaseSlider->setValue(travelIndexOf(mmToUm(releaseMm)));
    // The edits come last: a slider that moves writes its own position's text through
    // valueChanged, so the other order would replace the key's distance with the nearest step.
    m_pressEdit->setText(touchDisText(pressMm));
    m_releaseEdit->setText(touchDisText(releaseMm));
}

// The reset goes out while the keys are still checked, because sigKeyOptional clears every check
// mark. Switching key selection off and on again leaves it on with nothing checked.
void PerformancePageWgt::resetCheckedKeys()
{
    stopKeyTest();
    emit m_hub->sigResetAllKeyTouchDis();
    emit m_hub->sigKeyOptional(false);
    emit m_hub->sigKeyOptional(true);
    emit m_hub->sigShowQuickTouchKeyBorder(true);
    restartKeyCounts();
}
