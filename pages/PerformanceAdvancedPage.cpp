// The advanced sub-page of the performance page: super-response mode and the
// two dead zones with their optimisation switches. Both are settings of the
// whole keyboard, sent through the device model and kept in the profile's
// "KeyPerformance" section.

#include "PerformancePageWgt.h"

#include "CustomDoubleValidator.h"
#include "GlobalState.h"
#include "KB2ActionData.h"
#include "KeyboardAction.h"
#include "LanguageManager.h"
#include "PagesLog.h"
#include "ProfileManager.h"
#include "SignalObject.h"
#include "SoftwareConfig.h"
#include "SwitchControl.h"
#include "TravelUnits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The optimisation switches keep a dead zone at this or more.
constexpr int kOptimisedDeadZoneUm = 200;
constexpr int kSuperDescriptionHeight = 60;
// The English description needs one more line.
constexpr int kSuperDescriptionEnglishExtra = 15;
constexpr int kDeadZoneDescriptionHeight = 80;

} // namespace

// A text edit used as a framed, wrapping label: it takes no focus, selection or typing. The
// interaction flags are cleared after setReadOnly(), which sets flags of its own that still allow
// selecting with the mouse. The box has no parent until a layout adopts it.
QTextEdit *PerformancePageWgt::newDescriptionBox(int height)
{
    auto *box = new QTextEdit;
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setTextInteractionFlags(Qt::NoTextInteraction);
    box->viewport()->setCursor(Qt::ArrowCursor);
    box->setContentsMargins(0, 0, 0, 0);
    box->setStyleSheet(QStringLiteral("font-size:16px;color:#808080;background:white;border:1px solid "
                                      "rgb(160, 170, 184);border-radius:4px;padding:0;"));
    box->setFixedHeight(height);
    return box;
}

// Builds the widgets and layouts only. The labels and descriptions stay empty until
// retranslateAdvancedPage(), and nothing reacts until connectAdvancedPage(); both use the pointers
// set here, so this has to run first.
void PerformancePageWgt::initAdvancedPage()
{
    m_advancedPage = new QWidget;

    // A widget rather than a bare layout, so that the block can have a fixed width and be centred,
    // while the dead zone part below follows the page's width less its margins.
    auto *superBlock = new QWidget;
    superBlock->setFixedWidth(950);
    m_superTitle = new QLabel;
    m_superTitle->setObjectName(QStringLiteral("titleLabel"));
    m_superSwitch = new SwitchControl;
    m_superSwitch->setFixedWidth(50);
    m_superDescription = newDescriptionBox(kSuperDescriptionHeight);
    m_superSwitch->setObjectName(QStringLiteral("superSwitch"));
    m_superDescription->setObjectName(QStringLiteral("superDescription"));
    auto *superRow = new QHBoxLayout;
    superRow->addWidget(m_superTitle);
    superRow->addWidget(m_superSwitch);
    superRow->addStretch();
    auto *superLayout = new QVBoxLayout(superBlock);
    superLayout->addLayout(superRow);
    superLayout->addWidget(m_superDescription);

    m_deadZoneTitle = new QLabel;
    m_deadZoneTitle->setObjectName(QStringLiteral("titleLabel"));
    m_triggerOptLabel = new QLabel;
    m_triggerOptSwitch = new SwitchControl;
    m_triggerOptSwitch->setFixedWidth(50);
    m_bottomOptLabel = new QLabel;
    m_bottomOptSwitch = new SwitchControl;
    m_bottomOptSwitch->setFixedWidth(50);
    m_triggerOptSwitch->setObjectName(QStringLiteral("triggerOptSwitch"));
    m_bottomOptSwitch->setObjectName(QStringLiteral("bottomOptSwitch"));
    auto *switchRow = new QHBoxLayout;
    switchRow->setContentsMargins(30, 0, 30, 0);
    switchRow->addWidget(m_triggerOptLabel);
    switchRow->addStretch();
    switchRow->addWidget(m_triggerOptSwitch);
    switchRow->addSpacing(30);
    switchRow->addWidget(m_bottomOptLabel);
    switchRow->addStretch();
    switchRow->addWidget(m_bottomOptSwitch);

    // One validator serves both edits, in millimetres, with the number of decimals known at this
    // moment. Standard notation keeps out exponents such as 1e-1. The page owns it, since a line
    // edit does not take ownership of its validator.
    m_deadZoneValidator = new CustomDoubleValidator(0.001, 1.0, getTouchDisDecimals(), this);
    m_deadZoneValidator->setNotation(QDoubleValidator::StandardNotation);
    // The parameters are references to the member pointers, so each call fills in the slider and
    // the edit of one zone.
    auto deadZoneControls = [this](QSlider *&slider, QLineEdit *&edit) {
        // 0.2 mm at the starting step of 0.05 mm.
        slider = newTravelSlider(QSize(240, 30), 20, 4);
        edit = new QLineEdit(QStringLiteral("0.20"));
        edit->setFixedWidth(travelEditWidth(edit));
        edit->setValidator(m_deadZoneValidator);
    };
    deadZoneControls(m_pressDeadZoneSlider, m_pressDeadZoneEdit);
    deadZoneControls(m_releaseDeadZoneSlider, m_releaseDeadZoneEdit);
    m_pressDeadZoneSlider->setObjectName(QStringLiteral("pressDeadZoneSlider"));
    m_pressDeadZoneEdit->setObjectName(QStringLiteral("pressDeadZoneEdit"));
    m_releaseDeadZoneSlider->setObjectName(QStringLiteral("releaseDeadZoneSlider"));
    m_releaseDeadZoneEdit->setObjectName(QStringLiteral("releaseDeadZoneEdit"));
    m_pressDeadZoneLabel = new QLabel;
    m_releaseDeadZoneLabel = new QLabel;
    auto *sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(15);
    sliderRow->addStretch();
    sliderRow->addWidget(m_pressDeadZoneLabel);
    sliderRow->addWidget(m_pressDeadZoneSlider);
    sliderRow->addWidget(m_pressDeadZoneEdit);
    sliderRow->addSpacing(30);
    sliderRow->addWidget(m_releaseDeadZoneLabel);
    sliderRow->addWidget(m_releaseDeadZoneSlider);
    sliderRow->addWidget(m_releaseDeadZoneEdit);
    sliderRow->addStretch();
    m_deadZoneDescription = newDescriptionBox(kDeadZoneDescriptionHeight);

    auto *deadZoneLayout = new QVBoxLayout;
    deadZoneLayout->setContentsMargins(80, 0, 80, 0);
    deadZoneLayout->addWidget(m_deadZoneTitle);
    deadZoneLayout->addLayout(switchRow);
    deadZoneLayout->addLayout(sliderRow);
    deadZoneLayout->addWidget(m_deadZoneDescription);

    auto *layout = new QVBoxLayout(m_advancedPage);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(superBlock, 0, Qt::AlignHCenter);
    layout->addSpacing(5);
    layout->addLayout(deadZoneLayout);
    layout->addStretch();
}

