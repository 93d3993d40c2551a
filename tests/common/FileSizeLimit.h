#pragma once

// The process's file size limit lowered for one scope: a write past it fails in the
// kernel with EFBIG, as a write on a full disk fails with ENOSPC. It stands in for a full
// disk without privileges or file permissions (the suite may run as root). The signal
// the kernel sends with the failure is ignored meanwhile, so the write just fails.

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        m_ok = ::sigaction(SIGXFSZ, &ignore, &m_previousSignal) == 0 && ::getrlimit(RLIMIT_FSIZE, &m_previous) == 0;
        rlimit small = m_previous;
        small.rlim_cur = bytes;
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        ::sigaction(SIGXFSZ, &m_previousSignal, nullptr);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // Whether the limit is in force.
    bool ok() const { return m_ok; }

private:
    struct sigaction m_previousSignal {};
    rlimit m_previous {};
    bool m_ok = false;
};
