#pragma once
// The process's memory from /proc/self/status, in KiB; -1 where /proc is not there.
#include <QFile>

inline long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The peak resident memory so far (VmHWM).
inline long peakKiB() { return statusKiB("VmHWM:"); }
// The resident memory now (VmRSS).
inline long residentKiB() { return statusKiB("VmRSS:"); }
