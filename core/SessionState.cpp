/*
 * Keeps process-wide values behind free functions, in two groups. Values shared with the device
 * worker are atomics and may be used from either thread. The others are plain variables whose
 * accessors go through guiValue() and setGuiValue(), which check for the GUI thread. The setters
 * store what they are given without a range check, so validation is up to the caller.
 */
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
// With the 0.01 step these limits would give 391 positions by travelStepCount(), not the 800
// above.
constexpr double kDefaultMinTouchDis = 0.1;

// Relaxed access is enough for a value that stands alone; it gives no ordering between this value
// and another one.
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

// The widened float is slightly above 0.3, so an exact comparison with the double 0.3 fails;
// mmToUm() still gives 300.
double getQuickTouchPressDis() { return kQuickTouchDefault; }
double getQuickTouchUpDis() { return kQuickTouchDefault; }

double getTouchDisPrecision() { return guiValue(s_touchDisPrecision, Q_FUNC_INFO); }
void setTouchDisPrecision(double mm) { setGuiValue(s_touchDisPrecision, mm, Q_FUNC_INFO); }

quint8 getRateOfReturnIndex() { return s_rateOfReturnIndex.load(std::memory_order_relaxed); }
void setRateOfReturnIndex(quint8 index) { s_rateOfReturnIndex.store(index, std::memory_order_relaxed); }

int getTouchDisStepCount() { return guiValue(s_touchDisStepCount, Q_FUNC_INFO); }
void setTouchDisStepCount(int count) { setGuiValue(s_touchDisStepCount, count, Q_FUNC_INFO); }

double getMaxTouchDis() { return guiValue(s_maxTouchDis, Q_FUNC_INFO); }
void setMaxTouchDis(double mm) { setGuiValue(s_maxTouchDis, mm, Q_FUNC_INFO); }

double getMinTouchDis() { return guiValue(s_minTouchDis, Q_FUNC_INFO); }
void setMinTouchDis(double mm) { setGuiValue(s_minTouchDis, mm, Q_FUNC_INFO); }

// Returns the live array, not a copy, and makes no thread check: a later setSessionId() shows
// through a pointer already handed out.
const quint8 *getSessionId() { return s_sessionId; }
void setSessionId(const quint8 *bytes)
{
    assertGuiThread(Q_FUNC_INFO);
    // Null keeps the earlier bytes. Anything else must point to at least SessionIdSize readable
    // bytes.
    if (bytes)
        std::memcpy(s_sessionId, bytes, SessionIdSize);
}

void resetSessionStateForTests()
{
    assertGuiThread(Q_FUNC_INFO);
    setTouchDisDecimals(kDefaultDecimals);
    setGlobalTouchDis(kDefaultGlobalTouchDis);
    // Plain variables are written directly, as the thread was checked once at the top.
    s_touchDisPrecision = kDefaultPrecision;
    setRateOfReturnIndex(0);
    s_touchDisStepCount = kDefaultStepCount;
    s_maxTouchDis = kDefaultMaxTouchDis;
    s_minTouchDis = kDefaultMinTouchDis;
    std::memset(s_sessionId, 0, SessionIdSize);
}
