#pragma once

// camsnap.log in the program's log folder ($VANTA_LOG_DIR, else the user's data folder's
// Corvel/VantaLumidesk/vantalog): UTF-16 little-endian with a byte-order mark at the
// start of an empty file, one line per call with the local time and "[camsnap Plugin]::".

#include <QString>

namespace CamsnapLog {

QString path();
void write(const QString &text);

} // namespace CamsnapLog
