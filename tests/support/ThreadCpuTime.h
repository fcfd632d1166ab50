#pragma once

// CPU time and waits of a thread of this process, found by its name (Qt
// names a QThread after its class): shared by the worker tests and
// bench_readout.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <unistd.h>

// A file of the thread's /proc folder; empty when no such thread runs.
inline QByteArray threadProcFile(const QByteArray &threadName, const char *file)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + "/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != threadName)
            continue;
        QFile data(tasks.filePath(tid + QLatin1Char('/') + QLatin1String(file)));
        return data.open(QIODevice::ReadOnly) ? data.readAll() : QByteArray();
    }
    return {};
}

// Milliseconds of user and system time; -1 when no such thread runs.
inline long threadCpuMs(const QByteArray &threadName)
{
    const QByteArray text = threadProcFile(threadName, "stat");
    if (text.isEmpty())
        return -1;
    // After the parenthesised name: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const long ticks = fields.value(11).toLong() + fields.value(12).toLong();
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// How often the thread gave up the processor to wait (a sleep, a lock, a
// condition); -1 when no such thread runs.
inline long threadWaits(const QByteArray &threadName)
{
    constexpr char kKey[] = "voluntary_ctxt_switches:";
    for (const QByteArray &line : threadProcFile(threadName, "status").split('\n')) {
        if (line.startsWith(kKey))
            return line.mid(int(sizeof kKey) - 1).trimmed().toLong();
    }
    return -1;
}
