#pragma once

#include "KeyInfo.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QtGlobal>

// Process-wide values shared by the window, the pages, the keyboard view and
// the device worker. Nothing is signalled on change: readers fetch a value
// when they need it. Travel values are millimetres. Everything is GUI-thread
// only except the travel decimals and the polling-rate index (written by the
// device worker), the global travel (read by it) and the session id (written
// once before the worker starts).

bool getAdjustingState();
void setAdjustingState(bool running);

bool getKRGBMode();
void setKRGBMode(bool on);

QColor getCurrentColor();
void setCurrentColor(const QColor &color);

int getKeyConfigPage();
void setKeyConfigPage(int page);

int getLightingMode();
void setLightingMode(int mode);

int getTouchDisDecimals();
void setTouchDisDecimals(int decimals);

double getGlobalTouchDis();
void setGlobalTouchDis(double mm);

double getQuickTouchPressDis();
double getQuickTouchUpDis();

int getPerformancePage();
void setPerformancePage(int page);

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

QFont createYaheiFont(int pixelSize);

extern int g_currentLayer;
extern int g_currentKeyboardModel;
extern bool g_bindItemListFull;
extern QMap<int, KeyInfo> g_baseLayerKeyInfos;
