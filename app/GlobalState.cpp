/*
 * Holds the interface's shared settings as process-wide variables and hands them out through small
 * accessors. The s_ values can be reached only through these get and set pairs, which pass their
 * own name along for the GUI-thread check. The g_ values are plain globals that callers read and
 * write directly, without that check. A setter tells nobody, so a reader sees a change at its next
 * call.
 */
#include "GlobalState.h"

#include "ThreadCheck.h"

int g_currentLayer = 0;
int g_currentKeyboardModel = 0;
bool g_bindItemListFull = false;
QMap<int, KeyInfo> g_baseLayerKeyInfos;

namespace {

// The same colour as KeyInfo::plainColor().
const QColor kDefaultColor(245, 247, 250);

bool s_adjustingState = false;
bool s_kRGBMode = true;
QColor s_currentColor = kDefaultColor;
int s_keyConfigPage = 0;
int s_lightingMode = 0;
int s_performancePage = 0;

} // namespace

bool getAdjustingState() { return guiValue(s_adjustingState, Q_FUNC_INFO); }
void setAdjustingState(bool running) { setGuiValue(s_adjustingState, running, Q_FUNC_INFO); }

bool getKRGBMode() { return guiValue(s_kRGBMode, Q_FUNC_INFO); }
void setKRGBMode(bool on) { setGuiValue(s_kRGBMode, on, Q_FUNC_INFO); }

QColor getCurrentColor() { return guiValue(s_currentColor, Q_FUNC_INFO); }
void setCurrentColor(const QColor &color) { setGuiValue(s_currentColor, color, Q_FUNC_INFO); }

int getKeyConfigPage() { return guiValue(s_keyConfigPage, Q_FUNC_INFO); }
void setKeyConfigPage(int page) { setGuiValue(s_keyConfigPage, page, Q_FUNC_INFO); }

int getLightingMode() { return guiValue(s_lightingMode, Q_FUNC_INFO); }
void setLightingMode(int mode) { setGuiValue(s_lightingMode, mode, Q_FUNC_INFO); }

int getPerformancePage() { return guiValue(s_performancePage, Q_FUNC_INFO); }
void setPerformancePage(int page) { setGuiValue(s_performancePage, page, Q_FUNC_INFO); }

QString programFontFamily() { return QStringLiteral("Noto Sans CJK SC"); }

QFont createYaheiFont(int pixelSize)
{
    QFont font;
    font.setFamily(programFontFamily());
    font.setPixelSize(pixelSize);
    return font;
}

// Repeats the start-up values given above, so a changed initial value has to be changed here too.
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
