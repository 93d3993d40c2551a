#pragma once

// The design's temporary files ("vdz*.tmp"), kept in this instance's private temporary
// folder so that other running instances never lose theirs.

#include "foundation/Result.h"

#include <QString>

#include <functional>

namespace DocTempFiles {

Result<QString> folder();
// Deletes every "vdz*.tmp" of the folder; files that cannot be deleted stay. Without
// a private temporary folder nothing is deleted and the failure is logged and returned.
Status DeleteDocTempFiles();
// Tests: called on the cleaning thread before the folder is listed.
void setCleaningHookForTests(std::function<void()> hook);

} // namespace DocTempFiles
