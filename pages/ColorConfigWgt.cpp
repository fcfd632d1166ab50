/*
 * Builds the lighting page and keeps its controls, the keyboard and the profile in step. A user
 * change goes out through sendLighting; the record that comes back passes through
 * onDeviceLighting, which fills the controls and writes the values to the profile. A profile
 * switch takes the other way: onProfileLighting fills the controls and sends the whole set. Until
 * the lighting record has been read, the controls are disabled. m_brightness, m_speed, m_direction
 * and m_sleepIndex hold the last accepted values, to which a control returns when the user
 * declines a change.
 */
#include "ColorConfigWgt.h"
#include "ChangeFeedback.h"
#include "KB2Request.h"

#include "ColorChooseWgt.h"
#include "GlobalState.h"
#include "KB2Records.h"
#include "KeyConfigPages.h"
#include "KeyboardAction.h"
#include "LanguageManager.h"
#include "LightingModes.h"
#include "PagesLog.h"
#include "ProfileManager.h"
#include "SignalObject.h"
#include "SoftwareConfig.h"
#include "StaticColorBtn.h"
#include "SwitchControl.h"
#include "TextFit.h"
#include "TipWgt.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The numbers serve as button ids in the mode column and as page indexes in m_stack, so buttons
// and pages have to be added in this order.
enum ModeId {
    ModeOff = 0,
    ModeStatic = 1,
    ModeEffect = 2,
    ModeCustom = 3
};

// The static colours that can be edited. There is one button more, at index 7, so loops over
// colours and loops over buttons have different ends.
constexpr int kStaticColorCount = 7;
// Effect buttons: an icon over the name in Chinese; the English names are
// longer, so they stand alone on wider buttons, on two lines if need be.
constexpr QSize kEffectButtonChinese(60, 50);
constexpr QSize kEffectButtonEnglish(90, 44);
constexpr int kStaticButtonCount = 8;
using LightingModes::kEffectCount;
using LightingModes::kFirstEffectByte;
using LightingModes::kNoPerKeyShown;
using LightingModes::kPerKeyByte;
using LightingModes::kPerKeyShown;
using LightingModes::kProfileFirstEffect;
using LightingModes::kProfilePerKey;
// Brightness and speed as the keyboard takes them; sleep minutes are a byte.
constexpr int kLevelMax = 4;
constexpr int kSleepMax = 255;
// Has to equal the largest minutes in kSleepEntries, as sleepIndexFor turns away what lies above
// it.
constexpr int kLongestSleep = 120;

// One row of the sleep box. The position in the table is the row in the box, and minutes is what
// the keyboard and the profile get.
struct SleepEntry {
    const char *text;
    int minutes;
};
// Fixed texts; only "从不" has an English one.
constexpr SleepEntry kSleepEntries[] = {{"1 min", 1},
                                        {"2 min", 2},
                                        {"3 min", 3},
                                        {"5 min", 5},
                                        {"10 min", 10},
                                        {"15 min", 15},
                                        {"20 min", 20},
                                        {"25min", 25},
                                        {"30 min", 30},
                                        {"45 min", 45},
                                        {"60 min", 60},
                                        {"120 min", 120},
                                        {QT_TRANSLATE_NOOP("ColorConfigWgt", "从不"), 0}};
constexpr int kSleepEntryCount = int(std::size(kSleepEntries));
// The entry for 0 has to stay last, because the searches stop before it. The entries ahead of it
// must ascend, or the first match would not be the shortest.
constexpr int kNeverIndex = kSleepEntryCount - 1;

// The entry that stands for `minutes`: the shortest one not below it, "从不"
// for 0; -1 for a negative value or one above the longest entry.
int sleepIndexFor(int minutes)
{
    // Tested first: 0 is also below the 1 of the first entry and would be shown as "1 min".
    if (minutes == 0)
        return kNeverIndex;
    if (minutes < 0 || minutes > kLongestSleep)
        return -1;
    // For 12 the loop passes 1, 2, 3, 5 and 10 and stops at 15, index 5.
    for (int i = 0; i < kNeverIndex; ++i) {
        if (minutes <= kSleepEntries[i].minutes)
            return i;
    }
    return -1;
}

// Turns a row back into minutes: 5 gives 15. The last row gives 0, and so does an index outside
// the table, such as the -1 of a box with nothing selected.
int sleepMinutesAt(int index)
{
    return (index >= 0 && index < kNeverIndex) ? kSleepEntries[index].minutes : 0;
}

