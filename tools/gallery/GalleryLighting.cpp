// The lighting page in its four modes (the static one on its white colour),
// in Chinese and in English.

#include "Gallery.h"

#include "ColorConfigWgt.h"
#include "KB2Request.h"
#include "KB2ActionData.h"
#include "KB2Records.h"
#include "KeyColorPresetFile.h"
#include "KeyboardAction.h"
#include "ProfileManager.h"
#include "SignalObject.h"

#include <QCoreApplication>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sends nothing, having no sink: the scenes only show what the page does.
using SilentModel = KB2ActionData;

// Lit, forward, brightness 3, speed 2, sleep 10 min; static colours 1-7
// red, orange, yellow, green, cyan, blue and white.
STU_BoardFromPRGB lightingRecord(uint8_t mode, uint8_t color = 0)
{
    STU_BoardFromPRGB r;
    r.bitmap = 0x03;
    r.rgb_mode = mode;
    r.rgb_color = color;
    r.grayscale = 3;
    r.rgb_speed = 2;
    r.rgb_sleep = 10;
    const uint32_t colours[] = {0xFFFF2020, 0xFFFF9000, 0xFFFAE000, 0xFF30D050,
                                0xFF00C8F0, 0xFF2050FF, 0xFFFFFFFF};
    for (size_t i = 0; i < 7; ++i)
        r.colors[i + 1] = colours[i];
    return r;
}

void show(const STU_BoardFromPRGB &r)
{
    emit KeyboardAction::instance()->sigKB2ColorLights(QVariant::fromValue(r));
    gallery::settle(400); // the direction switch's knob slides
}

void galleryLighting()
{
    // Presets to choose from.
    KeyColorPresetFile presets;
    for (int i = 0; i < KeyColorPresetFile::kPresetCount; ++i)
        presets.write(KeyColorPresetFile::userKey(i), {{35, QColor(255, 0, 0)}});

    SilentModel device;
    SignalObject hub;
    ProfileManager profiles;
    QWidget *back = gallery::panel(QStringLiteral("white"));
    back->setFixedSize(1120, 430);
    auto *layout = new QVBoxLayout(back);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new ColorConfigWgt(nullptr, nullptr, &profiles, &hub, &device);
    layout->addWidget(page);

    // Before the keyboard reported its lighting: nothing to change yet.
    device.forgetReadRecords();
    emit KeyboardAction::instance()->sigKB2InitDevice(true);
    gallery::settle(100);
    gallery::save(back, QStringLiteral("lighting_unread"));
    device.markRecordRead(KB2ReqLighting);

    STU_BoardFromPRGB off = lightingRecord(5);
    off.bitmap = 0x00;
    show(off);
    gallery::save(back, QStringLiteral("lighting_off"));

    show(lightingRecord(0, 7));
    gallery::save(back, QStringLiteral("lighting_static"));

    show(lightingRecord(6));
    gallery::save(back, QStringLiteral("lighting_effect"));

    show(lightingRecord(21));
    const QString preset = QCoreApplication::translate("ColorChooseWgt", "预设%1").arg(3);
    for (QToolButton *b : page->findChildren<QToolButton *>()) {
        if (b->text() == preset)
            b->click();
    }
    gallery::save(back, QStringLiteral("lighting_custom"));
    delete back;
}

} // namespace

static const gallery::Scene s_lightingScene("lightingRecord", galleryLighting);
