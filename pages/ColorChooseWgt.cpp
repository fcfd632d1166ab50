/*
 * Lets the user pick the painting colour and keeps the per-key presets. The edits and swatches
 * hand their colour to the wheel, and the wheel's colorChanged leads to the one handler that
 * refreshes the edits and sets the global current colour. Presets live in m_presets; a change to
 * one, be it a painted key, a table from the keyboard or a reset, is made there first and then
 * written to the presets file. The key colour cache in SoftwareConfig has to follow the current
 * preset, so the methods that change or select that preset update it too.
 */
#include "ColorChooseWgt.h"

#include "ColorWheel.h"
#include "GlobalState.h"
#include "KeyboardAction.h"
#include "LightingModes.h"
#include "PagesLog.h"
#include "SignalObject.h"
#include "SoftwareConfig.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kSwatchesPerRow = 8;
constexpr int kEditWidth = 50;

const QString kSwatchStyle =
    QStringLiteral("QToolButton{border:2px solid gray;background:rgb(%1,%2,%3);border-radius: 6px;}"
                   "QToolButton:checked{border:2px solid rgb(254, 187, 36);}");

// The edits take any text: what is no number reads as 0, the rest is
// clamped to its range.
int editValue(const QLineEdit *edit, int maximum) { return std::clamp(edit->text().toInt(), 0, maximum); }
} // namespace

ColorChooseWgt::ColorChooseWgt(QWidget *parent, KeyboardAction *worker, SignalObject *hub,
                               KB2ActionData *device)
    : QWidget(parent)
    , m_hub(hub ? hub : SignalObject::instance())
{
    // The worker is needed even when a device is passed in, as initConnect listens to it.
    if (!worker)
        worker = KeyboardAction::instance();
    m_device = device ? device : worker->model();
    // The position is the button id: createSwatchPanel numbers the buttons by it and
    // onSwatchClicked looks the colour up by it. Filled before initUI, or no swatches would be
    // made.
    m_swatches = {QColor(0, 0, 0),       QColor(255, 0, 0),    QColor(255, 255, 0),   QColor(0, 255, 0),
                  QColor(0, 255, 255),   QColor(0, 0, 255),    QColor(255, 0, 255),   QColor(255, 255, 255),
                  QColor(128, 109, 158), QColor(52, 108, 156), QColor(27, 167, 132),  QColor(251, 218, 65),
                  QColor(250, 142, 22),  QColor(236, 44, 100), QColor(240, 161, 168), QColor(240, 245, 229)};
    m_currentPreset = 0;
    loadPresets();
    initUI();
    initConnect(worker);
}

void ColorChooseWgt::initUI()
{
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setSpacing(20);
    contentLayout->setAlignment(Qt::AlignCenter);

    m_wheel = new ColorWheel;
    // Before the handlers are connected: the edits stay empty until the
    // wheel first reports a colour.
    m_wheel->setColor(getCurrentColor());
    auto *pickRow = new QHBoxLayout;
    pickRow->setSpacing(10);
    pickRow->setContentsMargins(0, 0, 0, 0);
    pickRow->addWidget(m_wheel);
    pickRow->addWidget(createEditsPanel());
    contentLayout->addLayout(pickRow);
    contentLayout->addWidget(createSwatchPanel(), 0, Qt::AlignCenter);
    contentLayout->addLayout(createPresetRow());

    m_resetCurrentBtn = new QToolButton;
    m_resetAllBtn = new QToolButton;
    auto *resetRow = new QHBoxLayout;
    for (QToolButton *button : {m_resetCurrentBtn, m_resetAllBtn}) {
        button->setFixedHeight(30);
        resetRow->addWidget(button);
    }
    contentLayout->addLayout(resetRow);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(content);
    retranslateUi();
}

QWidget *ColorChooseWgt::createEditsPanel()
{
    m_editsPanel = new QWidget;
    auto *grid = new QGridLayout(m_editsPanel);
    grid->setSpacing(10);
    grid->setContentsMargins(0, 0, 0, 0);
    // Ties each edit member to its letter and place, so that the loop can store the new edit
    // through the pointer. R, G, B fill column 0 and H, S, V column 1.
    const struct {
        QLineEdit **edit;
        const char *name;
        int row;
        int column;
    } cells[] = {{&m_redEdit, "R", 0, 0}, {&m_greenEdit, "G", 1, 0},      {&m_blueEdit, "B", 2, 0},
                 {&m_hueEdit, "H", 0, 1}, {&m_saturationEdit, "S", 1, 1}, {&m_valueEdit, "V", 2, 1}};
    for (const auto &cell : cells) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("edit") + QLatin1String(cell.name));
        edit->setFixedWidth(kEditWidth);
        *cell.edit = edit;
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(QLatin1String(cell.name)));
        row->addWidget(edit);
        grid->addLayout(row, cell.row, cell.column);
    }
    return m_editsPanel;
}

