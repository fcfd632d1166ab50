#pragma once

#include "TestWaits.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

// A temporary install folder as Tandry leaves it for Update: "sysConfig.ini"
// and the program file, which is one of the fake programs built for the
// tests. Every fake that noted its start in the folder's "marker.log" and
// still runs is killed when the folder goes.
class InstallFolder
{
public:
    struct Marker {
        QString event;   // "start" or "term"
        QString version; // the fake's version
        qint64 pid = 0;
    };

    // A program name no other test run on this machine uses, so that ending
    // programs by name touches only this run's fakes.
    static QString uniqueProgramName();
    static QByteArray readFile(const QString &path);
    // Running, not a zombie.
    static bool isRunning(qint64 pid);

    InstallFolder();
    ~InstallFolder();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QString programName() const { return m_programName; }
    QString programPath() const { return filePath(m_programName); }

    void writeSettings(const QString &programName, const QString &version, const QString &server);
    bool installProgram(const QString &binary);
    // Starts the installed program from the folder, detached as a user would
    // have it, and waits for its start mark; 0 when it did not start.
    qint64 startProgram(bool ignoreTerm = false);

    QList<Marker> markers() const;
    bool hasMarker(const QString &event, const QString &version, qint64 pid) const;
    // Pids of fakes of this version that noted their start and still run.
    QList<qint64> running(const QString &version) const;
    // Waits up to `ms` for a fake of this version to note its start; 0 if none.
    qint64 waitForStart(const QString &version, int ms = kWaitMs) const;

private:
    QTemporaryDir m_dir;
    QString m_programName;
};
