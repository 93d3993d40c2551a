#pragma once

// The most memory a piece of work took above what the process held before it: the
// kernel's peak resident size (VmHWM), set back to the current size first.

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace PeakMemory {

// A field of /proc/self/status in kB; -1 when it cannot be read.
inline qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The process's peak set back to what it holds now.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

struct Peak
{
    qint64 beforeKb = 0;
    double grownBytes = 0;
    double seconds = 0;
};

// Runs the work and measures its peak; a machine whose peak cannot be reset ends the run.
inline Peak measure(const std::function<void()> &work)
{
    Peak peak;
    if (!resetPeak()) {
        std::printf("the peak cannot be reset here (/proc/self/clear_refs)\n");
        std::exit(1);
    }
    peak.beforeKb = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    work();
    peak.seconds = double(clock.nsecsElapsed()) / 1e9;
    peak.grownBytes = double(statusKb("VmHWM:") - peak.beforeKb) * 1024.0;
    return peak;
}

} // namespace PeakMemory
