#pragma once

#include <QDateTime>
#include <QMessageBox>
#include <QSet>
#include <QString>

#include <functional>

class QWidget;

// How the macro recorder asks and tells the user, and where it reads the
// time; tests replace these so that nothing waits for a click or a clock.
struct MacroRecorderHooks {
    using Message = std::function<void(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                       const QString &text)>;
    using FileName = std::function<QString(QWidget *parent, const QString &caption, const QString &dir,
                                           const QString &filter)>;

    using Question = std::function<QMessageBox::StandardButton(QWidget *parent, const QString &title,
                                                               const QString &text)>;

    Message message;
    // Yes or No; closing the box is No.
    Question question;
    FileName openFileName;
    FileName saveFileName;
    std::function<QDateTime()> now;
    // Milliseconds for key events that carry no timestamp of their own.
    std::function<qint64()> keyClock;
    // Bad macro files already shown to the user in this run.
    QSet<QString> reportedFolderProblems;

    static MacroRecorderHooks &instance();
    static void reset();
};