// Ties together what differs between the two zones: the controls, the device setter and the
// profile key. The handlers below are thus written once for both. The struct copies the current
// widget pointers, so it is of use only after initAdvancedPage().
PerformancePageWgt::DeadZone PerformancePageWgt::pressDeadZone()
{
    return {m_pressDeadZoneSlider, m_pressDeadZoneEdit, m_triggerOptSwitch, &KB2ActionData::setDeadSpacePress,
            "deadSpacePress"};
}

PerformancePageWgt::DeadZone PerformancePageWgt::releaseDeadZone()
{
    return {m_releaseDeadZoneSlider, m_releaseDeadZoneEdit, m_bottomOptSwitch,
            &KB2ActionData::setDeadSpaceRelease, "deadSpaceRelease"};
}

void PerformancePageWgt::connectAdvancedPage()
{
    // The lambdas capture the zone by value, because the loop's elements are gone when the signals
    // arrive. While the slider is dragged, valueChanged only rewrites the text; the keyboard and
    // the profile get the value on release. Since setValue() also emits valueChanged when the
    // position changes, the text follows moves made by code too.
    for (const DeadZone &zone : {pressDeadZone(), releaseDeadZone()}) {
        connect(zone.slider, &QSlider::valueChanged, this, [this, zone](int index) {
            qCDebug(lcPages) << "dead zone position" << index;
            zone.edit->setText(touchDisText(umToMm(deadZoneUm(index))));
        });
        connect(zone.slider, &QSlider::sliderReleased, this, [this, zone] {
            stopKeyTest();
            applyDeadZone(zone);
        });
        connect(zone.optimisation, &SwitchControl::toggled, this,
                [this, zone](bool on) { onOptimisationToggled(zone, on); });
        // With a validator set, Qt emits returnPressed only for text that the validator accepts.
        connect(zone.edit, &QLineEdit::returnPressed, this, [this, zone] { submitDeadZoneEdit(zone); });
    }
    connect(m_superSwitch, &SwitchControl::toggled, this, &PerformancePageWgt::onSuperResponseToggled);
    connect(m_worker, &KeyboardAction::sigKB2SuperVelocity, this, &PerformancePageWgt::showSuperResponse);
    connect(m_hub, &SignalObject::sigCloseLightSpeedMode, this, &PerformancePageWgt::leaveSuperResponse);
}

