#include "GlobalState.h"

#include "ThreadCheck.h"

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

template<typename T>
T guiRead(const T &value, const char *where)
{
    assertGuiThread(where);
    return value;
}

template<typename T>
void guiWrite(T &value, const T &newValue, const char *where)
{
    assertGuiThread(where);
    value = newValue;
}

} // namespace

bool getAdjustingState() { return guiRead(s_adjustingState, Q_FUNC_INFO); }
void setAdjustingState(bool running) { guiWrite(s_adjustingState, running, Q_FUNC_INFO); }

bool getKRGBMode() { return guiRead(s_kRGBMode, Q_FUNC_INFO); }
void setKRGBMode(bool on) { guiWrite(s_kRGBMode, on, Q_FUNC_INFO); }

QColor getCurrentColor() { return guiRead(s_currentColor, Q_FUNC_INFO); }
void setCurrentColor(const QColor &color) { guiWrite(s_currentColor, color, Q_FUNC_INFO); }

int getKeyConfigPage() { return guiRead(s_keyConfigPage, Q_FUNC_INFO); }
void setKeyConfigPage(int page) { guiWrite(s_keyConfigPage, page, Q_FUNC_INFO); }

int getLightingMode() { return guiRead(s_lightingMode, Q_FUNC_INFO); }
void setLightingMode(int mode) { guiWrite(s_lightingMode, mode, Q_FUNC_INFO); }

int getPerformancePage() { return guiRead(s_performancePage, Q_FUNC_INFO); }
void setPerformancePage(int page) { guiWrite(s_performancePage, page, Q_FUNC_INFO); }

QFont createYaheiFont(int pixelSize)
{
    QFont font;
    font.setFamily(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(pixelSize);
    return font;
}

void resetGlobalStateForTests()
{
    assertGuiThread(Q_FUNC_INFO);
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
