#pragma once

#include <QList>
#include <QString>

// Ends a running program by its executable's file name, in place of the
// Windows "taskkill /F /IM": SIGTERM first, SIGKILL for what is left after
// the grace time. Only processes of this user are touched, never this one.
class ProcessControl
{
public:
    struct Result {
        int found = 0;        // processes that matched at the start
        bool allEnded = true; // none of them is left
    };

    // Running (not zombie) processes of this user, other than this one,
    // whose executable file is named `fileName`.
    static QList<qint64> findByFileName(const QString &fileName);

    static Result endByFileName(const QString &fileName, int graceMs, int waitMs);
};
