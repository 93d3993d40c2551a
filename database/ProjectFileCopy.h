#pragma once

// File digests and copies for the project's backup: a digest that is empty for a file
// that cannot be read, and a copy that replaces its target only once it is complete.

#include <QByteArray>
#include <QString>

#include <functional>

namespace ProjectFileCopy {

// The MD5 digest of the file's content; empty when the file cannot be opened or read.
QByteArray digest(const QString &path);

// Two files differ when both exist and their digests differ (an unreadable file has
// the empty digest). Readable files of different sizes differ without a digest; the
// digests, of files of one size only, come from digestOf (digest unless given).
bool differ(const QString &first, const QString &second,
            const std::function<QByteArray(const QString &)> &digestOf = {});

// Copies source over target through a temporary file in the target's folder that is
// renamed over the target when complete; a failed copy leaves the target as it was.
// The target lies below the project folder `root`: neither it nor a folder between
// root and it may be a link (a planted link would have the copy written wherever it
// points). A source below root is read under the same rule.
bool copyReplacing(const QString &source, const QString &target, const QString &root);

} // namespace ProjectFileCopy
