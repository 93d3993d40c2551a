/*
 * Takes a file's identity from a single stat call, which follows links, so the fields describe the
 * file a link leads to; a failed call gives none.
 */
#include "FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileIdentity{std::uint64_t(info.st_dev),           std::uint64_t(info.st_ino),
                        std::int64_t(info.st_size),           std::int64_t(info.st_mtim.tv_sec),
                        std::int64_t(info.st_mtim.tv_nsec),   std::int64_t(info.st_ctim.tv_sec),
                        std::int64_t(info.st_ctim.tv_nsec)};
}
