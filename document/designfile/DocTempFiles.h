#pragma once

// The design's temporary files ("vdz*.tmp"), kept in this instance's private temporary
// folder so that other running instances never lose theirs.

#include <QString>

namespace DocTempFiles {

QString folder();
// Deletes every "vdz*.tmp" of the folder; files that cannot be deleted stay.
void DeleteDocTempFiles();

} // namespace DocTempFiles
