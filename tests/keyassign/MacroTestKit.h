/*
 * Gives macro tests a throwaway working directory, a text notation for macro steps, and answers in
 * place of dialogs and clocks. A MacroSandbox moves the process into a temporary directory and
 * points the MacroRecorderHooks singleton at its own fields: a test sets the answers and times
 * first, runs the code, then reads the collected messages. Steps written as text pass through
 * stepsOf() into a macro file, and describe() turns steps back into text for comparison.
 * ModalBoxAnswerer serves the boxes that really open, from a timer that runs inside their event
 * loop. Directory and hooks are process-wide, so two sandboxes must not live at once.
 */
#pragma once

#include "BindInfo.h"
#include "KeyType.h"
#include "MacroFile.h"
#include "MacroRecorderHooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// "A,DOWN,80;A,UP,120": steps in one comparable line.
inline QString describe(const QList<MACRO_Key> &steps)
{
    QStringList parts;
    for (const MACRO_Key &s : steps)
        parts << s.keyName + QLatin1Char(',') + (s.keyDown ? "DOWN" : "UP") + QLatin1Char(',')
                     + QString::number(s.delay);
    return parts.join(QLatin1Char(';'));
}

// The inverse of describe() for labels without "," or ";".
inline QList<MACRO_Key> stepsOf(const QString &text)
{
    QList<MACRO_Key> steps;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Each step needs its three fields, since at() does not accept an index past the end.
        // "A,DOWN,80" gives key A, pressed, 80; a second field other than DOWN reads as a release.
        const QStringList f = part.split(QLatin1Char(','));
        MACRO_Key step;
        step.keyName = f.at(0);
        step.keyDown = f.at(1) == QLatin1String("DOWN");
        step.delay = f.at(2).toInt();
        steps << step;
    }
    return steps;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");
inline const QByteArray kHeaderLine = QByteArrayLiteral("Key,Key UP/DOWN,Delay(ms)\r\n");

// A working directory of its own (with its "Macro" folder) and hooks that
// answer without a user: messages are collected, the clock is set by hand.
class MacroSandbox
{
public:
    struct Message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };

    MacroSandbox()
        : m_oldDir(QDir::currentPath())
    {
        if (g_keyNameMap.isEmpty())
            initKeyNameMap();
        QDir::setCurrent(m_dir.path());
        QDir().mkdir(QStringLiteral("Macro"));
        // Starting from a reset drops hooks left by an earlier test. The lambdas below capture
        // this, so they must not outlive the sandbox.
        MacroRecorderHooks::reset();
        MacroRecorderHooks &hooks = MacroRecorderHooks::instance();
        hooks.message = [this](QWidget *, QMessageBox::Icon icon, const QString &title, const QString &text) {
            messages.append({icon, title, text});
        };
        hooks.openFileName = [this](QWidget *, const QString &, const QString &, const QString &) {
            return openAnswer;
        };
        hooks.saveFileName = [this](QWidget *, const QString &, const QString &, const QString &) {
            return saveAnswer;
        };
        hooks.now = [this] { return now; };
        hooks.keyClock = [this] { return clock; };
    }
    ~MacroSandbox()
    {
        // Go back before m_dir removes its directory, which happens after this body; some
        // platforms refuse to remove the current directory.
        QDir::setCurrent(m_oldDir);
        MacroRecorderHooks::reset();
    }

    QString macroPath(const QString &name) const
    {
        return m_dir.filePath(QStringLiteral("Macro/") + name + ".csv");
    }
    QString path(const QString &file) const { return m_dir.filePath(file); }
    bool putMacro(const QString &name, const QString &steps) const
    {
        return MacroFile::write(macroPath(name), stepsOf(steps));
    }
    QStringList macroFiles() const
    {
        return QDir(m_dir.filePath(QStringLiteral("Macro"))).entryList(QDir::Files, QDir::Name);
    }

    QList<Message> messages;
    QString openAnswer;
    QString saveAnswer;
    QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    qint64 clock = 1000;

private:
    QString m_oldDir;
    QTemporaryDir m_dir;
};

// Answers every message box that opens modally with a click on `button`, as
// the user would, and keeps "title|text" of each.
class ModalBoxAnswerer : public QObject
{
public:
    explicit ModalBoxAnswerer(QMessageBox::StandardButton button)
        : m_button(button)
    {
        connect(&m_look, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // The timer keeps firing while an answered box is still closing, so the last one is
            // remembered to avoid a second click.
            if (!box || !box->isVisible() || box == m_answered)
                return;
            m_answered = box;
            boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            // The box must carry m_button, as button() returns null for one it lacks.
            QTest::mouseClick(box->button(m_button), Qt::LeftButton);
        });
        m_look.start(5);
    }

    QStringList boxes;

private:
    QMessageBox::StandardButton m_button;
    QTimer m_look;
    // A QPointer turns null when the box is deleted, so a new box at the same address still gets
    // its answer.
    QPointer<QMessageBox> m_answered;
};