QWidget *ColorChooseWgt::createSwatchPanel()
{
    m_swatchPanel = new QWidget;
    m_swatchPanel->setObjectName(QStringLiteral("swatchPanel"));
    m_swatchGroup = new QButtonGroup(this);
    m_swatchGroup->setExclusive(true);
    auto *rows = new QVBoxLayout(m_swatchPanel);
    rows->setSpacing(16);
    QHBoxLayout *row = nullptr;
    for (int id = 0; id < m_swatches.size(); ++id) {
        // A new row starts at ids 0 and 8, so the sixteen swatches make two rows. Id 0 starts one,
        // which sets row before its first use.
        if (id % kSwatchesPerRow == 0) {
            row = new QHBoxLayout;
            row->setSpacing(16);
            rows->addLayout(row);
        }
        const QColor &c = m_swatches.at(id);
        auto *swatch = new QToolButton;
        swatch->setFixedSize(20, 20);
        swatch->setCheckable(true);
        swatch->setStyleSheet(kSwatchStyle.arg(c.red()).arg(c.green()).arg(c.blue()));
        m_swatchGroup->addButton(swatch, id);
        row->addWidget(swatch);
    }
    return m_swatchPanel;
}

QLayout *ColorChooseWgt::createPresetRow()
{
    m_presetGroup = new QButtonGroup(this);
    m_presetGroup->setExclusive(true);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->setContentsMargins(0, 0, 0, 0);
    // The ids count from 0 and index m_presets in onPresetClicked; retranslateUi adds the texts.
    for (int id = 0; id < KeyColorPresetFile::kPresetCount; ++id) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("RGBSetBtn"));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedSize(50, 50);
        button->setCheckable(true);
        m_presetGroup->addButton(button, id);
        row->addWidget(button);
    }
    return row;
}

void ColorChooseWgt::initConnect(KeyboardAction *worker)
{
    connect(m_wheel, &ColorWheel::colorChanged, this, &ColorChooseWgt::onWheelColorChanged);
    // textEdited comes from the user's typing and not from setText, so showInEdits can rewrite all
    // six edits without calling these handlers again.
    for (QLineEdit *edit : {m_redEdit, m_greenEdit, m_blueEdit})
        connect(edit, &QLineEdit::textEdited, this, &ColorChooseWgt::onRgbSpinBoxChanged);
    for (QLineEdit *edit : {m_hueEdit, m_saturationEdit, m_valueEdit})
        connect(edit, &QLineEdit::textEdited, this, &ColorChooseWgt::onHsvSpinBoxChanged);
    connect(m_swatchGroup, &QButtonGroup::idClicked, this, &ColorChooseWgt::onSwatchClicked);
    connect(m_presetGroup, &QButtonGroup::idClicked, this, &ColorChooseWgt::onPresetClicked);
    connect(m_resetCurrentBtn, &QToolButton::clicked, this, &ColorChooseWgt::onResetCurrentClicked);
    connect(m_resetAllBtn, &QToolButton::clicked, this, &ColorChooseWgt::onResetAllClicked);
    // Two sources fill the current preset: the hub brings one painted key at a time, the worker a
    // whole table from the keyboard.
    connect(m_hub, &SignalObject::sigUpdateKeyColorCache, this, &ColorChooseWgt::onKeyColorStored);
    connect(worker, &KeyboardAction::sigKB2UpdateKRGBInfo, this, &ColorChooseWgt::onDeviceKeyColors);
}

void ColorChooseWgt::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void ColorChooseWgt::retranslateUi()
{
    // The texts count from 1, the ids from 0: button 0 reads "预设1".
    for (int id = 0; id < KeyColorPresetFile::kPresetCount; ++id)
        m_presetGroup->button(id)->setText(tr("预设%1").arg(id + 1));
    m_resetCurrentBtn->setText(tr("重置当前预设"));
    m_resetAllBtn->setText(tr("重置所有预设"));
}

// --- Picking a colour ----------------------------------------------------------------------

void ColorChooseWgt::onSwatchClicked(int id) { m_wheel->setColor(m_swatches.value(id)); }

void ColorChooseWgt::onRgbSpinBoxChanged()
{
    // All three edits are read again, whichever was typed in. With "300", "" and "12" the wheel
    // gets 255, 0 and 12.
    m_wheel->setColor(
        QColor(editValue(m_redEdit, 255), editValue(m_greenEdit, 255), editValue(m_blueEdit, 255)));
    // A clamped value may leave the colour as it was; the edits show it again.
    showInEdits(m_shownColor);
}

void ColorChooseWgt::onHsvSpinBoxChanged()
{
    // Hue ends at 359, not 255: "400" typed there becomes 359.
    m_wheel->setColor(QColor::fromHsv(editValue(m_hueEdit, 359), editValue(m_saturationEdit, 255),
                                      editValue(m_valueEdit, 255)));
    showInEdits(m_shownColor);
}

void ColorChooseWgt::onWheelColorChanged(const QColor &color)
{
    // Kept for the edit handlers, which put this colour back into the edits after each keystroke.
    m_shownColor = color;
    showInEdits(color);
    setCurrentColor(color);
}

