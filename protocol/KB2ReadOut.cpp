#include "KB2ReadOut.h"
#include "KeyboardAction.h"

namespace {

// No polling rate: the keyboard answers with the one it uses.
constexpr int kAskPollingRate = 7;

} // namespace

void queueReadOut(KeyboardAction &worker)
{
    worker.queryKeyboardName();
    worker.setRateOfReturn(kAskPollingRate);
    worker.queryPrecision();
    worker.queryLayoutRows(0, 1);
    worker.queryLayoutRows(2, 3);
    worker.queryLayoutRows(4, 5);
    worker.readBoardConfig();
}
