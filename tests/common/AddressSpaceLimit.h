#pragma once

// Holds the process to the address space it has now plus some room (RLIMIT_AS), as a
// computer with little memory would: for a child process (ChildProcess.h), since the
// limit stays for the rest of the process's life.

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

namespace AddressSpaceLimit {

// The process's address space in bytes; -1 when it cannot be read.
inline qint64 held()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// False when the limit could not be set.
inline bool allowMore(qint64 roomBytes)
{
    const qint64 now = held();
    if (now <= 0)
        return false;
    const rlimit limit{rlim_t(now + roomBytes), rlim_t(now + roomBytes)};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

} // namespace AddressSpaceLimit