void ColorChooseWgt::showInEdits(const QColor &color)
{
    // m_shownColor is invalid until the wheel has reported once; without this check the edits
    // would be filled from a colour that nobody chose.
    if (!color.isValid())
        return;
    m_redEdit->setText(QString::number(color.red()));
    m_greenEdit->setText(QString::number(color.green()));
    m_blueEdit->setText(QString::number(color.blue()));
    // A grey has no hue of its own (-1); the field keeps to 0..359.
    m_hueEdit->setText(QString::number(std::max(color.hsvHue(), 0)));
    m_saturationEdit->setText(QString::number(color.hsvSaturation()));
    m_valueEdit->setText(QString::number(color.value()));
}

// --- Presets ---------------------------------------------------------------------------------

void ColorChooseWgt::loadPresets()
{
    // Emptied first, so that the preset read for index i lands at position i.
    m_presets.clear();
    for (int i = 0; i < KeyColorPresetFile::kPresetCount; ++i)
        m_presets.append(readPreset(KeyColorPresetFile::userKey(i)));
}

// The key alone tells the user's preset from the factory one; resetPresets relies on that to copy
// one over the other.
ColorChooseWgt::Colors ColorChooseWgt::readPreset(const QString &key) const
{
    return KeyColorPresetFile().read(key);
}

// Writes the whole preset, even when a single key changed. If the file cannot be written, the
// colours stay in m_presets and stay in use, and the user is told.
void ColorChooseWgt::writePreset(int index)
{
    const Colors &preset = m_presets.at(index);
    qCDebug(lcPages) << "保存RGB配置输出：" << KeyColorPresetFile::encode(preset);
    if (!KeyColorPresetFile().write(KeyColorPresetFile::userKey(index), preset)) {
        emit m_hub->sigShowToastTip(ToastType::Warning, ToastPosition::Center, tr("颜色预设保存失败"), 3000);
    }
}

// Per-key mode on the keyboard with the preset's colours, shown on the keys.
void ColorChooseWgt::showPresetOnKeys(const Colors &preset)
{
    // The cache first: the keyboard view shows it on sigShowKRGBColor.
    SoftwareConfig::instance()->setKeyColorCache(preset);
    m_device->setRgbMode(LightingModes::kPerKeyByte);
    emit m_hub->sigChangeRGB(preset);
    // The global mode is set before the signal below, so that a slot called directly by it already
    // finds per-key mode.
    setKRGBMode(true);
    setLightingMode(LightingModes::kPerKeyShown);
    emit m_hub->sigShowKRGBColor(true);
}

void ColorChooseWgt::onPresetClicked(int id)
{
    // Ids that name no preset are dropped here; further on, m_currentPreset is used as an index
    // without a check.
    if (id < 0 || id >= m_presets.size())
        return;
    qCDebug(lcPages) << "点击颜色预设" << id;
    m_currentPreset = id;
    showPresetOnKeys(m_presets.at(id));
}

void ColorChooseWgt::onKeyColorStored(int keyId, const QColor &color)
{
    if (keyId < 0) {
        qCWarning(lcPages) << "Painted key id" << keyId << "not stored in a preset";
        return;
    }
    // insert replaces the key's earlier colour, so painting a key twice leaves one entry with the
    // later colour.
    m_presets[m_currentPreset].insert(keyId, color);
    writePreset(m_currentPreset);
    SoftwareConfig::instance()->setKeyColorCache(m_presets.at(m_currentPreset));
}

void ColorChooseWgt::onDeviceKeyColors(const QMap<int, QColor> &colors)
{
    // The keyboard's table replaces the current preset as a whole; keys missing from it lose their
    // stored colour.
    Colors preset = colors;
    // A QMap is ordered by key, so negative ids come first: of -2, -1 and 5 only 5 is left. The
    // empty check has to come before firstKey, which needs an entry.
    while (!preset.isEmpty() && preset.firstKey() < 0)
        preset.erase(preset.begin()); // no key has a negative id
    m_presets[m_currentPreset] = preset;
    writePreset(m_currentPreset);
    SoftwareConfig::instance()->setKeyColorCache(preset);
}

// Copies the factory colours over one preset or all of them, in memory and in the file. The
// selection stays where it is.
void ColorChooseWgt::resetPresets(bool all)
{
    for (int i = 0; i < KeyColorPresetFile::kPresetCount; ++i) {
        // With preset 2 current and all false, only index 2 gets past this line.
        if (!all && i != m_currentPreset)
            continue;
        m_presets[i] = readPreset(KeyColorPresetFile::factoryKey(i));
        writePreset(i);
    }
    // Only the current preset goes to the keys, also after a full reset; the others show when they
    // are clicked.
    showPresetOnKeys(m_presets.at(m_currentPreset));
}

// Showing the reset preset sends it: the table goes out once.
void ColorChooseWgt::onResetCurrentClicked() { resetPresets(false); }

void ColorChooseWgt::onResetAllClicked()
{
    qCDebug(lcPages) << "点击重置所有预设按钮";
    resetPresets(true);
}
