// The key test's strip: held keys green, a released one fading white, and a
// strip holding more keys than fit.

#include "Gallery.h"

#include "Hook.h"
#include "KeyTestWgt.h"

#include <QVBoxLayout>

namespace {

// The strip on a white panel, as it stands on the advanced-key page.
QWidget *stripOnPanel(KeyTestWgt *&strip)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("galleryPanel"));
    panel->setStyleSheet(QStringLiteral("QWidget#galleryPanel{background:white;}"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 20, 20, 20);
    strip = new KeyTestWgt;
    layout->addWidget(strip);
    return panel;
}

} // namespace

void galleryKeyTest()
{
    KeyTestWgt *strip = nullptr;
    QWidget *few = stripOnPanel(strip);
    for (Hook::Type t : {Hook::LeftShift, Hook::A, Hook::S, Hook::Pad1, Hook::F10})
        strip->keyPressType(t);
    strip->setFadeInterval(60000); // still white when grabbed
    strip->keyUpType(Hook::S);
    gallery::save(few, QStringLiteral("keytest"));

    QWidget *full = stripOnPanel(strip);
    for (Hook::Type t : {Hook::LeftCtrl, Hook::LeftShift, Hook::LeftAlt, Hook::Q, Hook::W, Hook::E, Hook::R,
                         Hook::Space, Hook::PrintScreen})
        strip->keyPressType(t);
    gallery::save(full, QStringLiteral("keytest-full"));
}

static const gallery::Scene s_keyTestScene("keytest", galleryKeyTest, gallery::Pass::Once);