// The position is the button id, from which onEffectClicked makes the effect's number, so a name
// moved in the table would label another effect. The macro only marks the text; retranslateUi
// looks it up with tr, which needs the context to stay this class's name.
const char *const kEffectNames[kEffectCount] = {
    QT_TRANSLATE_NOOP("ColorConfigWgt", "随波逐流"), QT_TRANSLATE_NOOP("ColorConfigWgt", "逐影随波"),
    QT_TRANSLATE_NOOP("ColorConfigWgt", "川流不息"), QT_TRANSLATE_NOOP("ColorConfigWgt", "旋转风暴"),
    QT_TRANSLATE_NOOP("ColorConfigWgt", "幸运彩虹"), QT_TRANSLATE_NOOP("ColorConfigWgt", "闪耀彩虹"),
    QT_TRANSLATE_NOOP("ColorConfigWgt", "熠熠生辉"), QT_TRANSLATE_NOOP("ColorConfigWgt", "移动窗格"),
    QT_TRANSLATE_NOOP("ColorConfigWgt", "虹之呼吸"), QT_TRANSLATE_NOOP("ColorConfigWgt", "波形变换"),
    QT_TRANSLATE_NOOP("ColorConfigWgt", "魔力橡皮"), QT_TRANSLATE_NOOP("ColorConfigWgt", "行云流水"),
    QT_TRANSLATE_NOOP("ColorConfigWgt", "正弦波形"), QT_TRANSLATE_NOOP("ColorConfigWgt", "百花争艳"),
    QT_TRANSLATE_NOOP("ColorConfigWgt", "交错缤纷"), QT_TRANSLATE_NOOP("ColorConfigWgt", "活力气泡"),
    QT_TRANSLATE_NOOP("ColorConfigWgt", "细雨纷飞"), QT_TRANSLATE_NOOP("ColorConfigWgt", "满天繁星"),
    QT_TRANSLATE_NOOP("ColorConfigWgt", "踏雪无痕"), QT_TRANSLATE_NOOP("ColorConfigWgt", "活力弹球")};

// The position is the colour index that onStaticColorClicked sends; the first seven run parallel
// to m_staticColors.
const char *const kStaticNames[kStaticButtonCount] = {
    QT_TRANSLATE_NOOP("ColorConfigWgt", "颜色1"), QT_TRANSLATE_NOOP("ColorConfigWgt", "颜色2"),
    QT_TRANSLATE_NOOP("ColorConfigWgt", "颜色3"), QT_TRANSLATE_NOOP("ColorConfigWgt", "颜色4"),
    QT_TRANSLATE_NOOP("ColorConfigWgt", "颜色5"), QT_TRANSLATE_NOOP("ColorConfigWgt", "颜色6"),
    QT_TRANSLATE_NOOP("ColorConfigWgt", "颜色7"), QT_TRANSLATE_NOOP("ColorConfigWgt", "彩色")};

bool isChinese() { return LanguageManager::instance()->currentLanguage() == QLatin1String("Chinese"); }

// A missing key, or a value that is no number, reads as 0. With a maximum of 4, a 9 becomes 4 and
// a -1 becomes 0, both with a warning. The section itself stays as it is.
int clampedProfileValue(const QVariantHash &section, const char *key, int maximum)
{
    const int value = section.value(QLatin1String(key)).toInt();
    const int clamped = std::clamp(value, 0, maximum);
    if (clamped != value)
        qCWarning(lcPages) << "Profile value" << key << value << "clamped to" << clamped;
    return clamped;
}

// exec returns only after the answer, but events are still handled meanwhile. Return picks Yes;
// Escape or closing the box counts as No.
QMessageBox::StandardButton askWithMessageBox(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    return QMessageBox::StandardButton(box.exec());
}

// The first text is taken from the slider directly, since valueChanged comes only with a change.
// The label is the connection's context, so the connection ends with it.
QLabel *valueLabel(QSlider *slider)
{
    auto *label = new QLabel(QString::number(slider->value()));
    QObject::connect(slider, &QSlider::valueChanged, label,
                     [label](int value) { label->setText(QStringLiteral("%1").arg(value)); });
    return label;
}

// Stands at 4 until a record or a profile sets it. The page step of 1 matters for clicks on the
// groove: with Qt's default of 10, one click would jump to the end of the range.
QSlider *levelSlider(const QString &name)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name);
    slider->setFixedWidth(200);
    slider->setRange(0, kLevelMax);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setValue(kLevelMax);
    return slider;
}

