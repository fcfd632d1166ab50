// The performance page in its container: the travel sub-page (with a rapid-
// trigger key checked, so the distances show), the advanced sub-page and
// the calibration sub-page, in Chinese and in English.

#include "Gallery.h"

#include "KB2Records.h"
#include "KB2Request.h"
#include "KeyConfigWgt.h"
#include "KeyboardAction.h"
#include "PerformancePageWgt.h"
#include "ProfileManager.h"
#include "SessionState.h"
#include "SignalObject.h"
#include "SwitchControl.h"
#include "TravelUnits.h"

#include <QToolButton>

namespace {

// What the keyboard reports after a connection: 0.01 mm steps from 0.1 to
// 4.0 mm, a global travel of 1.8 mm and dead zones of 0.2 and 0.35 mm.
void readOutPerformance()
{
    KeyboardAction *worker = KeyboardAction::instance();
    setTouchDisDecimals(travelDecimalsForStep(10));
    emit worker->sigKB2PrecisionData(0.01, 100, 4000);
    STU_BoardFromDB db;
    db.gdBi = 1800;
    db.dt_dB = 200;
    db.dt_RdB = 350;
    worker->model()->markRecordRead(KB2ReqSensitivity);
    emit worker->sigKB2Sensitivity(QVariant::fromValue(db));
}

void shootSubPages(KeyConfigWgt *container, SignalObject *hub)
{
    const QList<QToolButton *> menu =
        container->findChild<PerformancePageWgt *>()->findChildren<QToolButton *>("PerformancePageMenuBtn");
    const QStringList names{QStringLiteral("travel"), QStringLiteral("advanced"),
                            QStringLiteral("calibration")};
    for (int page = 0; page < menu.size(); ++page) {
        menu.at(page)->click();
        if (page == 0) {
            // A checked key with rapid trigger: the switch turns on and shows
            // the two distances.
            emit hub->sigHasKeyCheck(1);
            emit hub->sigUpdateSignalSliderValue(1.2);
            emit hub->sigUpdateQuickSliderValue(0.3, 0.5);
        }
        gallery::settle(400); // switch animations
        gallery::save(container, QStringLiteral("performance_%1").arg(names.at(page)));
    }
    menu.at(0)->click();
}

} // namespace

void galleryPerformance()
{
    SignalObject hub;
    ProfileManager profiles;
    auto *container = new KeyConfigWgt(nullptr, nullptr, &profiles, &hub);
    container->setFixedSize(1150, 450);
    emit hub.sigChangePage(1);
    // Before the keyboard reported its sensitivity: nothing to change yet.
    gallery::settle(100);
    gallery::save(container, QStringLiteral("performance_unread"));
    readOutPerformance();
    container->findChild<SwitchControl *>(QStringLiteral("triggerOptSwitch"))->setToggle(true);
    shootSubPages(container, &hub);
    delete container;
}

static const gallery::Scene s_performanceScene("performance", galleryPerformance);
