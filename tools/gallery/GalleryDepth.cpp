// The performance page's live functions in the page container, as the main
// window sizes it: the key-depth test running on the travel sub-page (bar at
// a reached depth) and the calibration running on its sub-page (movie frame
// and a chart of a few presses), in Chinese and in English. The samples come
// as the worker delivers them, read at the Esc key of the model shown.

#include "Gallery.h"

#include "KB2Records.h"
#include "KeyCells.h"
#include "KeyConfigWgt.h"
#include "KeyboardAction.h"
#include "KeyboardLayoutTables.h"
#include "KeyboardState.h"
#include "PerformancePageWgt.h"
#include "ProfileManager.h"
#include "SessionState.h"
#include "SignalObject.h"
#include "SoftwareConfig.h"
#include "TravelUnits.h"

#include <QToolButton>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A sample in which the Esc key, reported at (1, 0), is pressed this deep.
template<typename T>
QList<QList<T>> pressed(T value)
{
    QList<QList<T>> m;
    for (int r = 0; r < SoftwareConfig::MatrixRows; ++r)
        m.append(QVector<T>(SoftwareConfig::MatrixColumns, 0).toList());
    m[1][0] = value;
    return m;
}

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

void shootDepthPages(KeyConfigWgt *container, SignalObject *hub)
{
    KeyboardAction *worker = KeyboardAction::instance();
    auto *page = container->findChild<PerformancePageWgt *>();
    const QList<QToolButton *> menu =
        page->findChildren<QToolButton *>(QStringLiteral("PerformancePageMenuBtn"));

    menu.at(TravelSubPageId)->click();
    page->findChild<QToolButton *>(QStringLiteral("keyTestBtn"))->click();
    emit worker->sigUpdateMMData(pressed<quint16>(2350), pressed<quint8>(3));
    gallery::settle(400);
    gallery::save(container, QStringLiteral("depth_keytest"));

    menu.at(CalibrationSubPageId)->click();
    page->findChild<QToolButton *>(QStringLiteral("AdjustingBtn"))->click();
    for (ushort um : calibrationSamples())
        emit worker->sigUpdateAdjustingData(pressed<quint16>(0), pressed<quint16>(um));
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
    // The keys the samples are read at: the 104-key model's, shown.
    KeyboardState keys(
        KeyboardLayoutTables::plan(0),
        KeyboardViewLinks{KeyboardAction::instance(), KeyboardAction::instance()->model(), &profiles, &hub});
    SoftwareConfig::instance()->clearKeyMatrix();
    SoftwareConfig::instance()->setMatrixKey(1, 0, KeyCells::keyValueOf(KeyEsc));
    keys.setConnected(true);
    container->setFixedSize(1150, 450);
    emit hub.sigChangePage(PerformancePageId);
    setTouchDisDecimals(travelDecimalsForStep(10));
    emit KeyboardAction::instance()->sigKB2PrecisionData(0.01, 100, 4000);
    STU_BoardFromDB sensitivity;
    sensitivity.gdBi = 2000;
    emit KeyboardAction::instance()->sigKB2Sensitivity(QVariant::fromValue(sensitivity));

    shootDepthPages(container, &hub);
    delete container;
    SoftwareConfig::instance()->clearKeyMatrix();
}

static const gallery::Scene s_depthScene("depth", galleryDepth);
