#include "GlobalState.h"

int g_currentLayer = 0;
int g_currentKeyboardModel = 0;
bool g_bindItemListFull = false;
QMap<int, KeyInfo> g_baseLayerKeyInfos;

namespace {

const QColor kDefaultColor(245, 247, 250);

bool s_adjustingState = false;
bool s_kRGBMode = true;
QColor s_currentColor = kDefaultColor;
int s_keyConfigPage = 0;
int s_lightingMode = 0;
int s_performancePage = 0;

} // namespace

bool getAdjustingState() { return s_adjustingState; }
void setAdjustingState(bool running) { s_adjustingState = running; }

bool getKRGBMode() { return s_kRGBMode; }
void setKRGBMode(bool on) { s_kRGBMode = on; }

QColor getCurrentColor() { return s_currentColor; }
void setCurrentColor(const QColor &color) { s_currentColor = color; }

int getKeyConfigPage() { return s_keyConfigPage; }
void setKeyConfigPage(int page) { s_keyConfigPage = page; }

int getLightingMode() { return s_lightingMode; }
void setLightingMode(int mode) { s_lightingMode = mode; }

int getPerformancePage() { return s_performancePage; }
void setPerformancePage(int page) { s_performancePage = page; }

QFont createYaheiFont(int pixelSize)
{
    QFont font;
    font.setFamily(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(pixelSize);
    return font;
}

void resetGlobalStateForTests()
{
    resetSessionStateForTests();
    g_currentLayer = 0;
    g_currentKeyboardModel = 0;
    g_bindItemListFull = false;
    g_baseLayerKeyInfos.clear();
    s_adjustingState = false;
    s_kRGBMode = true;
    s_currentColor = kDefaultColor;
    s_keyConfigPage = 0;
    s_lightingMode = 0;
    s_performancePage = 0;
}