QHBoxLayout *rowLayout(TipWgt *row)
{
    auto *layout = new QHBoxLayout(row->contentWgt);
    layout->setSpacing(15);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

ColorConfigWgt::ColorConfigWgt(QWidget *parent, KeyboardAction *worker, ProfileManager *profiles,
                               SignalObject *hub, KB2ActionData *device)
    : QWidget(parent)
    , m_profiles(profiles ? profiles : ProfileManager::instance())
    , m_hub(hub ? hub : SignalObject::instance())
    , m_question(askWithMessageBox)
{
    // Resolved even when a device is passed in, as the chooser and the connections need the worker
    // itself.
    if (!worker)
        worker = KeyboardAction::instance();
    m_device = device ? device : worker->model();
    // Seven entries have to exist from the start: the list is later changed by index and never
    // grown.
    for (int i = 0; i < kStaticColorCount; ++i)
        m_staticColors.append({0, 0, 0});
    // The order matters: initConnect and showLightingReadState use the pointers that initUI sets.
    initUI(worker);
    initConnect(worker);
    showLightingReadState();
}

// Replaces the message box that mayChangeLighting shows. Any answer but Yes is taken as a refusal.
void ColorConfigWgt::setQuestion(Question question) { m_question = std::move(question); }

// --- Building ----------------------------------------------------------------------------------

void ColorConfigWgt::initUI(KeyboardAction *worker)
{
    // The chooser first: it reads the presets file.
    m_colorChooser = new ColorChooseWgt(nullptr, worker, m_hub, m_device);
    // Page numbers follow ModeId: an empty page for off, then the static colours, the effects and
    // the chooser.
    m_stack = new QStackedWidget;
    m_stack->addWidget(new QWidget);
    m_stack->addWidget(createStaticPage());
    m_stack->addWidget(createEffectPage());
    m_stack->addWidget(m_colorChooser);
    // Comes before createEffectFrame, which puts m_stack and m_rightPanel into its layout.
    createRightPanel();
    createEffectFrame();

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(createModeColumn());
    layout->addWidget(m_effectBackWgt);
    // Stays last, as it writes to the buttons, rows and title created above.
    retranslateUi();
}

QWidget *ColorConfigWgt::createStaticPage()
{
    // The call also sets m_staticPage and m_staticGroup, which it takes by reference.
    QGridLayout *grid = buttonGrid(m_staticPage, m_staticGroup, 20);
    for (int i = 0; i < kStaticButtonCount; ++i) {
        auto *button = new StaticColorBtn;
        button->setObjectName(QStringLiteral("RGBSetBtn2"));
        button->setFixedSize(100, 40);
        button->setCheckable(true);
        button->setIndex(i);
        if (i == kStaticColorCount)
            button->setEditHidden(true); // "彩色" has no colour of its own
        m_staticGroup->addButton(button, i);
        m_staticButtons.append(button);
        // Three to a row: the last button, i = 7, lands in row 2, column 1.
        grid->addWidget(button, i / 3, i % 3);
    }
    return m_staticPage;
}

QWidget *ColorConfigWgt::createEffectPage()
{
    QGridLayout *grid = buttonGrid(m_effectPage, m_effectGroup, 15);
    const QIcon icon(QStringLiteral(":/Resource/Icon/RGB2.png"));
    for (int id = 0; id < kEffectCount; ++id) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("RGBSetBtn2"));
        button->setFixedSize(kEffectButtonChinese);
        button->setCheckable(true);
        button->setIcon(icon);
        button->setIconSize(QSize(20, 20));
        m_effectGroup->addButton(button, id);
        m_effectButtons.append(button);
        // Four to a row: id 6 lands in row 1, column 2.
        grid->addWidget(button, id / 4, id % 4);
    }
    // A starting choice until a record or a profile names the effect. Nothing is sent, as the
    // connections are made later.
    m_effectButtons.first()->setChecked(true);
    setLightingMode(kNoPerKeyShown);
    return m_effectPage;
}

// Creates a page and an exclusive group and hands both back through the references. The group
// belongs to this widget; the page gets its parent when m_stack takes it in.
QGridLayout *ColorConfigWgt::buttonGrid(QWidget *&page, QButtonGroup *&group, int spacing)
{
    page = new QWidget;
    page->setFixedWidth(430);
    page->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto *grid = new QGridLayout(page);
    grid->setAlignment(Qt::AlignCenter);
    grid->setSpacing(spacing);
    group = new QButtonGroup(this);
    group->setExclusive(true);
    return grid;
}

