// The custom-key page as the main window shows it: inside the page container
// at its fixed size, each tab of its key picker, in Chinese and in English;
// and the page alone on a larger area, to show it stays centred.

#include "Gallery.h"

#include "CustomKeySetPageWgt.h"
#include "KeyChooseWgt.h"
#include "KeyConfigWgt.h"
#include "KeyType.h"
#include "ProfileManager.h"
#include "SignalObject.h"

#include <QAbstractButton>

namespace {

constexpr int kCustomKeyPage = 2;

void inContainer()
{
    static const char *const names[] = {"basic", "extended", "light", "control"};
    SignalObject hub;
    ProfileManager profiles;
    KeyConfigWgt container(nullptr, nullptr, &profiles, &hub);
    container.setFixedSize(1150, 450);
    emit hub.sigChangePage(kCustomKeyPage);
    auto *picker = container.findChild<KeyChooseWgt *>();
    for (int page = KeyChooseWgt::BasicPage; page <= KeyChooseWgt::ControlPage; ++page) {
        picker->menuButton(KeyChooseWgt::Page(page))->click();
        gallery::save(&container, QStringLiteral("customkeys-%1").arg(QLatin1String(names[page])));
    }
}

void pageAlone()
{
    SignalObject hub;
    QWidget *back = gallery::panel(QStringLiteral("white"));
    back->setFixedSize(1300, 520);
    auto *page = new CustomKeySetPageWgt(back, &hub);
    page->setFixedSize(back->size());
    gallery::save(back, QStringLiteral("customkeys-alone"));
    delete back;
}

void galleryCustomKeys()
{
    inContainer();
    pageAlone();
}

} // namespace

static const gallery::Scene s_customKeysScene("customkeys", galleryCustomKeys);
