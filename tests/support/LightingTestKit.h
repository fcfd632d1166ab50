#pragma once

// Shared by the lighting page tests: a working directory of the test's own
// (presets file, language setting), the page's controls found by their texts
// and names, and lighting records.

#include "ColorConfigWgt.h"
#include "GlobalState.h"
#include "KB2Records.h"
#include "ProfileManager.h"
#include "SignalObject.h"
#include "SoftwareConfig.h"
#include "StaticColorBtn.h"
#include "SwitchControl.h"
#include "SystemConfig.h"

#include <QComboBox>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace lighting {

// Runs the test inside a temporary working directory.
class WorkDir
{
public:
    WorkDir()
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
    }
    ~WorkDir() { QDir::setCurrent(m_previous); }
    QString path() const { return m_dir.path(); }

    static void setLanguage(const QString &language)
    {
        SystemConfig config;
        config.setValue(QStringLiteral("Kestrov/language"), language);
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// The keyboard's lighting record with the given flag byte and mode byte;
// static colour i is (10 i, 20 i, 30 i) in colour word i + 1.
inline STU_BoardFromPRGB record(uint8_t bitmap, uint8_t mode, uint8_t color = 0)
{
    STU_BoardFromPRGB r;
    r.bitmap = bitmap;
    r.rgb_mode = mode;
    r.rgb_color = color;
    r.grayscale = 3;
    r.rgb_speed = 2;
    r.rgb_sleep = 10;
    r.colors[0] = 0xFF112233u;
    for (uint32_t i = 1; i < 8; ++i)
        r.colors[i] = 0xFF000000u | (10 * i) << 16 | (20 * i) << 8 | (30 * i);
    return r;
}

inline QVariantHash defaultSection()
{
    return ProfileManager::CreateDefaultProfile()
        .value(QStringLiteral("KeyboardRGB"))
        .toObject()
        .toVariantHash();
}

// A current profile with both lighting-related sections.
inline void giveProfile(ProfileManager &profiles)
{
    profiles.UpdateKeyboardRGB(defaultSection());
    profiles.UpdateKeyPerformance({{QStringLiteral("super-light-speed"), false}});
}

inline QVariantHash rgbSection(const ProfileManager &profiles)
{
    return profiles.currentProfile().value(QStringLiteral("KeyboardRGB")).toObject().toVariantHash();
}

inline QToolButton *buttonWithText(QWidget *page, const QString &text)
{
    for (QToolButton *b : page->findChildren<QToolButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

inline QList<QToolButton *> modeButtons(QWidget *page)
{
    return page->findChildren<QToolButton *>(QStringLiteral("RGBModeBtn"));
}

// The 20 effect buttons in id order.
inline QList<QToolButton *> effectButtons(QWidget *page)
{
    QList<QToolButton *> out;
    for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("RGBSetBtn2"))) {
        if (!qobject_cast<StaticColorBtn *>(b))
            out << b;
    }
    return out;
}

inline int checkedIndex(const QList<QToolButton *> &buttons)
{
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i)->isChecked())
            return i;
    }
    return -1;
}

// Id of the checked mode button (0 off .. 3 custom), -1 for none.
inline int checkedMode(QWidget *page) { return checkedIndex(modeButtons(page)); }

inline QList<QToolButton *> staticButtons(QWidget *page)
{
    QList<QToolButton *> out;
    for (StaticColorBtn *b : page->findChildren<StaticColorBtn *>())
        out << b;
    return out;
}

inline QStackedWidget *subPages(QWidget *page)
{
    // The page's own stack: the one that holds four sub-pages.
    for (QStackedWidget *s : page->findChildren<QStackedWidget *>()) {
        if (s->count() == 4)
            return s;
    }
    return nullptr;
}

inline QSlider *brightnessSlider(QWidget *page)
{
    return page->findChild<QSlider *>(QStringLiteral("brightnessSlider"));
}
inline QSlider *speedSlider(QWidget *page)
{
    return page->findChild<QSlider *>(QStringLiteral("speedSlider"));
}
inline QComboBox *sleepBox(QWidget *page) { return page->findChild<QComboBox *>(QStringLiteral("sleepBox")); }
inline SwitchControl *directionSwitch(QWidget *page)
{
    return page->findChild<SwitchControl *>(QStringLiteral("directionSwitch"));
}

// The title of the row that holds the direction switch.
inline QString directionTitle(QWidget *page)
{
    QWidget *row = directionSwitch(page)->parentWidget()->parentWidget();
    return row->findChild<QLabel *>()->text();
}

// What a user's release of a slider at `value` does.
inline void releaseSliderAt(QSlider *slider, int value)
{
    slider->setSliderDown(true);
    slider->setValue(value);
    slider->setSliderDown(false);
}

inline void clickSwitch(SwitchControl *s)
{
    QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, s->rect().center());
}

} // namespace lighting
