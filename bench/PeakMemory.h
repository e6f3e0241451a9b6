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

// Starts the peak (VmHWM) again from the memory held now, so that what a step takes at its peak is
// told apart from what came before it (Linux: "5" to /proc/self/clear_refs); false where it cannot.
inline bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}
