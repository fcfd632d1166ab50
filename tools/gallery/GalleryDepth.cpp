// The performance page's live functions in the page container, as the main
// window sizes it: the key-depth test running on the travel sub-page (bar at
// a reached depth) and the calibration running on its sub-page (movie frame
// and a chart of a few presses), in Chinese and in English.

#include "Gallery.h"

#include "KB2Records.h"
#include "KeyConfigWgt.h"
#include "KeyboardAction.h"
#include "PerformancePageWgt.h"
#include "ProfileManager.h"
#include "SessionState.h"
#include "SignalObject.h"
#include "TravelUnits.h"

#include <QToolButton>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Three presses of a key, 60 samples each, the last one held half-way.
QList<ushort> calibrationSamples()
{
    QList<ushort> samples;
    for (int i = 0; i < 150; ++i) {
        const double phase = std::fmod(i / 60.0, 1.0);
        const double depth = 3900.0 * std::pow(std::sin(phase * kPi), 2);
        samples << ushort(depth);
    }
    for (int i = 0; i < 20; ++i)
        samples << ushort(3200);
    return samples;
}

void shoot(KeyConfigWgt *container, SignalObject *hub)
{
    auto *page = container->findChild<PerformancePageWgt *>();
    const QList<QToolButton *> menu =
        page->findChildren<QToolButton *>(QStringLiteral("PerformancePageMenuBtn"));

    menu.at(TravelSubPageId)->click();
    page->findChild<QToolButton *>(QStringLiteral("keyTestBtn"))->click();
    emit hub->sigUpdateAdjustingPageMMData2(2350, true);
    gallery::settle(400);
    gallery::save(container, QStringLiteral("depth_keytest"));

    menu.at(CalibrationSubPageId)->click();
    page->findChild<QToolButton *>(QStringLiteral("AdjustingBtn"))->click();
    for (ushort um : calibrationSamples())
        emit hub->sigUpdateAdjustingPageMMData(um);
    gallery::settle(400);
    gallery::save(container, QStringLiteral("depth_calibration"));
    emit hub->sigStopAdjusting();
    menu.at(TravelSubPageId)->click();
}

} // namespace

void galleryDepth()
{
    SignalObject hub;
    ProfileManager profiles;
    auto *container = new KeyConfigWgt(nullptr, nullptr, &profiles, &hub);
    container->setFixedSize(1150, 450);
    emit hub.sigChangePage(PerformancePageId);
    setTouchDisDecimals(travelDecimalsForStep(10));
    emit KeyboardAction::instance()->sigKB2PrecisionData(0.01, 100, 4000);
    STU_BoardFromDB sensitivity;
    sensitivity.gdBi = 2000;
    emit KeyboardAction::instance()->sigKB2Sensitivity(QVariant::fromValue(sensitivity));

    shoot(container, &hub);
    delete container;
}

static const gallery::Scene s_scene("depth", galleryDepth);
