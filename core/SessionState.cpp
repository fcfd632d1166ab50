#include "SessionState.h"

#include "ThreadCheck.h"

#include <atomic>
#include <cstring>

namespace {

constexpr int kDefaultDecimals = 2;
constexpr double kDefaultGlobalTouchDis = 1.5;
// The rapid-trigger defaults are single-precision 0.3, widened.
constexpr double kQuickTouchDefault = static_cast<double>(0.3f);
constexpr double kDefaultPrecision = 0.01;
// Placeholders until the keyboard reports its precision; they need not
// satisfy the step-count relation.
constexpr int kDefaultStepCount = 800;
constexpr double kDefaultMaxTouchDis = 4.0;
constexpr double kDefaultMinTouchDis = 0.1;

std::atomic<int> s_touchDisDecimals{kDefaultDecimals};
// Read by the device worker when it records per-key travel entries.
std::atomic<double> s_globalTouchDis{kDefaultGlobalTouchDis};
double s_touchDisPrecision = kDefaultPrecision;
std::atomic<quint8> s_rateOfReturnIndex{0};
int s_touchDisStepCount = kDefaultStepCount;
double s_maxTouchDis = kDefaultMaxTouchDis;
double s_minTouchDis = kDefaultMinTouchDis;
quint8 s_sessionId[SessionIdSize] = {0, 0, 0, 0};

} // namespace

int getTouchDisDecimals() { return s_touchDisDecimals.load(std::memory_order_relaxed); }
void setTouchDisDecimals(int decimals) { s_touchDisDecimals.store(decimals, std::memory_order_relaxed); }

double getGlobalTouchDis() { return s_globalTouchDis.load(std::memory_order_relaxed); }
void setGlobalTouchDis(double mm) { s_globalTouchDis.store(mm, std::memory_order_relaxed); }

double getQuickTouchPressDis() { return kQuickTouchDefault; }
double getQuickTouchUpDis() { return kQuickTouchDefault; }

double getTouchDisPrecision()
{
    assertGuiThread(Q_FUNC_INFO);
    return s_touchDisPrecision;
}

void setTouchDisPrecision(double mm)
{
    assertGuiThread(Q_FUNC_INFO);
    s_touchDisPrecision = mm;
}

quint8 getRateOfReturnIndex() { return s_rateOfReturnIndex.load(std::memory_order_relaxed); }
void setRateOfReturnIndex(quint8 index) { s_rateOfReturnIndex.store(index, std::memory_order_relaxed); }

int getTouchDisStepCount()
{
    assertGuiThread(Q_FUNC_INFO);
    return s_touchDisStepCount;
}

void setTouchDisStepCount(int count)
{
    assertGuiThread(Q_FUNC_INFO);
    s_touchDisStepCount = count;
}

double getMaxTouchDis()
{
    assertGuiThread(Q_FUNC_INFO);
    return s_maxTouchDis;
}

void setMaxTouchDis(double mm)
{
    assertGuiThread(Q_FUNC_INFO);
    s_maxTouchDis = mm;
}

double getMinTouchDis()
{
    assertGuiThread(Q_FUNC_INFO);
    return s_minTouchDis;
}

void setMinTouchDis(double mm)
{
    assertGuiThread(Q_FUNC_INFO);
    s_minTouchDis = mm;
}

const quint8 *getSessionId() { return s_sessionId; }
void setSessionId(const quint8 *bytes)
{
    assertGuiThread(Q_FUNC_INFO);
    if (bytes)
        std::memcpy(s_sessionId, bytes, SessionIdSize);
}

void resetSessionStateForTests()
{
    assertGuiThread(Q_FUNC_INFO);
    setTouchDisDecimals(kDefaultDecimals);
    setGlobalTouchDis(kDefaultGlobalTouchDis);
    s_touchDisPrecision = kDefaultPrecision;
    setRateOfReturnIndex(0);
    s_touchDisStepCount = kDefaultStepCount;
    s_maxTouchDis = kDefaultMaxTouchDis;
    s_minTouchDis = kDefaultMinTouchDis;
    std::memset(s_sessionId, 0, SessionIdSize);
}
