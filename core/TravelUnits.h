#pragma once

#include <QString>

// Travel conversions shared by every page and popup. The keyboard counts in
// whole micrometres; the interface shows millimetres. Slider positions run
// 1..N with travel(i) = min(max, (i - 1) * step + min).

// Nearest micrometre: 2.01 mm gives 2010, not 2009.
int mmToUm(double mm);
double umToMm(int um);

// Slider position of a travel. A travel at or above the maximum is the last
// position, so that the clamped last step maps back to itself.
int travelIndex(int um, int minUm, int maxUm, int stepUm);
int travelAtIndex(int index, int minUm, int maxUm, int stepUm);
// N = ceil((max - min) / step) + 1.
int travelStepCount(int minUm, int maxUm, int stepUm);
// 3 decimals for a step that is not a multiple of 10 um, else 2.
int travelDecimalsForStep(int stepUm);

// Stores the keyboard's precision report (step, minimum, maximum in um) as
// the current travel step, limits and slider step count. A report with a
// step of 0 or a maximum not above the minimum is refused (returns false).
bool applyTouchDisPrecision(int stepUm, int minUm, int maxUm);

// The same relations on the current travel values, in mm; the index is kept
// within 1..getTouchDisStepCount().
int touchDisToIndex(double mm);
// A travel in um kept within the keyboard's reported minimum and maximum.
int clampToTravelRange(int um);
// A rapid-trigger distance in um: how far a key moves before it triggers or
// resets again, not a travel, so the minimum travel does not bound it. At
// least 1 um (0 would trigger on noise), at most the maximum travel.
int clampToDistanceRange(int um);
double indexToTouchDis(int index);
QString touchDisText(double mm); // with getTouchDisDecimals() decimals
