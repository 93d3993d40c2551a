#pragma once

// The digests of the project's files, remembered while a file stays as it was (same
// device, inode, size, modification and change times): the checks on opening and saving
// a project ask for the same files' digests more than once in a row, and a card
// database runs to tens of megabytes. A file that cannot be read is never remembered.

#include "platform/win/FileIdentity.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

class FileDigests
{
public:
    // ProjectFileCopy::digest, read again only when the file changed.
    QByteArray digest(const QString &path);
    // ProjectFileCopy::differ with these digests.
    bool differ(const QString &first, const QString &second);
    // The target was just made a whole copy of the source: it has the source's digest
    // when that is known and the source has not changed since.
    void copied(const QString &source, const QString &target);

private:
    using Identity = FileIdentity;
    static std::optional<Identity> identityOf(const QString &path) { return FileIdentity::of(path); }
    bool known(const QString &path, const std::optional<Identity> &identity) const;
    void remember(const QString &path, const std::optional<Identity> &before, const QByteArray &digest);
    // The digests of two files neither of which is remembered, read at once.
    void digestBoth(const QString &first, const QString &second);
    struct Entry
    {
        Identity identity;
        QByteArray digest;
    };
    QHash<QString, Entry> m_entries;
};