QWidget *ColorConfigWgt::createRightPanel()
{
    m_rightPanel = new QWidget;
    m_rightPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(m_rightPanel);
    layout->setSpacing(20);
    layout->setContentsMargins(0, 0, 0, 0);

    m_brightnessRow = new TipWgt;
    m_brightnessSlider = levelSlider(QStringLiteral("brightnessSlider"));
    QHBoxLayout *brightness = rowLayout(m_brightnessRow);
    brightness->addWidget(m_brightnessSlider);
    brightness->addWidget(valueLabel(m_brightnessSlider));

    m_speedRow = new TipWgt;
    m_speedSlider = levelSlider(QStringLiteral("speedSlider"));
    m_speedLabel = valueLabel(m_speedSlider);
    QHBoxLayout *speed = rowLayout(m_speedRow);
    speed->addWidget(m_speedSlider);
    speed->addWidget(m_speedLabel);

    m_sleepRow = new TipWgt;
    m_sleepBox = new QComboBox;
    m_sleepBox->setObjectName(QStringLiteral("sleepBox"));
    m_sleepBox->setView(new QListView);
    m_sleepBox->setFixedWidth(150);
    m_sleepBox->setMaximumWidth(150);
    for (const SleepEntry &entry : kSleepEntries)
        m_sleepBox->addItem(QString::fromUtf8(entry.text));
    m_sleepBox->setItemText(kNeverIndex, tr(kSleepEntries[kNeverIndex].text));
    QHBoxLayout *sleep = rowLayout(m_sleepRow);
    sleep->addWidget(m_sleepBox);
    sleep->addStretch();

    m_directionRow = new TipWgt;
    m_directionSwitch = new SwitchControl;
    m_directionSwitch->setObjectName(QStringLiteral("directionSwitch"));
    m_directionSwitch->setFixedWidth(50);
    QHBoxLayout *direction = rowLayout(m_directionRow);
    direction->addWidget(m_directionSwitch);
    direction->addStretch();

    for (TipWgt *row : {m_brightnessRow, m_speedRow, m_sleepRow, m_directionRow})
        layout->addWidget(row);
    layout->addStretch();
    return m_rightPanel;
}

QWidget *ColorConfigWgt::createEffectFrame()
{
    m_effectBackWgt = new QWidget;
    m_effectBackWgt->setObjectName(QStringLiteral("EffectBackWgt"));
    // The selector with the object name keeps the border to this one widget; a rule for plain
    // QWidget would reach its children as well. Name and selector have to change together.
    m_effectBackWgt->setStyleSheet(
        QStringLiteral("QWidget#EffectBackWgt{border-left:1px solid rgb(160, 170, 184);}"));
    auto *layout = new QVBoxLayout(m_effectBackWgt);
    layout->setContentsMargins(18, 18, 18, 18);
    m_titleLabel = new QLabel;
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    layout->addWidget(m_titleLabel);

    auto *line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("QFrame{border:1px solid rgb(160, 170, 184);}"));
    auto *body = new QHBoxLayout;
    body->setSpacing(10);
    body->setContentsMargins(10, 10, 10, 10);
    body->addWidget(m_stack);
    body->addWidget(line);
    body->addWidget(m_rightPanel);
    layout->addLayout(body);
    return m_effectBackWgt;
}

QLayout *ColorConfigWgt::createModeColumn()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(40, 30, 40, 30);
    m_modeGroup = new QButtonGroup(this);
    m_modeGroup->setExclusive(true);
    m_offBtn = new QToolButton;
    m_staticBtn = new QToolButton;
    m_effectBtn = new QToolButton;
    m_customBtn = new QToolButton;
    // The ids count up along the list below, so the list has to keep the order of ModeId: off 0,
    // static 1, effect 2, custom 3.
    int id = ModeOff;
    for (QToolButton *button : {m_offBtn, m_staticBtn, m_effectBtn, m_customBtn}) {
        button->setObjectName(QStringLiteral("RGBModeBtn"));
        button->setCheckable(true);
        button->setFixedSize(100, 45);
        m_modeGroup->addButton(button, id++);
        column->addWidget(button);
    }
    m_offBtn->setChecked(true);
    return column;
}

