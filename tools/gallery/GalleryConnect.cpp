// The main window reading the simulated keyboard (run the gallery with
// LD_LIBRARY_PATH=<build>/simkbd, else these scenes are skipped): a 104-key
// keyboard with a few keys set up, read out and shown on the lighting,
// performance and advanced-key pages; a read-out that failed half-way, with
// its toast; and a keyboard in its bootloader. In Chinese and in English.

#include "Gallery.h"
#include "GalleryProgram.h"

#include "MainWindowTestKit.h"
#include "TestKeyIds.h"

#include <QMessageBox>
#include <QToolButton>

#include <cstdio>

namespace {

// W a travel of its own, A and D rapid trigger, Q held for L-Ctrl, Esc muting
// on Fn layer 1.
bool setUpKeyboard(SimKeyboardWriter &writer)
{
    const auto at = &SimKeyboardWriter::indexOf;
    if (!writer.writeKeys({{at(kW), KB2ParamKeyMode, 0x10},
                           {at(kW), KB2ParamTravel, 1200},
                           {at(kA), KB2ParamKeyMode, 0x20},
                           {at(kA), KB2ParamTravel, 500},
                           {at(kA), 20, 150},
                           {at(kA), 21, 250},
                           {at(kD), KB2ParamKeyMode, 0x20},
                           {at(kD), KB2ParamTravel, 800},
                           {at(kEsc), 1, kb2DefaultKeyValueMap().value(kMute)}}))
        return false;
    return writer.writeModTap(kQ, kLCtrl, kQ, 30);
}

void readOutConnected(const QString &language)
{
    MainWindowTestKit kit;
    gallery::prepareProgramFolder(language);
    SimKbdControl::plug();
    if (!setUpKeyboard(kit.writer())) {
        std::fprintf(stderr, "gallery: the simulated keyboard did not take its settings\n");
        return;
    }
    MainWindow *window = kit.start();
    if (!kit.waitForReadOut()) {
        std::fprintf(stderr, "gallery: the simulated keyboard was not read out\n");
        return;
    }
    gallery::save(window, QStringLiteral("connect_readout_lighting"));
    const QList<QToolButton *> pages = window->findChildren<QToolButton *>(QStringLiteral("menuBtn"));
    pages.value(1)->click();
    gallery::save(window, QStringLiteral("connect_readout_performance"));
    pages.value(3)->click();
    gallery::save(window, QStringLiteral("connect_readout_advanced"));
    window->close();
}

void failedReadOut(const QString &language)
{
    MainWindowTestKit kit;
    gallery::prepareProgramFolder(language);
    SimKbdControl::addFault(0x23, SimKbdControl::NoReply);
    MainWindow *window = kit.start();
    // Shown first, so the toast finds the keyboard area laid out.
    window->show();
    if (!kit.waitForReadOut() || !kit.readOutFailed()) {
        std::fprintf(stderr, "gallery: the failing read-out did not end as failed\n");
        return;
    }
    gallery::save(window, QStringLiteral("connect_failed"));
    window->close();
}

// A keyboard in its bootloader: the status asks for a firmware update.
void bootloader(const QString &language)
{
    MainWindowTestKit kit;
    gallery::prepareProgramFolder(language);
    SimKbdControl::setBootloader(true);
    kit.answer(QMessageBox::No);
    MainWindow *window = kit.start();
    window->show();
    if (!gallery::waitFor([&kit] { return !kit.questions().isEmpty(); })) {
        std::fprintf(stderr, "gallery: the keyboard in its bootloader was not noticed\n");
        return;
    }
    gallery::save(window, QStringLiteral("connect_bootloader"));
    window->close();
}

void galleryConnect()
{
    if (!SimKbdControl::available()) {
        std::fprintf(stderr, "gallery: connect scenes skipped (no simulated keyboard on LD_LIBRARY_PATH)\n");
        return;
    }
    readOutConnected(gallery::language());
    failedReadOut(gallery::language());
    bootloader(gallery::language());
}

} // namespace

static const gallery::Scene s_connectScene("connect", galleryConnect);
