#pragma once

#include <QtGlobal>

// The process-wide values that the device link reads or writes: travel
// model, global travel, polling-rate index and the session bytes of the
// connect request. Travel values are millimetres. The travel decimals and the
// polling-rate index are written by the device worker, the global travel is
// read by it and the session bytes are written once before it starts; the
// rest (travel step, step count, limits) is GUI-thread only and asserts so.
// GlobalState.h adds the widget-side values.

int getTouchDisDecimals();
void setTouchDisDecimals(int decimals);

double getGlobalTouchDis();
void setGlobalTouchDis(double mm);

double getQuickTouchPressDis();
double getQuickTouchUpDis();

double getTouchDisPrecision();
void setTouchDisPrecision(double mm);

quint8 getRateOfReturnIndex();
void setRateOfReturnIndex(quint8 index);

int getTouchDisStepCount();
void setTouchDisStepCount(int count);

double getMaxTouchDis();
void setMaxTouchDis(double mm);

double getMinTouchDis();
void setMinTouchDis(double mm);

constexpr int SessionIdSize = 4;
const quint8 *getSessionId();
void setSessionId(const quint8 *bytes);

// Puts every value above back to its start-up value.
void resetSessionStateForTests();
