#pragma once

#include "KeyInfo.h"
#include "SessionState.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QtGlobal>

// Process-wide values shared by the window, the pages and the keyboard view,
// on top of the session values the device link uses (SessionState.h).
// Nothing is signalled on change: readers fetch a value when they need it.
// Everything declared here is GUI-thread only; the accessors assert so.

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

int getPerformancePage();
void setPerformancePage(int page);

// The program's one font family, for Latin and Chinese text alike; it is
// installed with the system's fonts and asked for by name, and every size
// of the interface is judged with it.
QString programFontFamily();
// The program's font at a pixel size; the keys and the advanced-key page
// draw their labels with it.
QFont createYaheiFont(int pixelSize);

// The Fn layer chosen (0-3): the layer the keyboard area shows and the one
// whose view takes picks. Set by the main window's Fn choice alone; the
// keyboard area shows this layer of whichever model it shows.
extern int g_currentLayer;
extern int g_currentKeyboardModel;
extern bool g_bindItemListFull;
extern QMap<int, KeyInfo> g_baseLayerKeyInfos;

// Puts every global value, the session values included, back to its
// start-up value.
void resetGlobalStateForTests();
