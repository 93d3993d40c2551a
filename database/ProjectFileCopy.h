#pragma once

// File digests and copies for the project's backup: a digest that is empty for a file
// that cannot be read, and a copy that replaces its target only once it is complete.

#include "platform/win/NoLinkFile.h"

#include "foundation/Result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace ProjectFileCopy {

// The MD5 digest of the file's content; empty when the file cannot be opened or read.
QByteArray digest(const QString &path);

// Two files differ when both exist and their digests differ (an unreadable file has
// the empty digest). Readable files of different sizes differ without a digest; the
// digests, of files of one size only, come from digestOf (digest unless given).
bool differ(const QString &first, const QString &second,
            const std::function<QByteArray(const QString &)> &digestOf = {});
// differ's answer when it needs no digest (a file missing or unreadable, sizes that
// differ); nullopt when only the digests can tell.
std::optional<bool> differWithoutDigests(const QString &first, const QString &second);

// Copies source over target through a temporary file in the target's folder that is
// renamed over the target when complete; a failed copy leaves the target as it was.
// The target lies below the project folder `root`: neither it nor a folder between
// root and it may be a link (a planted link would have the copy written wherever it
// points). A source below root is read under the same rule.
bool copyReplacing(const QString &source, const QString &target, const QString &root);

// "<file>: <the system's words>", the reason a box names for a failed file operation.
QString failureText(const QString &path, int error);

// One copy made in two steps: write() makes the whole copy in a temporary beside the
// target (under the rules of copyReplacing) and writes it out to disk; commit() renames
// it over the target. Until then, or when a step fails, the target is as it was; the
// temporary goes when the copy is dropped uncommitted. Failures name the file.
class PendingCopy
{
public:
    PendingCopy(QString source, QString target, QString root);
    PendingCopy(const PendingCopy &) = delete;
    PendingCopy &operator=(const PendingCopy &) = delete;

    Status write();
    // The temporary made of these bytes instead of the source's.
    Status write(const QByteArray &bytes);
    Status commit();
    const QString &source() const { return m_source; }
    const QString &target() const { return m_target; }

private:
    QString m_source;
    QString m_target;
    QString m_root;
    NoLinkFile::Replacement m_out;
};

} // namespace ProjectFileCopy
