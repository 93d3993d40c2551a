#pragma once

// What tells one state of a file from another without reading it: device, inode, size,
// modification and change times. A file replaced or written anew (even with its old
// modification time put back) gets a new change time, so a result worked out from the
// bytes of a file may be kept while its identity stays.

#include <QString>

#include <cstdint>
#include <optional>

struct FileIdentity
{
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modifiedSec = 0, modifiedNsec = 0, changedSec = 0, changedNsec = 0;
    bool operator==(const FileIdentity &) const = default;

    // None for a missing file and for anything but a regular file.
    static std::optional<FileIdentity> of(const QString &path);
};
