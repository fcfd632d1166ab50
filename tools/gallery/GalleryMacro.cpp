// The macro recorder and the macro panel, in Chinese and in English.

#include "Gallery.h"

#include "MacroFile.h"
#include "MacroManageWindow.h"
#include "MacroRecorderHooks.h"
#include "MacroTableWgt.h"
#include "ProfileFile.h"
#include "ProfileManager.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

namespace {

QList<MACRO_Key> steps(std::initializer_list<std::tuple<const char *, bool, int>> list)
{
    QList<MACRO_Key> result;
    for (const auto &[label, down, delay] : list) {
        MACRO_Key step;
        step.keyName = QString::fromUtf8(label);
        step.keyDown = down;
        step.delay = delay;
        result << step;
    }
    return result;
}

// The caller chooses the timestamp, so the gaps between key events are fixed and do not depend on
// how fast the scene runs.
void key(QWidget *target, QEvent::Type type, int code, ulong at)
{
    QKeyEvent event(type, code, Qt::NoModifier);
    event.setTimestamp(at);
    QApplication::sendEvent(target, &event);
}

// The question a delete asks, as the recorder shows it, for a macro two
// stored profiles play; answered No.
void deleteQuestion()
{
    ProfileManager profiles;
    QDir().mkpath(ProfileManager::profileFolder());
    for (const QString &name : {QStringLiteral("Game"), QStringLiteral("Office work")}) {
        QJsonObject profile = ProfileManager::CreateDefaultProfile();
        // The macro name must match the first macro galleryMacro writes, or these profiles would
        // not refer to a stored macro.
        profile.insert(QStringLiteral("AdvancedKey"),
                       QJsonObject{{QStringLiteral("41"),
                                    QJsonObject{{QStringLiteral("bindItem"), QStringLiteral("MACRO")},
                                                {QStringLiteral("macroName"), QStringLiteral("20240305140709")}}}});
        QString error;
        ProfileFile::write(ProfileManager::profileFolder() + name + QStringLiteral(".kb"), profile, error);
        profiles.ImportProfile(name + QStringLiteral(".kb"));
    }
    MacroManageWindow recorder(nullptr, &profiles);
    recorder.show();
    recorder.macroList->setCurrentRow(0);
    // Selecting a row from code does not make a list widget emit clicked, so the signal is sent by
    // hand for the row just selected.
    emit recorder.macroList->clicked(recorder.macroList->currentIndex());
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The box may not be up yet at this tick; the timer keeps running and looks again 10 ms
        // later.
        if (!box || !box->isVisible())
            return;
        // Stopped before saving, so that a tick arriving while the picture is taken cannot enter
        // this lambda again.
        look.stop();
        gallery::save(box, QStringLiteral("macro-delete-question"));
        box->button(QMessageBox::No)->click();
    });
    // Started before the click, which does not return until the box is answered; the ticks are
    // delivered by the box's own event loop.
    look.start(10);
    recorder.deleteBtn->click();
}

void macroScenes()
{
    deleteQuestion();

    auto *recorder = new MacroManageWindow;
    gallery::save(recorder, QStringLiteral("macro-recorder"));

    // A recording under way: a copy, then Ctrl+C recorded with its pauses.
    recorder->macroList->setCurrentRow(0);
    recorder->recordBtn->click();
    // The times give pauses of 64, 66, 50 and 220 ms. The last key, Up, is pressed but not
    // released, so the picture is taken with a key still down.
    key(recorder, QEvent::KeyPress, Qt::Key_Control, 1000);
    key(recorder, QEvent::KeyPress, Qt::Key_C, 1064);
    key(recorder, QEvent::KeyRelease, Qt::Key_C, 1130);
    key(recorder, QEvent::KeyRelease, Qt::Key_Control, 1180);
    key(recorder, QEvent::KeyPress, Qt::Key_Up, 1400);
    gallery::save(recorder, QStringLiteral("macro-recorder-recording"));
    // The second click on the same button ends the recording before the window is deleted.
    recorder->recordBtn->click();
    delete recorder;

    auto *panel = new MacroTableWgt;
    panel->setStyleSheet(QStringLiteral("MacroTableWgt{background:white;}"));
    // A plain QWidget subclass does not paint a style sheet background by itself; this attribute
    // makes it do so.
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->macroList->setCurrentRow(1);
    gallery::save(panel, QStringLiteral("macro-table"));
    delete panel;
}

void galleryMacro()
{
    // The path is relative, so the folder is made in the current directory, and it must exist
    // before the macro files are written into it.
    QDir().mkdir(QStringLiteral("Macro"));
    const QList<QPair<QString, QList<MACRO_Key>>> macros{
        {QStringLiteral("20240305140709"),
         steps({{"L-Ctrl", true, 40}, {"C", true, 66}, {"C", false, 52}, {"L-Ctrl", false, 10}})},
        {QStringLiteral("20240305141522"),
         steps({{"\u2191", true, 30}, {"\u2191", false, 0}, {"\u2192", true, 4095}, {"\u2192", false, 10}})},
        {QStringLiteral("20240305141522_1"), steps({{"SpaceBar", true, 120}, {"SpaceBar", false, 10}})}};
    for (const auto &macro : macros) {
        MacroFile::write(MacroFile::pathFor(QStringLiteral("Macro"), macro.first), macro.second);
        gallery::userTyped(macro.first);
    }
    // Messages sent through this hook are swallowed, so none can hold up the scenes. The hooks are
    // shared, hence the reset once the pictures are done.
    MacroRecorderHooks::instance().message = [](QWidget *, QMessageBox::Icon, const QString &,
                                                const QString &) {};
    macroScenes();
    MacroRecorderHooks::reset();
}

} // namespace

static const gallery::Scene s_macroScene("macro", galleryMacro);
