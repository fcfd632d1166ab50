#pragma once

// CPU time of a thread of this process, found by its name (Qt names a
// QThread after its class): shared by the worker tests and bench_readout.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <unistd.h>

// Milliseconds of user and system time; -1 when no such thread runs.
inline long threadCpuMs(const QByteArray &threadName)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + "/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != threadName)
            continue;
        QFile stat(tasks.filePath(tid + "/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray text = stat.readAll();
        // After the parenthesised name: state is field 3, utime 14, stime 15.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        const long ticks = fields.value(11).toLong() + fields.value(12).toLong();
        return ticks * 1000 / sysconf(_SC_CLK_TCK);
    }
    return -1;
}
