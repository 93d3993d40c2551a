#pragma once

// Why an import source the operator picked is not read, told in the operator's words:
// not an ordinary file (a folder, a pipe, a device), larger than an import reads, or
// unreadable with the system's reason. The check only looks at the file; no byte of it
// is read and a pipe is never waited on.

#include "foundation/PromptService.h"

#include "platform/win/RegularFile.h"

#include <optional>

namespace ImportSourceFile {

// The box for contents RegularFile could not read (maxBytes: the limit it was read
// with); nullopt when they were read.
std::optional<PromptRequest> refusal(const QString &path, const RegularFile::Contents &contents,
                                     qint64 maxBytes = RegularFile::kMaxSourceBytes);

// The box for a file that is no regular file, cannot be opened or holds more than
// maxBytes (0: no limit); nullopt when a reader may go on.
std::optional<PromptRequest> check(const QString &path, qint64 maxBytes = RegularFile::kMaxSourceBytes);

} // namespace ImportSourceFile
