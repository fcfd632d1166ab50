/*
 * Builds the performance page's widgets and keeps its travel sliders, edits and dead zones in step
 * with the keyboard's precision and sensitivity records and with the profile. A drag and a typed
 * travel take one path: Return puts the value on the slider and emits sliderReleased, and the
 * handler sends the change. The global handler sends through sendSensitivity, whose answer comes
 * back through applySensitivity and corrects what was shown ahead of it. No travel is sent before
 * the precision record is read; precisionKnown holds the entry and replays it afterwards. Leaving
 * a sub-page or the page ends the key test or calibration running there.
 */
#include "PerformancePageWgt.h"
#include "ChangeFeedback.h"

#include "CustomDoubleValidator.h"
#include "GlobalState.h"
#include "KB2Records.h"
#include "KB2Request.h"
#include "KeyboardAction.h"
#include "PagesLog.h"
#include "PressProgressBar.h"
#include "ProfileManager.h"
#include "ProfileNumber.h"
#include "SignalObject.h"
#include "SoftwareConfig.h"
#include "SwitchControl.h"
#include "ToastTypes.h"
#include "TravelUnits.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Upper limit of both dead zones, for the sliders' range as well as for values taken from a
// profile.
constexpr int kDeadZoneMaxUm = 1000;
constexpr int kToastMs = 2000;
// Travel the press and release sliders return to with each accepted precision report.
constexpr int kQuickTouchDefaultUm = 300;
constexpr int kTravelEditWidth = 40;
constexpr int kUnitWidth = 30;

} // namespace

// A null argument falls back to the shared instance. m_device may be taken from m_worker->model(),
// so m_worker has to be initialised before it. The connections need the widgets, hence initUI
// before initConnect; the last call disables the sensitivity controls if the keyboard's record has
// not been read yet.
PerformancePageWgt::PerformancePageWgt(QWidget *parent, KeyboardAction *worker, ProfileManager *profiles,
                                       SignalObject *hub, KB2ActionData *device)
    : QWidget(parent)
    , m_worker(worker ? worker : KeyboardAction::instance())
    , m_device(device ? device : m_worker->model())
    , m_profiles(profiles ? profiles : ProfileManager::instance())
    , m_hub(hub ? hub : SignalObject::instance())
    , m_minTouchDis(getMinTouchDis())
{
    setFocusPolicy(Qt::ClickFocus);
    initUI();
    initConnect();
    showSensitivityReadState();
}

// --- Building -------------------------------------------------------------------------

void PerformancePageWgt::initUI()
{
    initQuickTouchPanel();
    initTravelPanel();
    initKeyTestColumn();
    initSelectionColumn();
    initTravelPage();
    initAdvancedPage();
    initCalibrationPage();
    initMenu();

    m_stackedWidget = new QStackedWidget;
    // The order of these three calls sets the page indexes, which have to match the button ids
    // given in initMenu: switchSubPage passes the clicked id straight to setCurrentIndex.
    m_stackedWidget->addWidget(m_travelPage);
    m_stackedWidget->addWidget(m_advancedPage);
    m_stackedWidget->addWidget(m_calibrationPage);

    auto *layout = new QVBoxLayout(this);
    layout->addSpacing(8);
    layout->addWidget(m_menuWgt);
    layout->addWidget(m_stackedWidget);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    // Comes last because it writes to widgets of all the panels built above and, while the
    // sensitivity record is unread, also goes through the sliders and edits in
    // showSensitivityReadState.
    retranslateUi();
}

void PerformancePageWgt::initMenu()
{
    m_menuWgt = new QWidget;
    m_menuWgt->setObjectName(QStringLiteral("PerformancePageMenu"));
    m_menuGroup = new QButtonGroup(this);
    m_menuGroup->setExclusive(true);
    auto *layout = new QHBoxLayout(m_menuWgt);
    layout->addStretch();
    for (QToolButton **button : {&m_travelMenuBtn, &m_advancedMenuBtn, &m_calibrationMenuBtn}) {
        *button = new QToolButton;
        (*button)->setObjectName(QStringLiteral("PerformancePageMenuBtn"));
        (*button)->setCheckable(true);
        (*button)->setFixedHeight(36);
        // The group's size before the insertion serves as the id, so the buttons get 0, 1 and 2 in
        // the order of the loop. Reordering the list would make the buttons open other pages.
        m_menuGroup->addButton(*button, m_menuGroup->buttons().size());
        layout->addWidget(*button);
    }
    layout->addStretch();
    layout->setSpacing(8);
    layout->setContentsMargins(8, 8, 8, 8);
    // setChecked does not emit idClicked, so switchSubPage does not run for the page shown first;
    // the stack starts at index 0 by itself.
    m_travelMenuBtn->setChecked(true);
}

