/*
 * Converts between millimetres, micrometres and slider positions. The integer functions take their
 * limits as arguments; the millimetre ones read them from SessionState and therefore belong to the
 * GUI thread. Step arithmetic is done in whole micrometres, so rounding errors do not add up.
 */
#include "TravelUnits.h"

#include "CoreLog.h"
#include "SessionState.h"

#include <QtGlobal>

#include <algorithm>

namespace {

constexpr int kMinDistanceUm = 1;

} // namespace

int mmToUm(double mm) { return qRound(mm * 1000.0); }

double umToMm(int um) { return um / 1000.0; }

int travelIndex(int um, int minUm, int maxUm, int stepUm)
{
    if (stepUm <= 0 || um <= minUm)
        return 1;
    if (um >= maxUm)
        return travelStepCount(minUm, maxUm, stepUm);
    // Rounds down: with minimum 100 and step 35, 169 gives position 2, which maps back to 135.
    return (um - minUm) / stepUm + 1;
}

int travelAtIndex(int index, int minUm, int maxUm, int stepUm)
{
    return std::min(maxUm, (index - 1) * stepUm + minUm);
}

int travelStepCount(int minUm, int maxUm, int stepUm)
{
    if (stepUm <= 0 || maxUm <= minUm)
        return 1;
    // Rounds up so that the maximum has a position. For 100..4000 in steps of 35 this is 3934 / 35
    // + 1 = 113, and travelAtIndex() cuts position 113 from 4020 to 4000.
    return (maxUm - minUm + stepUm - 1) / stepUm + 1;
}

int travelDecimalsForStep(int stepUm) { return stepUm % 10 != 0 ? 3 : 2; }

bool applyTouchDisPrecision(int stepUm, int minUm, int maxUm)
{
    // Checked before the first store, so a refused report leaves the earlier values whole.
    if (stepUm <= 0 || maxUm <= minUm) {
        qCWarning(lcCore) << "travel precision refused: step" << stepUm << "min" << minUm << "max" << maxUm;
        return false;
    }
    setTouchDisPrecision(umToMm(stepUm));
    setMinTouchDis(umToMm(minUm));
    setMaxTouchDis(umToMm(maxUm));
    setTouchDisStepCount(travelStepCount(minUm, maxUm, stepUm));
    return true;
}

int touchDisToIndex(double mm)
{
    const int index = travelIndex(mmToUm(mm), mmToUm(getMinTouchDis()), mmToUm(getMaxTouchDis()),
                                  mmToUm(getTouchDisPrecision()));
    // The stored count can differ from the one the limits imply, as the start-up values do. The
    // inner max keeps the upper bound valid for std::clamp.
    return std::clamp(index, 1, std::max(1, getTouchDisStepCount()));
}

int clampToTravelRange(int um)
{
    const int minUm = mmToUm(getMinTouchDis());
    const int maxUm = mmToUm(getMaxTouchDis());
    // std::clamp needs ordered bounds; with reversed limits the travel passes unchanged.
    if (maxUm < minUm)
        return um;
    return std::clamp(um, minUm, maxUm);
}

int clampToDistanceRange(int um)
{
    const int maxUm = std::max(kMinDistanceUm, mmToUm(getMaxTouchDis()));
    return std::clamp(um, kMinDistanceUm, maxUm);
}

double indexToTouchDis(int index)
{
    const int clamped = std::clamp(index, 1, std::max(1, getTouchDisStepCount()));
    return umToMm(travelAtIndex(clamped, mmToUm(getMinTouchDis()), mmToUm(getMaxTouchDis()),
                                mmToUm(getTouchDisPrecision())));
}

QString touchDisText(double mm) { return QString::number(mm, 'f', getTouchDisDecimals()); }
