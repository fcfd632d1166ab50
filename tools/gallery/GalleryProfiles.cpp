// Profiles applied through the main window, against the simulated keyboard
// (run the gallery with LD_LIBRARY_PATH=<build>/simkbd, else these scenes
// are skipped): a profile with remaps, travel and advanced keys applied and
// shown, the progress popup part-way, the warning after a profile whose
// macro file is missing, the questions and toasts of the profile column.
// In Chinese and in English.

#include "Gallery.h"
#include "GalleryProgram.h"

#include "FileItemWgt.h"
#include "FileListWgt.h"
#include "MainWindowTestKit.h"
#include "ProfileFile.h"
#include "SendDataProgress.h"
#include "TestKeyIds.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QToolButton>

#include <cstdio>

namespace {

QString id(int key) { return QString::number(key); }

// Q and W muted, W a travel of its own, S rapid trigger, E a toggle, A and
// D a SOCD pair, Q a macro named `macro`.
QJsonObject gameProfile(const QString &macro)
{
    const QJsonObject touch{{id(kW), QJsonObject{{"work-mode", 1}, {"keyTouchDis", 1200}}},
                            {id(kS), QJsonObject{{"work-mode", 2},
                                                 {"keyTouchDis", 800},
                                                 {"quickTouchPressDis", 150},
                                                 {"quickTouchUpDis", 250}}}};
    const QJsonObject advanced{
        {id(kE), QJsonObject{{"bindItem", "TGL"}, {"switchType", kMute}, {"delay", 200}}},
        {id(kA), QJsonObject{{"bindItem", "SOCD"}, {"switchType", kD}}},
        {id(kD), QJsonObject{{"bindItem", "SOCD"}, {"switchType", kA}}},
        {id(kQ), QJsonObject{{"bindItem", "MACRO"}, {"macroName", macro}}}};
    return {{"KeyboardRGB", QJsonObject{{"rgb-mode", 6}, {"rgb-luminance", 3}}},
            {"KeyCustom", QJsonObject{{"fn0-layout", QJsonObject{{id(kW), kMute}}}}},
            {"KeyTouchDB", touch},
            {"AdvancedKey", advanced}};
}

bool storeProfiles(const QString &folder)
{
    QDir(folder).mkpath(QStringLiteral("LocalProfile"));
    QDir(folder).mkpath(QStringLiteral("Macro"));
    QFile macro(folder + QStringLiteral("/Macro/burst.csv"));
    QString error;
    return macro.open(QIODevice::WriteOnly)
           && macro.write("Key,Key UP/DOWN,Delay(ms)\r\nA,DOWN,10\r\nA,UP,10\r\n") > 0
           && ProfileFile::write(folder + QStringLiteral("/LocalProfile/game.kb"), gameProfile("burst"),
                                 error)
           && ProfileFile::write(folder + QStringLiteral("/LocalProfile/no macro file.kb"),
                                 gameProfile("gone"), error);
}

void clickRow(MainWindow *window, int row)
{
    // The press selects the row, the release applies its profile.
    window->findChild<FileListWgt *>()->setCurrentRow(row);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(window->findChild<FileListWgt *>()->rowWidget(row), &release);
    // A click counts once no second one can make it a double-click.
    gallery::settle(QApplication::doubleClickInterval() + 100);
}

QString translated(const char *text) { return QCoreApplication::translate("MainWindow", text); }

// The window's own questions are information boxes; shown here as the
// window would show them.
void saveQuestion(MainWindow *window, const QString &title, const QString &text,
                  QMessageBox::StandardButtons buttons, const QString &name)
{
    QMessageBox box(QMessageBox::Information, title, text, buttons, window);
    gallery::save(&box, name);
}

void profiles(const QString &language)
{
    MainWindowTestKit kit;
    gallery::prepareProgramFolder(language);
    if (!storeProfiles(kit.folder())) {
        std::fprintf(stderr, "gallery: the profiles were not stored\n");
        return;
    }
    MainWindow *window = kit.start();
    window->show();
    if (!kit.waitForReadOut()) {
        std::fprintf(stderr, "gallery: the simulated keyboard was not read out\n");
        return;
    }
    kit.answer(QMessageBox::Yes);

    // Applied: the custom-key page shows the remap, the view the rest.
    clickRow(window, 0);
    gallery::settle(500);
    window->findChildren<QToolButton *>(QStringLiteral("menuBtn")).value(2)->click();
    gallery::save(window, QStringLiteral("profiles_applied"));

    // The popup part-way, as the keyboard view leaves it between sections.
    SendDataProgress *popup = SendDataProgress::instance();
    popup->show();
    popup->setText(QCoreApplication::translate("KeyboardBaseWgt", "正在下发高级键数据，请稍等..."));
    popup->setValue(90);
    gallery::save(window, QStringLiteral("profiles_progress"));
    popup->setValue(100);
    gallery::settle(500);

    // A profile whose macro file is gone: the rest applied, then told.
    clickRow(window, 1);
    // Told once the keyboard answered the rest of the profile.
    const auto refused = [window] {
        return window->findChildren<QMessageBox *>(QStringLiteral("profileBindingsRefused"));
    };
    if (!gallery::waitFor([&refused] { return !refused().isEmpty(); }))
        std::fprintf(stderr, "gallery: the missing macro file was not told\n");
    for (QMessageBox *box : refused()) {
        gallery::save(box, QStringLiteral("profiles_macro_missing"));
        box->close();
        box->deleteLater();
    }

    saveQuestion(window, translated("提示"), translated("键盘未连接，无法应用配置。"), QMessageBox::Ok,
                 QStringLiteral("profiles_no_keyboard"));
    saveQuestion(window, translated("覆盖已有配置"),
                 translated("配置") + QStringLiteral("game") + translated("已存在，是否覆盖该配置？"),
                 QMessageBox::Yes | QMessageBox::No, QStringLiteral("profiles_overwrite"));

    // The toasts of a refused name and a refused import.
    window->setNameDialog([](QWidget *) { return QStringLiteral("../game"); });
    window->setOpenFileDialog([&kit](QWidget *, const QString &, const QString &, const QString &) {
        return kit.folder() + "/x.txt";
    });
    for (QToolButton *button : window->findChildren<QToolButton *>()) {
        if (button->toolTip() == translated("保存配置文件"))
            button->click();
    }
    gallery::settle(600);
    gallery::save(window, QStringLiteral("profiles_bad_name"));
    gallery::settle(3500);
    for (QToolButton *button : window->findChildren<QToolButton *>()) {
        if (button->toolTip() == translated("导入外部配置文件"))
            button->click();
    }
    gallery::settle(600);
    gallery::save(window, QStringLiteral("profiles_not_kb"));
    window->close();
}

void galleryProfiles()
{
    if (!SimKbdControl::available()) {
        std::fprintf(stderr, "gallery: profile scenes skipped (no simulated keyboard on LD_LIBRARY_PATH)\n");
        return;
    }
    profiles(gallery::language());
}

} // namespace

static const gallery::Scene s_profilesScene("profiles", galleryProfiles);
