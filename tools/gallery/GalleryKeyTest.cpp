// The key test's strip: held keys green, a released one fading white, and a
// strip holding more keys than fit.

#include "Hook.h"
#include "KeyTestWgt.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

void saveKeyTest(QWidget *widget, const QDir &out, const QString &name)
{
    widget->show();
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (!widget->grab().save(path))
        std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(path));
}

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

void galleryKeyTest(const QDir &out)
{
    KeyTestWgt *strip = nullptr;
    QWidget *few = stripOnPanel(strip);
    for (Hook::Type t : {Hook::LeftShift, Hook::A, Hook::S, Hook::Pad1, Hook::F10})
        strip->keyPressType(t);
    strip->setFadeInterval(60000); // still white when grabbed
    strip->keyUpType(Hook::S);
    saveKeyTest(few, out, QStringLiteral("keytest"));

    QWidget *full = stripOnPanel(strip);
    for (Hook::Type t : {Hook::LeftCtrl, Hook::LeftShift, Hook::LeftAlt, Hook::Q, Hook::W, Hook::E, Hook::R,
                         Hook::Space, Hook::PrintScreen})
        strip->keyPressType(t);
    saveKeyTest(full, out, QStringLiteral("keytest-full"));
}
