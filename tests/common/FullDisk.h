#pragma once

// A folder on which nothing more can be written, for one scope. Where the process may
// mount (root with the capability, as on a developer's machine), a small tmpfs of its
// own is mounted on the folder and filled to its last block, so a write fails with
// ENOSPC as on a real full disk; permissions play no part, so root is refused too.
// Elsewhere the process's file size limit stands in (FileSizeLimit: EFBIG past a few
// kilobytes). Files put there before fill() stay readable and as they were.

#include "FileSizeLimit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

class FullDisk
{
public:
    explicit FullDisk(const QString &folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = ::geteuid() == 0
                    && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                               "size=256k,mode=0755")
                           == 0;
    }
    ~FullDisk()
    {
        m_limit.reset();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // Whether a real small file system is there (else the size limit stands in).
    bool mounted() const { return m_mounted; }
    // The errno a write there fails with.
    int error() const { return m_mounted ? ENOSPC : EFBIG; }

    // Takes the last free byte; true when nothing more can be written.
    bool fill()
    {
        if (!m_mounted) {
            m_limit = std::make_unique<FileSizeLimit>(kLimitBytes);
            return m_limit->ok();
        }
        const QByteArray filler = QFile::encodeName(m_folder + QStringLiteral("/.filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        int error = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
            if (n < 0) {
                error = errno;
                break;
            }
        }
        ::close(fd);
        return error == ENOSPC;
    }

private:
    // Above any file a test puts there first, below any workbook or database it writes.
    static constexpr rlim_t kLimitBytes = 1024;

    QString m_folder;
    bool m_mounted = false;
    std::unique_ptr<FileSizeLimit> m_limit;
};