void ColorConfigWgt::initConnect(KeyboardAction *worker)
{
    // idClicked comes from a click and not from setChecked, so showing a record or a profile can
    // check buttons without sending anything back to the keyboard.
    connect(m_modeGroup, &QButtonGroup::idClicked, this, &ColorConfigWgt::onModeClicked);
    connect(m_staticGroup, &QButtonGroup::idClicked, this, &ColorConfigWgt::onStaticColorClicked);
    connect(m_effectGroup, &QButtonGroup::idClicked, this, &ColorConfigWgt::onEffectClicked);
    for (StaticColorBtn *button : qAsConst(m_staticButtons))
        connect(button, &StaticColorBtn::colorChanged, this, &ColorConfigWgt::onStaticColorEdited);
    // On release and not on valueChanged: a drag from 4 down to 1 sends one command instead of
    // three, and a setValue from a record sends none.
    connect(m_brightnessSlider, &QSlider::sliderReleased, this, &ColorConfigWgt::onBrightnessReleased);
    connect(m_speedSlider, &QSlider::sliderReleased, this, &ColorConfigWgt::onSpeedReleased);
    m_brightnessSlider->installEventFilter(this);
    m_speedSlider->installEventFilter(this);
    // Connected by text and looked up at run time, so updateSleepTime has to stay a slot with one
    // int. activated reports the user's choice only; setCurrentIndex does not emit it.
    connect(m_sleepBox, SIGNAL(activated(int)), this, SLOT(updateSleepTime(int)));
    connect(m_directionSwitch, &SwitchControl::toggled, this, &ColorConfigWgt::onDirectionToggled);

    connect(worker, &KeyboardAction::sigKB2ColorLights, this, &ColorConfigWgt::onDeviceLighting);
    // The end of a read-out, whatever it could read.
    connect(worker, &KeyboardAction::sigKB2InitDevice, this, &ColorConfigWgt::showLightingReadState);
    connect(m_profiles, &ProfileManager::sigUIProfileColorLights, this, &ColorConfigWgt::onProfileLighting);
}

// --- Language ------------------------------------------------------------------------------------

void ColorConfigWgt::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void ColorConfigWgt::retranslateUi()
{
    for (int i = 0; i < kStaticButtonCount; ++i)
        m_staticButtons.at(i)->setLabelText(tr(kStaticNames[i]));
    m_offBtn->setText(tr("关闭"));
    m_staticBtn->setText(tr("静态"));
    m_effectBtn->setText(tr("动态"));
    m_customBtn->setText(tr("自定义"));
    const bool chinese = isChinese();
    for (int id = 0; id < kEffectCount; ++id) {
        QToolButton *button = m_effectButtons.at(id);
        // Style and size are set first and the button is polished, which applies the style sheet's
        // font. Only then do the font and the room passed to inLines match what is drawn.
        button->setToolButtonStyle(chinese ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextOnly);
        button->setFixedSize(chinese ? kEffectButtonChinese : kEffectButtonEnglish);
        button->ensurePolished();
        button->setText(TextFit::inLines(button->font(), tr(kEffectNames[id]), TextFit::textRoom(button)));
    }
    m_sleepBox->setItemText(kNeverIndex, tr(kSleepEntries[kNeverIndex].text));
    m_brightnessRow->tipLabel->setText(tr("亮度"));
    m_speedRow->tipLabel->setText(tr("速度"));
    m_sleepRow->tipLabel->setText(tr("睡眠"));
    setDirectionShown(m_directionSwitch->isToggled());
    m_titleLabel->setText(tr("RGB灯光效果"));
    // Both sliders are given the same width, a little less in English.
    const int sliderWidth =
        LanguageManager::instance()->currentLanguage() == QLatin1String("English") ? 180 : 200;
    m_brightnessSlider->setFixedWidth(sliderWidth);
    m_speedSlider->setFixedWidth(sliderWidth);
    // The unread controls' tool tip, in the new language.
    if (!m_device->isRecordRead(KB2ReqLighting))
        showLightingReadState();
}

void ColorConfigWgt::setDirectionShown(bool on)
{
    m_directionRow->tipLabel->setText(on ? tr("正向") : tr("反向"));
}

// --- User changes --------------------------------------------------------------------------------

void ColorConfigWgt::onModeClicked(int id)
{
    // The page changes at once, before the keyboard answers. Static starts with colour 0 and
    // effects with the first one. The profile is not written here: onDeviceLighting does that from
    // the record that comes back.
    m_stack->setCurrentIndex(id);
    switch (id) {
    case ModeOff: sendLighting([this] { m_device->setRgbEnable(false); }); break;
    case ModeStatic: sendLighting([this] { m_device->setRgbColor(0); }); break;
    case ModeEffect: sendLighting([this] { m_device->setRgbMode(kFirstEffectByte); }); break;
    case ModeCustom: sendLighting([this] { m_device->setRgbMode(kPerKeyByte); }); break;
    default: return;
    }
    enterLightingMode(id == ModeCustom);
}

// Notes in the global state whether per-key colours are shown. The keyboard view is switched only
// while the lighting page is open, since a record or a result can also arrive when the user is on
// another page.
void ColorConfigWgt::enterLightingMode(bool perKey)
{
    setLightingMode(perKey ? kPerKeyShown : kNoPerKeyShown);
    if (getKeyConfigPage() != LightingPageId)
        return;
    setKRGBMode(perKey);
    emit m_hub->sigShowKRGBColor(perKey);
}

