// Changes the keyboard refused: a key's own travel on the keyboard view and
// a new MT binding on the advanced-key page, each back at what the keyboard
// holds, with the toast that says so; in Chinese and English.

#include "Gallery.h"

#include "AdvanceKeySetWindow.h"
#include "AdvancedKeySetPageWgt.h"
#include "GlobalState.h"
#include "KeyboardBtn.h"
#include "ProfileManager.h"
#include "RecordingModel.h"
#include "SessionState.h"
#include "SignalObject.h"
#include "TestKeyIds.h"
#include "TestKeyboardWgt.h"
#include "ToastTip.h"
#include "TravelUnits.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shows the hub's toasts on `area`, as the main window does on itself.
void showToastsOn(SignalObject &hub, QWidget *area)
{
    QObject::connect(&hub, &SignalObject::sigShowToastTip, area,
                     [area](ToastType type, ToastPosition position, const QString &text, int) {
                         (new ToastTip(type, position, text, 60000, area))->show();
                     });
}

void keyboardView()
{
    setKeyConfigPage(1);
    setPerformancePage(0);
    setGlobalTouchDis(2.0);
    applyTouchDisPrecision(10, 100, 4000);
    SignalObject hub;
    ProfileManager profiles;
    RecordingModel device;
    KeyboardViewLinks links;
    links.device = &device;
    links.profiles = &profiles;
    links.hub = &hub;
    QWidget *area = gallery::panel();
    auto *layout = new QVBoxLayout(area);
    auto *view = new TestKeyboardWgt(area, links);
    view->setLayerType(0);
    layout->addWidget(view);
    showToastsOn(hub, area);
    area->show();

    view->setKeyOptional(true);
    view->keyButton(kA)->setKeyChecked(true);
    emit hub.sigModifyChoosedKeyTouch(1.23);
    device.answerCommits(KB2ChangeResult::Refused);
    gallery::waitFor([area] { return area->findChild<ToastTip *>() != nullptr; });
    gallery::save(area, QStringLiteral("refusedwrite_keyboard"));
    delete area;
    setKeyConfigPage(0);
}

void advancedPage()
{
    SignalObject hub;
    ProfileManager profiles;
    RecordingModel device;
    AdvancedKeySetPageWgt page(nullptr, nullptr, &profiles, &hub, &device);
    page.setObjectName(QStringLiteral("advancedPage"));
    page.setAttribute(Qt::WA_StyledBackground);
    page.setStyleSheet(QStringLiteral("QWidget#advancedPage{background:white;}"));
    page.setFixedSize(1150, 500);
    showToastsOn(hub, &page);
    page.show();
    // The keyboard holds an END binding on S; an MT binding on A is refused.
    KeyInfo end(kS);
    end.keyType = kS;
    end.endInfo = {kS, kY};
    emit hub.sigDeviceAdvanceBind(end, BindEND);
    KeyInfo a(kA);
    a.keyType = kA;
    emit hub.sigAddAdvanceBind(a, BindMT);
    if (AdvanceKeySetWindow *window = page.currentSetWindow())
        window->headerOkBtn->click();
    device.answerCommits(KB2ChangeResult::Refused);
    gallery::waitFor([&page] { return page.findChild<ToastTip *>() != nullptr; });
    gallery::save(&page, QStringLiteral("refusedwrite_advancedkeys"));
}

void galleryRefusedWrites()
{
    keyboardView();
    advancedPage();
}

} // namespace

static const gallery::Scene s_refusedWritesScene("refusedwrites", galleryRefusedWrites);