// Positions are step numbers, not micrometres: the arrow keys move one step and a click on the
// groove moves ten. What travel a position stands for depends on the reported precision, see
// travelUm.
QSlider *PerformancePageWgt::newTravelSlider(const QSize &size, int maximum, int value)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setFixedSize(size);
    slider->setRange(1, maximum);
    slider->setValue(value);
    slider->setSingleStep(1);
    slider->setPageStep(10);
    // Needed for groove clicks: eventFilter turns them into a sliderReleased, the signal on which
    // a change is applied.
    slider->installEventFilter(this);
    return slider;
}

// 40 px hold a travel in the page's own font; a wider font that stands in
// for it gets the room its longest travel text, three decimals, needs.
int PerformancePageWgt::travelEditWidth(const QLineEdit *edit)
{
    // If the text needs 35 px, 35 + 12 = 47 wins over the usual 40; at 28 px or less the edit
    // stays at 40.
    return std::max(kTravelEditWidth, edit->fontMetrics().horizontalAdvance(QStringLiteral("0.000")) + 12);
}

// Hands the new slider and edit back through the reference parameters. Position and text are given
// separately and nothing here ties them together; that is left to the connections.
QHBoxLayout *PerformancePageWgt::travelRow(QSlider *&slider, QLineEdit *&edit, const QSize &sliderSize,
                                           int initialIndex, const QString &initialText)
{
    edit = new QLineEdit;
    edit->setFixedWidth(travelEditWidth(edit));
    // These are only the outer limits for typing. On submit the slider's own range holds the value
    // within the steps the keyboard reported.
    auto *validator = new CustomDoubleValidator(0.001, 4.0, getTouchDisDecimals(), edit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    edit->setValidator(validator);
    edit->setText(initialText);
    // Kept so that applyPrecision can change the number of decimals when the step changes.
    m_travelValidators.append(validator);
    auto *mm = new QLabel(QStringLiteral("mm"));
    mm->setFixedWidth(std::max(kUnitWidth, mm->fontMetrics().horizontalAdvance(mm->text()) + 4));
    // A wider edit or unit takes its room from the slider: the row keeps its width.
    const int wider = edit->minimumWidth() - kTravelEditWidth + mm->minimumWidth() - kUnitWidth;
    // With an edit of 47 px and a unit of 30 px, wider is 7 and a slider asked for at 200 px
    // becomes 193. The maximum of 80 is a starting value; applyPrecision sets the reported step
    // count.
    slider = newTravelSlider(QSize(sliderSize.width() - wider, sliderSize.height()), 80, initialIndex);

    auto *row = new QHBoxLayout;
    row->addWidget(slider);
    row->addSpacing(10);
    row->addWidget(edit);
    row->addWidget(mm);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

void PerformancePageWgt::initConnect()
{
    connect(m_menuGroup, &QButtonGroup::idClicked, this, &PerformancePageWgt::switchSubPage);
    connect(m_worker, &KeyboardAction::sigKB2PrecisionData, this, &PerformancePageWgt::applyPrecision);
    connect(m_worker, &KeyboardAction::sigKB2Sensitivity, this, &PerformancePageWgt::applySensitivity);
    // The end of a read-out, whatever it could read.
    connect(m_worker, &KeyboardAction::sigKB2InitDevice, this, &PerformancePageWgt::showSensitivityReadState);
    connect(m_profiles, &ProfileManager::sigUIProfileSensitivity, this,
            &PerformancePageWgt::applyProfileSensitivity);

    // valueChanged fires for each step of a drag and also when code moves the slider, so it only
    // rewrites the text. Sending waits for sliderReleased, which gives one change per drag and
    // none when a record is merely shown.
    connect(m_globalSlider, &QSlider::valueChanged, this, [this](int index) {
        qCDebug(lcPages) << "global travel position" << index;
        showTravel(m_globalEdit, index);
    });
    connect(m_globalSlider, &QSlider::sliderReleased, this, &PerformancePageWgt::applyGlobalTouch);
    connect(m_globalEdit, &QLineEdit::returnPressed, this,
            [this] { submitTravelEdit(m_globalSlider, m_globalEdit); });

    connectTravelPage();
    connectAdvancedPage();
    connectKeyDepth();
}

// --- Travel model ---------------------------------------------------------------------

int PerformancePageWgt::stepUm() const { return mmToUm(m_touchPrecision); }

int PerformancePageWgt::minUm() const { return mmToUm(m_minTouchDis); }

int PerformancePageWgt::maxUm() const { return mmToUm(getMaxTouchDis()); }

// travelUm and travelIndexOf translate between position and travel in both directions, so they
// have to be given the same minimum, maximum and step.
int PerformancePageWgt::travelUm(int index) const { return travelAtIndex(index, minUm(), maxUm(), stepUm()); }

int PerformancePageWgt::travelIndexOf(int um) const { return travelIndex(um, minUm(), maxUm(), stepUm()); }

// Unlike a travel, a dead zone starts at 0: position 0 is no dead zone, and with a 10 um step
// position 25 is 250 um.
int PerformancePageWgt::deadZoneUm(int index) const { return std::min(kDeadZoneMaxUm, index * stepUm()); }

// Rounds down to a whole step: 255 um with a 10 um step gives 25, which reads back as 250. A step
// of 0 gives position 0 instead of a division by zero.
int PerformancePageWgt::deadZoneIndexOf(int um) const { return stepUm() > 0 ? um / stepUm() : 0; }

// Text that is not a number, such as the "--" of an unread record, counts as 0.
int PerformancePageWgt::typedUm(const QLineEdit *edit) { return mmToUm(edit->text().toDouble()); }

void PerformancePageWgt::showTravel(QLineEdit *edit, int index)
{
    edit->setText(touchDisText(umToMm(travelUm(index))));
}

// --- Precision report, sensitivity record, profile -------------------------------------

void PerformancePageWgt::applyPrecision(double stepMm, ushort minUm, ushort maxUm)
{
    const int step = mmToUm(stepMm);
    // A refused report leaves the page as it was: the ranges, decimals and texts below change only
    // together with the accepted step.
    if (!applyTouchDisPrecision(step, minUm, maxUm)) {
        qCWarning(lcPages) << "precision report ignored: step" << stepMm << "mm, travel" << minUm << ".."
                           << maxUm << "um";
        return;
    }
    const int count = getTouchDisStepCount();
    qCDebug(lcPages) << "行程：" << maxUm << "精度：" << stepMm << count;
    m_touchPrecision = umToMm(step);
    m_minTouchDis = umToMm(minUm);
    m_pressProgressBar->setMaxTravel(maxUm);

    for (CustomDoubleValidator *validator : std::as_const(m_travelValidators))
        validator->setDecimals(getTouchDisDecimals());
    m_deadZoneValidator->setDecimals(getTouchDisDecimals());

    for (QSlider *slider : {m_globalSlider, m_singleSlider, m_pressSlider, m_releaseSlider})
        slider->setRange(1, count);
    // The position of 300 um depends on the new minimum and step, so it is worked out only after
    // both are stored above.
    const int quickIndex = travelIndexOf(kQuickTouchDefaultUm);
    m_pressSlider->setValue(quickIndex);
    m_releaseSlider->setValue(quickIndex);

    // The dead zones keep the values their edits show, on the new steps.
    for (const DeadZone &zone : {pressDeadZone(), releaseDeadZone()}) {
        // Read before setRange, which may clamp the slider and so move it. An edit showing 0.2 mm
        // gives 200 um; on a 5 um step the range becomes 0 to 200 and the position 40, which is
        // 0.2 mm again.
        const int shown = typedUm(zone.edit);
        zone.slider->setRange(0, kDeadZoneMaxUm / step);
        zone.slider->setValue(deadZoneIndexOf(shown));
        zone.edit->setText(touchDisText(umToMm(deadZoneUm(zone.slider->value()))));
    }

    // Written out here because a slider whose position did not change emits no valueChanged,
    // though the same position may now stand for another travel.
    showTravel(m_globalEdit, m_globalSlider->value());
    showTravel(m_singleEdit, m_singleSlider->value());
    showTravel(m_pressEdit, m_pressSlider->value());
    showTravel(m_releaseEdit, m_releaseSlider->value());
    qCDebug(lcPages) << "单键行程显示：" << m_singleEdit->text();
}

// Shows a sensitivity record and copies the result into the profile. It serves the worker's
// notification as well as the answer to a change made on this page, through
// showKeyboardSensitivity.
void PerformancePageWgt::applySensitivity(const QVariant &record)
{
    // Checked first because value() on another type would return a default record, and its figures
    // would be shown as if the keyboard had sent them.
    if (record.userType() == qMetaTypeId<STU_BoardFromDB>()) {
        const auto db = record.value<STU_BoardFromDB>();
        qCDebug(lcPages) << "全局触发行程：" << db.gdBi << "死区优化按下行程：" << db.dt_dB
                         << "死区优化抬起行程：" << db.dt_RdB;
        m_globalSlider->setValue(travelIndexOf(db.gdBi));
        m_pressDeadZoneSlider->setValue(deadZoneIndexOf(db.dt_dB));
        m_releaseDeadZoneSlider->setValue(deadZoneIndexOf(db.dt_RdB));
        setGlobalTouchDis(umToMm(db.gdBi));
        // Also replaces a "--" in the global edit: if the slider already stood at the record's
        // position, setValue emitted nothing and the text would remain.
        if (m_device->isRecordRead(KB2ReqSensitivity))
            showSensitivityReadState();
    } else {
        qCWarning(lcPages) << "sensitivity notification without a sensitivity record:" << record.typeName();
    }
    QVariantHash section;
    // The travel comes from the stored global value, not from the slider, and so keeps the
    // record's figure. The dead zones are read back from their sliders and are stored in whole
    // steps: 255 um on a 10 um step goes into the profile as 250.
    section.insert(QStringLiteral("global-key-touch"), mmToUm(getGlobalTouchDis()));
    section.insert(QStringLiteral("deadSpacePress"), deadZoneUm(m_pressDeadZoneSlider->value()));
    section.insert(QStringLiteral("deadSpaceRelease"), deadZoneUm(m_releaseDeadZoneSlider->value()));
    section.insert(QStringLiteral("super-light-speed"), m_superSwitch->isToggled());
    m_profiles->UpdateKeyPerformance(section);
}

// The profile's own values go out; what it lacks stays as the page has it,
// so the keyboard's answer, which rewrites the section, gives back what the
// profile held.
void PerformancePageWgt::applyProfileSensitivity(const QVariantHash &section)
{
    const int travel =
        ProfileNumber::micrometres(section, QStringLiteral("global-key-touch"), mmToUm(getGlobalTouchDis()),
                                   mmToUm(getMinTouchDis()), mmToUm(getMaxTouchDis()));
    const int press =
        ProfileNumber::micrometres(section, QStringLiteral("deadSpacePress"),
                                   deadZoneUm(m_pressDeadZoneSlider->value()), 0, kDeadZoneMaxUm);
    const int release =
        ProfileNumber::micrometres(section, QStringLiteral("deadSpaceRelease"),
                                   deadZoneUm(m_releaseDeadZoneSlider->value()), 0, kDeadZoneMaxUm);
    // isValid tells a missing entry from a stored false, which toBool alone would treat alike; a
    // missing one keeps the switch as it is.
    const QVariant superValue = section.value(QStringLiteral("super-light-speed"));
    const bool superResponse = superValue.isValid() ? superValue.toBool() : m_superSwitch->isToggled();
    qCDebug(lcPages) << "profile performance: travel" << travel << "dead zones" << press << release
                    << "super response" << superResponse;
    sendSensitivity([=] {
        m_device->setBoardSensitivity(quint16(travel), quint16(press), quint16(release), superResponse);
    });
    // The mode is a bit of the lighting record, which the call above does not
    // send: send it when it changes, and show it, so that the sensitivity
    // answer stores the profile's mode and not the switch's old one.
    if (superResponse != m_superSwitch->isToggled()) {
        m_superSwitch->setToggle(superResponse);
        SoftwareConfig::instance()->setSuperLightSpeed(superResponse);
        m_device->setSuperVelocity(superResponse);
    }
}

// Reached by releasing the slider and, through submitTravelEdit, by Return in the edit. The
// profile and the global value take the new travel before the keyboard answers; the answer then
// shows the keyboard's record over them.
void PerformancePageWgt::applyGlobalTouch()
{
    stopKeyTest();
    // While the precision is unknown nothing is stored or sent here. Once it has been read,
    // precisionKnown submits the edit again and this method runs a second time.
    if (!precisionKnown(m_globalEdit))
        return;
    const int travel = travelUm(m_globalSlider->value());
    m_profiles->UpdateKeyPerformanceValue(QStringLiteral("global-key-touch"), travel);
    setGlobalTouchDis(umToMm(travel));
    setFocus();
    emit m_hub->sigUpdateOherKeyTouch();
    // Said once the keyboard took it.
    sendSensitivity([this, travel] { m_device->setGlobalKeyTouch(quint16(travel)); },
                    [this, travel] {
                        emit m_hub->sigShowToastTip(ToastType::Success, ToastPosition::Center,
                                                    tr("全局行程已设置为%1mm").arg(touchDisText(umToMm(travel))),
                                                    kToastMs);
                    });
}

// Common way out for sensitivity changes: edits makes the calls on the device, and the result
// decides what the page shows next. acknowledged is optional; applyProfileSensitivity does without
// it.
void PerformancePageWgt::sendSensitivity(const std::function<void()> &edits, std::function<void()> acknowledged)
{
    ChangeFeedback::run(
        *m_device, this, m_hub, edits,
        [this](const KB2ChangeResult &result) {
            // After silence the link reads the record again; till then the
            // last one read is shown.
            if (result.outcome != KB2ChangeResult::Unread)
                showKeyboardSensitivity();
            else
                showSensitivityReadState();
        },
        std::move(acknowledged));
}

// Puts the device's record back on the page, replacing what was shown ahead of the answer, and
// lets the hub's listeners know that the travel may have changed.
void PerformancePageWgt::showKeyboardSensitivity()
{
    applySensitivity(m_device->boardRecord(KB2ReqSensitivity));
    emit m_hub->sigUpdateOherKeyTouch();
}

// Locks the global travel and dead-zone controls until the record has been read, so that a default
// position cannot be taken for the keyboard's setting or sent as one.
void PerformancePageWgt::showSensitivityReadState()
{
    const bool read = m_device->isRecordRead(KB2ReqSensitivity);
    const QString unknown = read ? QString() : tr("未能从键盘读取，暂不可修改");
    for (QWidget *control : {static_cast<QWidget *>(m_globalSlider), static_cast<QWidget *>(m_globalEdit),
                             static_cast<QWidget *>(m_pressDeadZoneSlider),
                             static_cast<QWidget *>(m_pressDeadZoneEdit),
                             static_cast<QWidget *>(m_releaseDeadZoneSlider),
                             static_cast<QWidget *>(m_releaseDeadZoneEdit)}) {
        control->setEnabled(read);
        control->setToolTip(unknown);
    }
    if (read)
        showTravel(m_globalEdit, m_globalSlider->value());
    else
        m_globalEdit->setText(QStringLiteral("--"));
}

void PerformancePageWgt::submitTravelEdit(QSlider *slider, QLineEdit *edit)
{
    const QString text = edit->text();
    // An entry such as "." or "1." counts as unfinished: the edit returns to the slider's travel
    // and nothing is sent.
    if (text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.'))) {
        showTravel(edit, slider->value());
        return;
    }
    // The distances go out together.
    const bool press = slider == m_pressSlider;
    const bool release = slider == m_releaseSlider;
    // Press and release each pass the other's row along, so that a value typed there also survives
    // the wait for the precision. The other rows pass null.
    if (!precisionKnown(edit, press ? m_releaseSlider : release ? m_pressSlider : nullptr,
                        press ? m_releaseEdit : release ? m_pressEdit : nullptr))
        return;
    // The slider has to move first, because the release handler takes the travel from its
    // position, as applyGlobalTouch does. This also brings the typed value onto a step.
    slider->setValue(travelIndexOf(typedUm(edit)));
    emit slider->sliderReleased();
}

// Returns true if the step is known and the caller may go on. Otherwise it asks for the precision
// and returns false, and the caller has to stop without changing anything; the entry is submitted
// again when the answer arrives.
bool PerformancePageWgt::precisionKnown(QLineEdit *edit, QSlider *otherSlider, QLineEdit *otherEdit)
{
    if (m_device->isRecordRead(KB2ReqQueryPrecision))
        return true;
    // Rounding to a step the keyboard did not report would send a travel
    // nobody chose.
    const QString asked = edit->text();
    // Both texts are copied now because applyPrecision rewrites the travel edits from their
    // sliders, and what the user typed would be gone by the time of the replay.
    const QString otherAsked = otherEdit ? otherEdit->text() : QString();
    m_device->readFirst(KB2ReqQueryPrecision, this,
                        [this, edit, asked, otherSlider, otherEdit, otherAsked](KB2ChangeResult result) {
                            if (!result.ok()) {
                                // The sensitivity record does not cover each edit that can ask,
                                // for instance the press and release ones, so showPosition resets
                                // the asking edit as well.
                                showKeyboardSensitivity();
                                showPosition(edit);
                                ChangeFeedback::toastFailure(m_hub, result);
                                return;
                            }
                            if (otherEdit) {
                                // The other row is restored first, as the returnPressed below
                                // sends both distances together and would otherwise pick up the
                                // position from before the read.
                                otherEdit->setText(otherAsked);
                                otherSlider->setValue(travelIndexOf(typedUm(otherEdit)));
                            }
                            edit->setText(asked);
                            // Enters submitTravelEdit again for the global edit. The record has
                            // been read by now, so precisionKnown returns true and the change goes
                            // out.
                            emit edit->returnPressed();
                        });
    return false;
}

// Drops what was typed in favour of the slider's position. The rows are searched in two groups
// because the same position means different values: deadZoneUm counts from 0, travelUm from the
// keyboard's minimum.
void PerformancePageWgt::showPosition(QLineEdit *edit)
{
    for (const DeadZone &zone : {pressDeadZone(), releaseDeadZone()}) {
        if (zone.edit == edit)
            edit->setText(touchDisText(umToMm(deadZoneUm(zone.slider->value()))));
    }
    const QList<QPair<QSlider *, QLineEdit *>> rows{{m_globalSlider, m_globalEdit},
                                                    {m_singleSlider, m_singleEdit},
                                                    {m_pressSlider, m_pressEdit},
                                                    {m_releaseSlider, m_releaseEdit}};
    for (const auto &row : rows) {
        if (row.second == edit)
            showTravel(edit, row.first->value());
    }
}

// --- Sub-pages --------------------------------------------------------------------------

void PerformancePageWgt::switchSubPage(int page)
{
    m_stackedWidget->setCurrentIndex(page);
    setPerformancePage(page);
    // Keys can be checked on the keyboard only on the travel sub-page; the
    // rapid-trigger tint shows on the travel and advanced sub-pages.
    const bool selectable = page == TravelSubPageId;
    SoftwareConfig::instance()->setKeyOptional(selectable);
    emit m_hub->sigKeyOptional(selectable);
    emit m_hub->sigShowQuickTouchKeyBorder(page != CalibrationSubPageId);
    // stopKeyTest and endCalibration return at once when nothing is running, so they can be called
    // on each switch. Going to the advanced sub-page calls both.
    if (page != TravelSubPageId)
        stopKeyTest();
    if (page != CalibrationSubPageId)
        endCalibration();
}

// --- Events -----------------------------------------------------------------------------

bool PerformancePageWgt::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_globalSlider && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        emit m_hub->sigShowQuickTouchKeyBorder(true);

    auto *slider = qobject_cast<QSlider *>(watched);
    if (slider && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Down and up at once: the slider reports a release, so a click on
        // the groove applies its page step like a drag of the handle. The
        // slider's own release handling then finds it up and reports none.
        slider->setSliderDown(true);
        slider->setSliderDown(false);
    }
    // The event still has to reach the slider, which needs the mouse release to finish its own
    // handling; the filter only adds a signal and does not consume anything.
    return QWidget::eventFilter(watched, event);
}

void PerformancePageWgt::hideEvent(QHideEvent *event)
{
    // Leaving the page or closing the window; a minimised window is no
    // leaving.
    if (!event->spontaneous()) {
        // Without these calls the worker would stay in its test or calibration mode after the page
        // is gone from view.
        stopKeyTest();
        endCalibration();
    }
    QWidget::hideEvent(event);
}

void PerformancePageWgt::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// Sets the texts both at the end of initUI and on a language change, so it has to respect the
// current state: the live buttons' texts depend on whether a test or calibration is running.
void PerformancePageWgt::retranslateUi()
{
    m_travelMenuBtn->setText(tr("行程设置"));
    m_advancedMenuBtn->setText(tr("高级设置"));
    m_calibrationMenuBtn->setText(tr("键盘校准"));
    m_globalTitle->setText(tr("设置全局触发行程"));
    m_singleTitle->setText(tr("设置单键触发行程"));
    m_quickTouchTitle->setText(tr("快速触发(选中键位生效)"));
    m_pressTitle->setText(tr("重置触发值"));
    m_releaseTitle->setText(tr("按键抬起值"));
    m_selectAllBtn->setText(tr("全选"));
    m_cancelAllBtn->setText(tr("取消全选"));
    m_resetBtn->setText(tr("重置"));
    retranslateAdvancedPage();
    retranslateKeyDepth();
    // The unread controls' tool tip, in the new language.
    if (!m_device->isRecordRead(KB2ReqSensitivity))
        showSensitivityReadState();
}
