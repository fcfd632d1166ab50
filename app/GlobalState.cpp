#include "GlobalState.h"

#include <atomic>
#include <cstring>

int g_currentLayer = 0;
int g_currentKeyboardModel = 0;
bool g_bindItemListFull = false;
QMap<int, KeyInfo> g_baseLayerKeyInfos;

namespace {

bool s_adjustingState = false;
bool s_kRGBMode = true;
QColor s_currentColor(245, 247, 250);
int s_keyConfigPage = 0;
int s_lightingMode = 0;
std::atomic<int> s_touchDisDecimals{2};
// Read by the device worker when it records per-key travel entries.
std::atomic<double> s_globalTouchDis{1.5};
// The rapid-trigger defaults are single-precision 0.3, widened.
constexpr double kQuickTouchDefault = static_cast<double>(0.3f);
int s_performancePage = 0;
double s_touchDisPrecision = 0.01;
std::atomic<quint8> s_rateOfReturnIndex{0};
// Placeholders until the keyboard reports its precision; they need not
// satisfy the step-count relation.
int s_touchDisStepCount = 800;
double s_maxTouchDis = 4.0;
double s_minTouchDis = 0.1;
quint8 s_sessionId[SessionIdSize] = {0, 0, 0, 0};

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

int getTouchDisDecimals() { return s_touchDisDecimals.load(std::memory_order_relaxed); }
void setTouchDisDecimals(int decimals) { s_touchDisDecimals.store(decimals, std::memory_order_relaxed); }

double getGlobalTouchDis() { return s_globalTouchDis.load(std::memory_order_relaxed); }
void setGlobalTouchDis(double mm) { s_globalTouchDis.store(mm, std::memory_order_relaxed); }

double getQuickTouchPressDis() { return kQuickTouchDefault; }
double getQuickTouchUpDis() { return kQuickTouchDefault; }

int getPerformancePage() { return s_performancePage; }
void setPerformancePage(int page) { s_performancePage = page; }

double getTouchDisPrecision() { return s_touchDisPrecision; }
void setTouchDisPrecision(double mm) { s_touchDisPrecision = mm; }

quint8 getRateOfReturnIndex() { return s_rateOfReturnIndex.load(std::memory_order_relaxed); }
void setRateOfReturnIndex(quint8 index) { s_rateOfReturnIndex.store(index, std::memory_order_relaxed); }

int getTouchDisStepCount() { return s_touchDisStepCount; }
void setTouchDisStepCount(int count) { s_touchDisStepCount = count; }

double getMaxTouchDis() { return s_maxTouchDis; }
void setMaxTouchDis(double mm) { s_maxTouchDis = mm; }

double getMinTouchDis() { return s_minTouchDis; }
void setMinTouchDis(double mm) { s_minTouchDis = mm; }

const quint8 *getSessionId() { return s_sessionId; }
void setSessionId(const quint8 *bytes)
{
    if (bytes)
        std::memcpy(s_sessionId, bytes, SessionIdSize);
}

QFont createYaheiFont(int pixelSize)
{
    QFont font;
    font.setFamily(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(pixelSize);
    return font;
}
