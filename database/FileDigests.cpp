#include "FileDigests.h"

#include "ProjectFileCopy.h"

#include <QFile>

#include <sys/stat.h>

std::optional<FileDigests::Identity> FileDigests::identityOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return Identity{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::int64_t(info.st_size),
                    std::int64_t(info.st_mtim.tv_sec),  std::int64_t(info.st_mtim.tv_nsec),
                    std::int64_t(info.st_ctim.tv_sec),  std::int64_t(info.st_ctim.tv_nsec)};
}

QByteArray FileDigests::digest(const QString &path)
{
    const std::optional<Identity> before = identityOf(path);
    if (before) {
        const auto known = m_entries.constFind(path);
        if (known != m_entries.constEnd() && known->identity == *before)
            return known->digest;
    }
    m_entries.remove(path);
    const QByteArray digest = ProjectFileCopy::digest(path);
    // Kept only when the file did not change while it was read.
    if (before && !digest.isEmpty() && identityOf(path) == before)
        m_entries.insert(path, {*before, digest});
    return digest;
}

bool FileDigests::differ(const QString &first, const QString &second)
{
    return ProjectFileCopy::differ(first, second, [this](const QString &path) { return digest(path); });
}

void FileDigests::copied(const QString &source, const QString &target)
{
    m_entries.remove(target);
    const auto known = m_entries.constFind(source);
    const std::optional<Identity> now = identityOf(source);
    const std::optional<Identity> copy = identityOf(target);
    if (known == m_entries.constEnd() || !now || !copy || known->identity != *now || copy->size != now->size)
        return;
    m_entries.insert(target, {*copy, known->digest});
}