// Ids 0 to 6 are the editable colours, 7 is the last button. As with the modes, the profile
// follows from the record.
void ColorConfigWgt::onStaticColorClicked(int id)
{
    sendLighting([this, id] { m_device->setRgbColor(id); });
    enterLightingMode(false);
}

void ColorConfigWgt::onStaticColorEdited(int index, int red, int green, int blue)
{
    // Also turns away index 7, the button without a colour of its own.
    if (index < 0 || index >= kStaticColorCount)
        return;
    // The colours go out as a full list, so one edit sends all seven. The other six are those of
    // the last record, which is why onDeviceLighting has to keep this list up to date.
    m_staticColors[index] = {red, green, blue};
    sendLighting([this] { m_device->setRgbColors(m_staticColors); });
}

// An effect has two numbers, both counted from the button id: id 3 goes to the keyboard as
// kFirstEffectByte + 3 and into the profile as kProfileFirstEffect + 3.
void ColorConfigWgt::onEffectClicked(int id)
{
    qCDebug(lcPages) << "点击切换rgb灯效按钮" << id;
    sendLighting([this, id] { m_device->setRgbMode(id + kFirstEffectByte); });
    m_profiles->UpdateKeyboardRGBValue(QStringLiteral("rgb-mode"), id + kProfileFirstEffect);
    enterLightingMode(false);
}

// The result says whether the change may go ahead; agreed says whether the user has just consented
// to leave the super light speed mode. With that mode off the result is true and agreed false, so
// callers emit sigCloseLightSpeedMode only after a Yes. After a refusal the caller has to put its
// control back.
bool ColorConfigWgt::mayChangeLighting(bool &agreed)
{
    agreed = false;
    if (!SoftwareConfig::instance()->getSuperLightSpeed())
        return true;
    agreed = m_question(this, tr("超光速提示"), tr("当前处于超光速模式，RGB灯效被禁用，是否退出超光速模式？"))
             == QMessageBox::Yes;
    return agreed;
}

bool ColorConfigWgt::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the groove counts as a change too, not only a drag.
    if ((watched == m_brightnessSlider || watched == m_speedSlider)
        && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Pressing and letting go in code makes the slider emit sliderReleased after a click on
        // the groove. After a drag it is already down, so the first call does nothing and the
        // second one emits; the slider's own handling then finds it up and does not emit again.
        auto *slider = static_cast<QSlider *>(watched);
        slider->setSliderDown(true);
        slider->setSliderDown(false);
    }
    return QWidget::eventFilter(watched, event);
}

void ColorConfigWgt::onBrightnessReleased()
{
    acceptLevel(m_brightnessSlider, m_brightness, &KB2ActionData::setRgbLuminance,
                QStringLiteral("rgb-luminance"));
}

void ColorConfigWgt::onSpeedReleased()
{
    acceptLevel(m_speedSlider, m_speed, &KB2ActionData::setRgbSpeed, QStringLiteral("rgb-speed"));
}

// Shared by brightness and speed: accepted refers to m_brightness or m_speed, and send is the
// matching setter. On a refusal the slider goes back to accepted; otherwise its value becomes the
// accepted one and goes to the keyboard and into the profile.
void ColorConfigWgt::acceptLevel(QSlider *slider, int &accepted, void (KB2ActionData::*send)(int),
                                 const QString &profileKey)
{
    bool agreed = false;
    if (!mayChangeLighting(agreed)) {
        slider->setValue(accepted);
        return;
    }
    accepted = slider->value(); // its value label follows the slider
    // The lambda holds a copy of the value and not the reference, so it sends the level the user
    // chose even if a record changes the member first.
    sendLighting([device = m_device, send, value = accepted] { (device->*send)(value); });
    m_profiles->UpdateKeyboardRGBValue(profileKey, accepted);
    if (agreed)
        emit m_hub->sigCloseLightSpeedMode();
}

void ColorConfigWgt::onDirectionToggled(bool on)
{
    bool agreed = false;
    if (!mayChangeLighting(agreed)) {
        // The switch has already moved when this slot runs, so a refusal has to turn it back to
        // the last accepted direction.
        m_directionSwitch->setToggle(m_direction);
        return;
    }
    m_direction = on;
    setDirectionShown(on);
    sendLighting([this, on] { m_device->setRgbDirection(on); });
    m_profiles->UpdateKeyboardRGBValue(QStringLiteral("rgb-direction"), on);
    if (agreed)
        emit m_hub->sigCloseLightSpeedMode();
}

