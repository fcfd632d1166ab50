/*
 * Holds one process-wide set of replaceable functions for dialogs and clocks, filled with the real
 * ones. The set is built when instance() is first called, and reset() assigns fresh defaults into
 * that same object, so references taken earlier stay valid.
 */
#include "MacroRecorderHooks.h"

#include <QElapsedTimer>
#include <QFileDialog>

namespace {

MacroRecorderHooks defaults()
{
    MacroRecorderHooks hooks;
    hooks.message = [](QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text) {
        QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
        box.exec();
    };
    hooks.question = [](QWidget *parent, const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::No;
    };
    hooks.openFileName = [](QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    };
    hooks.saveFileName = [](QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    };
    hooks.now = [] { return QDateTime::currentDateTime(); };
    hooks.keyClock = [] {
        // The timer is static, so it starts on the first call and runs on through reset(). That
        // first call reads 0 and returns 1.
        static QElapsedTimer timer;
        if (!timer.isValid())
            timer.start();
        return timer.elapsed() + 1; // never 0
    };
    return hooks;
}

} // namespace

MacroRecorderHooks &MacroRecorderHooks::instance()
{
    static MacroRecorderHooks hooks = defaults();
    return hooks;
}

// Replacing the whole object also empties reportedFolderProblems.
void MacroRecorderHooks::reset() { instance() = defaults(); }
