#pragma once

#include "AdvanceKeySetWindow.h"
#include "KeyInfo.h"
#include "SessionState.h"
#include "TestKeyIds.h"
#include "TravelUnits.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

// The key at position `own`, carrying `assigned` on its layer.
inline KeyInfo keyAt(int own, int assigned)
{
    KeyInfo info;
    info.firstType = own;
    info.keyType = assigned;
    return info;
}

// 0.1 .. 4.0 mm in 0.01 mm steps, two decimals: positions 1 .. 391.
inline void useTypicalTravel()
{
    resetSessionStateForTests();
    QVERIFY(applyTouchDisPrecision(10, 100, 4000));
    setTouchDisDecimals(2);
}

// What a click on the header's OK did: commits, whether the window stayed
// up, and the text of the message it showed (closed afterwards).
struct OkResult {
    int commits = 0;
    bool visible = false;
    QString message;
};

inline OkResult clickOk(AdvanceKeySetWindow &window)
{
    QSignalSpy commits(&window, &PopWindow::sigCommit);
    window.show();
    QTest::mouseClick(window.headerOkBtn, Qt::LeftButton);
    OkResult result;
    result.commits = commits.count();
    result.visible = window.isVisible();
    if (auto *box = window.findChild<QMessageBox *>()) {
        result.message = box->text();
        delete box;
    }
    return result;
}