void ColorConfigWgt::updateSleepTime(int index)
{
    const int minutes = sleepMinutesAt(index);
    qCDebug(lcPages) << "键盘休眠时间被手动修改了" << index;
    bool agreed = false;
    if (!mayChangeLighting(agreed)) {
        // The box already shows the new entry. Setting it back does not emit activated, so the
        // question is not asked a second time.
        m_sleepBox->setCurrentIndex(m_sleepIndex);
        return;
    }
    m_sleepIndex = index;
    qCDebug(lcPages) << "键盘休眠时间改变，下发" << index << minutes;
    sendLighting([this, minutes] { m_device->setRgbSleep(minutes); });
    qCDebug(lcPages) << "键盘休眠时间改变,更新配置";
    m_profiles->UpdateKeyboardRGBValue(QStringLiteral("rgb-sleep"), minutes);
    qCDebug(lcPages) << "键盘休眠时间改变,更新配置完成";
    if (agreed)
        emit m_hub->sigCloseLightSpeedMode();
}

// Box and m_sleepIndex are set together, so that a refusal in updateSleepTime returns to the entry
// last shown from a record or a profile.
void ColorConfigWgt::showSleepEntry(int index)
{
    m_sleepBox->setCurrentIndex(index);
    m_sleepIndex = index;
}

// --- The keyboard's record and a profile ---------------------------------------------------------

void ColorConfigWgt::onDeviceLighting(const QVariant &record)
{
    // A variant of another type would yield a default record, which would then be shown and
    // written to the profile as the keyboard's state.
    if (!record.canConvert<STU_BoardFromPRGB>())
        return;
    const auto r = record.value<STU_BoardFromPRGB>();

    for (int i = 0; i < kStaticColorCount; ++i) {
        // Word 0 is left out: button 0 takes word 1 and button 6 takes word 7. From 0x00FF8000
        // come red 255, green 128 and blue 0; the top byte goes only to the log.
        const uint32_t word = r.colors[size_t(i + 1)];
        const int red = int(word >> 16 & 0xFF);
        const int green = int(word >> 8 & 0xFF);
        const int blue = int(word & 0xFF);
        qCDebug(lcPages) << "static colour" << i << red << green << blue << int(word >> 24);
        m_staticColors[i] = {red, green, blue};
        m_staticButtons.at(i)->setColor(red, green, blue);
    }

    // Per-key unless the mode says otherwise: 0 means static, anything else below kPerKeyByte an
    // effect. The index made from it must hit an effect button, so kPerKeyByte may be at most
    // kFirstEffectByte + kEffectCount.
    int page = ModeCustom;
    if (r.rgb_mode == 0) {
        page = ModeStatic;
        // A colour index above 7 falls back to the first button, as at() needs an index inside the
        // list.
        m_staticButtons.at(r.rgb_color < kStaticButtonCount ? r.rgb_color : 0)->setChecked(true);
    } else if (r.rgb_mode < kPerKeyByte) {
        page = ModeEffect;
        m_effectButtons.at(r.rgb_mode - kFirstEffectByte)->setChecked(true);
    }
    const bool lit = r.bitmap & STU_BoardFromPRGB::LightingOn;
    // Tested after the mode, so the colour or effect button still shows the keyboard's stored
    // choice although the page is the one for off.
    if (!lit)
        page = ModeOff;
    m_modeGroup->button(page)->setChecked(true);
    m_stack->setCurrentIndex(page);
    enterLightingMode(page == ModeCustom);

    // Slider and accepted value change together; otherwise a later refusal would bring back a
    // level from before this record.
    m_brightnessSlider->setValue(r.grayscale);
    m_brightness = r.grayscale;
    m_speedSlider->setValue(r.rgb_speed);
    m_speed = r.rgb_speed;
    m_speedLabel->setText(QString::number(r.rgb_speed));

    m_direction = r.bitmap & STU_BoardFromPRGB::Direction;
    m_directionSwitch->setToggle(m_direction);
    setDirectionShown(m_direction);

    // A value between two entries shows as the longer one, 40 as "45 min". One without an entry,
    // such as 200, leaves the box as it was.
    const int sleepIndex = sleepIndexFor(r.rgb_sleep);
    if (sleepIndex >= 0)
        showSleepEntry(sleepIndex);

    // The profile keeps 0 for off, so its modes lie one above the record's: static is 0 there and
    // 1 here. To agree with onEffectClicked, kProfileFirstEffect has to be kFirstEffectByte + 1.
    // The other values come from the controls, so 40 minutes are stored as the 45 shown.
    m_profiles->UpdateKeyboardRGB({{QStringLiteral("rgb-mode"), lit ? r.rgb_mode + 1 : 0},
                                   {QStringLiteral("rgb-luminance"), m_brightnessSlider->value()},
                                   {QStringLiteral("rgb-speed"), m_speedSlider->value()},
                                   {QStringLiteral("rgb-sleep"), sleepMinutesAt(m_sleepBox->currentIndex())},
                                   {QStringLiteral("rgb-direction"), m_directionSwitch->isToggled()}});
    m_profiles->UpdateKeyPerformanceValue(QStringLiteral("super-light-speed"),
                                          bool(r.bitmap & STU_BoardFromPRGB::SuperResponse));
    // Enables the controls again. For an unread record the call would uncheck the mode button that
    // was set just above.
    if (m_device->isRecordRead(KB2ReqLighting))
        showLightingReadState();
}

