#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <ctime>

// The monotonic clock, shared by every process on the machine (the device
// simulator stamps its "done" lines with it).
inline qint64 MonotonicNs()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return qint64(Now.tv_sec) * 1'000'000'000 + Now.tv_nsec;
}

// A memory figure of this process in MB, such as "VmRSS" (resident now) or
// "VmHWM" (resident at most); -1 where the system does not tell.
inline double ProcessMemoryMb(const QByteArray &Field)
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &Line : Status.readAll().split('\n'))
        if (Line.startsWith(QByteArray(Field + ':')))
            return Line.mid(Field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// CPU time the whole process has used, all threads together.
inline double ProcessCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

// What the device simulator reported once a probe's whole plan was sent:
// "done <sent> <ns>".
struct TSimulatorDone
{
    qint64 Sent = 0;
    qint64 LastSentNs = 0;
};

// The first probe's report, and how many probes were answered. When lost
// replies made the program probe again, the last device may come from a
// later burst, so the time from the first burst's end covers the repeats.
struct TSimulatorBursts
{
    TSimulatorDone First;
    int Count = 0;
};

inline TSimulatorBursts SimulatorBursts(const QStringList &SimulatorOutput)
{
    TSimulatorBursts Bursts;
    for (const QString &Line : SimulatorOutput) {
        const QStringList Parts = Line.split(u' ');
        if (Parts.size() == 3 && Parts[0] == u"done" && Bursts.Count++ == 0)
            Bursts.First = {Parts[1].toLongLong(), Parts[2].toLongLong()};
    }
    return Bursts;
}