// With the zone's optimisation on, a dead zone below 0.2 mm is raised to the
// first step at or above it before it is sent.
void PerformancePageWgt::applyDeadZone(const DeadZone &zone)
{
    // Without a known precision nothing is sent or stored.
    if (!precisionKnown(zone.edit))
        return;
    if (zone.optimisation->isToggled() && deadZoneUm(zone.slider->value()) < kOptimisedDeadZoneUm) {
        // At least 1, so that the division below cannot be by zero.
        const int step = std::max(1, stepUm());
        // Integer division rounded up: a step of 50 gives (200 + 49) / 50 = 4, which is 200 µm,
        // and a step of 30 gives 229 / 30 = 7, which is 210 µm. Plain division would give 6 for
        // the latter, 180 µm, below the limit.
        zone.slider->setValue((kOptimisedDeadZoneUm + step - 1) / step);
    }
    // Read again, as the slider may just have been raised; the keyboard and the profile then get
    // the same number of micrometres.
    const int deadZone = deadZoneUm(zone.slider->value());
    // The lambda holds copies of the device pointer, the setter and the value, so it depends
    // neither on the zone nor on a later slider position.
    sendSensitivity([device = m_device, send = zone.send, deadZone] { (device->*send)(quint16(deadZone)); });
    m_profiles->UpdateKeyPerformanceValue(QLatin1String(zone.profileKey), deadZone);
    // Takes the keyboard focus away from the edit.
    setFocus();
}

// Only switching on can change a dead zone, and only one below the limit: 0.10 mm is raised and
// sent, 0.30 mm is left as it is. Switching off restores no earlier value. applyDeadZone() asks
// the switch itself, so isToggled() must already be true when this signal arrives.
void PerformancePageWgt::onOptimisationToggled(const DeadZone &zone, bool on)
{
    if (on && deadZoneUm(zone.slider->value()) < kOptimisedDeadZoneUm)
        applyDeadZone(zone);
}

void PerformancePageWgt::submitDeadZoneEdit(const DeadZone &zone)
{
    const QString text = zone.edit->text();
    // An unfinished number such as ".5" or "1." is not applied; the text goes back to the slider's
    // value.
    if (text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.'))) {
        zone.edit->setText(touchDisText(umToMm(deadZoneUm(zone.slider->value()))));
        return;
    }
    if (!precisionKnown(zone.edit))
        return;
    zone.slider->setValue(deadZoneIndexOf(typedUm(zone.edit)));
    // setValue() does not emit this signal, so it is emitted by hand, after the slider has moved.
    // A typed value then takes the same path as a dragged one: the key test stops, the
    // optimisation limit applies, and the result is sent and stored.
    emit zone.slider->sliderReleased();
}

void PerformancePageWgt::onSuperResponseToggled(bool on)
{
    qCDebug(lcPages) << "超光速模式开关被点击" << on;
    m_device->setSuperVelocity(on);
    m_profiles->UpdateKeyPerformanceValue(QStringLiteral("super-light-speed"), on);
    SoftwareConfig::instance()->setSuperLightSpeed(on);
}

// The keyboard's own report of the mode: it updates the switch and the software setting, with no
// call here to send the mode back or store it in the profile.
void PerformancePageWgt::showSuperResponse(bool on)
{
    m_superSwitch->setToggle(on);
    SoftwareConfig::instance()->setSuperLightSpeed(on);
}

// Turns the mode off in all the places that hold it: the switch, the software setting, the
// keyboard and the profile. It does so whatever the current state is, and makes each call itself
// rather than count on the switch's signal.
void PerformancePageWgt::leaveSuperResponse()
{
    m_superSwitch->setToggle(false);
    SoftwareConfig::instance()->setSuperLightSpeed(false);
    m_device->setSuperVelocity(false);
    m_profiles->UpdateKeyPerformanceValue(QStringLiteral("super-light-speed"), false);
}

// Sets every visible text of the sub-page, so it serves both for the first fill and for a change
// of language.
void PerformancePageWgt::retranslateAdvancedPage()
{
    m_superTitle->setText(tr("超级响应模式"));
    m_superDescription->clear();
    m_superDescription->setText(tr(
        "超级响应模式会尽可能提升键盘的响应速度，为您带来极致的输入体验。但开启超级响应模式后，触发精度会略微下降。"));
    // Set outright: one language switch brings two change events.
    const bool english = LanguageManager::instance()->currentLanguage() == QLatin1String("English");
    // 75 for English and 60 otherwise. Adding the extra to the current height instead would reach
    // 90 at the second event, and would never shrink on leaving English.
    m_superDescription->setFixedHeight(kSuperDescriptionHeight
                                       + (english ? kSuperDescriptionEnglishExtra : 0));
    m_deadZoneDescription->clear();
    m_deadZoneDescription->setText(tr(
        "部分轴体的总行程会有±0.2mm的公差，设置0死区可能会存在误触发或断触现象。开启触发/触底优化后，会限制死区>=0.2mm，避免误触和底部断触。"));
    m_deadZoneTitle->setText(tr("死区设置"));
    m_triggerOptLabel->setText(tr("触发优化"));
    m_bottomOptLabel->setText(tr("触底优化"));
    m_pressDeadZoneLabel->setText(tr("按下（触发）"));
    m_releaseDeadZoneLabel->setText(tr("抬起（重置）"));
}