void ColorConfigWgt::sendLighting(const std::function<void()> &edits)
{
    // Hands the edits to ChangeFeedback and, for each outcome but Unread, shows the record the
    // device model now holds. A control that ran ahead of the keyboard thus falls back to the
    // keyboard's value if the change did not take.
    ChangeFeedback::run(*m_device, this, m_hub, edits, [this](const KB2ChangeResult &result) {
        // After silence the link reads the record again; till then the last
        // one read is shown.
        if (result.outcome != KB2ChangeResult::Unread)
            onDeviceLighting(m_device->boardRecord(KB2ReqLighting));
        else
            showLightingReadState();
    });
}

void ColorConfigWgt::showLightingReadState()
{
    const bool read = m_device->isRecordRead(KB2ReqLighting);
    // The mode, effect, colours and levels shown are the keyboard's only
    // once it reported them.
    for (QWidget *control : {static_cast<QWidget *>(m_offBtn), static_cast<QWidget *>(m_staticBtn),
                             static_cast<QWidget *>(m_effectBtn), static_cast<QWidget *>(m_customBtn),
                             static_cast<QWidget *>(m_stack), static_cast<QWidget *>(m_rightPanel)}) {
        // Disabling the stack and the right panel disables the widgets inside them as well.
        control->setEnabled(read);
        control->setToolTip(read ? QString() : tr("未能从键盘读取灯光设置，暂不可修改"));
    }
    if (!read) {
        // Nothing checked: no mode is shown as the keyboard's.
        m_modeGroup->setExclusive(false);
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for this loop and restored after it.
        for (QAbstractButton *button : m_modeGroup->buttons())
            button->setChecked(false);
        m_modeGroup->setExclusive(true);
    }
}

void ColorConfigWgt::onProfileLighting(const QVariantHash &section)
{
    // A missing mode reads as 0. A mode outside the effects leaves the effect buttons alone. The
    // mode column and the page are not set here; they follow when sendLighting shows the record.
    const int mode = section.value(QStringLiteral("rgb-mode")).toInt();
    const int effect = mode - kProfileFirstEffect;
    if (effect >= 0 && effect < kEffectCount)
        m_effectButtons.at(effect)->setChecked(true);
    setLightingMode(mode >= kProfilePerKey ? kPerKeyShown : kNoPerKeyShown);

    const int brightness = clampedProfileValue(section, "rgb-luminance", kLevelMax);
    m_brightnessSlider->setValue(brightness);
    m_brightness = brightness;
    const int speed = clampedProfileValue(section, "rgb-speed", kLevelMax);
    m_speedSlider->setValue(speed);
    m_speed = speed;
    m_speedLabel->setText(QString::number(speed));

    const int sleepIndex = sleepIndexFor(section.value(QStringLiteral("rgb-sleep")).toInt());
    showSleepEntry(sleepIndex >= 0 ? sleepIndex : 0);
    // Taken apart from the entry shown: 40 minutes appear as "45 min" in the box but are sent as
    // 40.
    const int sleep = clampedProfileValue(section, "rgb-sleep", kSleepMax);

    m_direction = section.value(QStringLiteral("rgb-direction")).toBool();
    m_directionSwitch->setToggle(m_direction);
    setDirectionShown(m_direction);

    qCDebug(lcPages) << "切换配置 [rgb-mode]" << mode << "[rgb - luminance]" << brightness << "[rgb-speed]"
                    << speed << "[rgb-sleep]" << sleep << "[rgb-direction]" << m_direction;
    // The whole set goes out in one edit. The local values are copied into the lambda, while
    // m_device and m_direction are read through this when it runs.
    sendLighting([=] { m_device->setBoardLighting(mode, brightness, speed, m_direction, sleep); });
}
