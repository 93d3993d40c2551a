#include "FileDigests.h"

#include "ProjectFileCopy.h"

#include <thread>

bool FileDigests::known(const QString &path, const std::optional<Identity> &identity) const
{
    const auto entry = m_entries.constFind(path);
    return identity && entry != m_entries.constEnd() && entry->identity == *identity;
}

void FileDigests::remember(const QString &path, const std::optional<Identity> &before, const QByteArray &digest)
{
    m_entries.remove(path);
    // Kept only when the file did not change while it was read.
    if (before && !digest.isEmpty() && identityOf(path) == before)
        m_entries.insert(path, {*before, digest});
}

QByteArray FileDigests::digest(const QString &path)
{
    const std::optional<Identity> before = identityOf(path);
    if (known(path, before))
        return m_entries.value(path).digest;
    const QByteArray digest = ProjectFileCopy::digest(path);
    remember(path, before, digest);
    return digest;
}

void FileDigests::digestBoth(const QString &first, const QString &second)
{
    const std::optional<Identity> firstBefore = identityOf(first);
    const std::optional<Identity> secondBefore = identityOf(second);
    if (known(first, firstBefore) || known(second, secondBefore))
        return;
    // A database and its copy are read side by side: the caller waits for both, as long
    // as for the longer one.
    QByteArray secondDigest;
    std::thread reader([&] { secondDigest = ProjectFileCopy::digest(second); });
    const QByteArray firstDigest = ProjectFileCopy::digest(first);
    reader.join();
    remember(first, firstBefore, firstDigest);
    remember(second, secondBefore, secondDigest);
}

bool FileDigests::differ(const QString &first, const QString &second)
{
    // Asked only for readable files of one size: the first ask reads both.
    return ProjectFileCopy::differ(first, second, [&](const QString &path) {
        if (first != second)
            digestBoth(first, second);
        return digest(path);
    });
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
