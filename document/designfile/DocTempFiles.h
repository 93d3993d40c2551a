#pragma once

// The design's temporary files ("vdz*.tmp"), kept in this instance's private temporary
// folder so that other running instances never lose theirs.

#include "foundation/Result.h"

#include <QString>

namespace DocTempFiles {

Result<QString> folder();
// Deletes every "vdz*.tmp" of the folder; files that cannot be deleted stay. Without
// a private temporary folder nothing is deleted and the failure is logged and returned.
Status DeleteDocTempFiles();

} // namespace DocTempFiles
