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
// the empty digest). The digests come from digestOf (digest unless given).
bool differ(const QString &first, const QString &second,
            const std::function<QByteArray(const QString &)> &digestOf = {});

// Copies source over target through a temporary file in the target's folder that is
// renamed over the target when complete; a failed copy leaves the target as it was.
bool copyReplacing(const QString &source, const QString &target);

} // namespace ProjectFileCopy
