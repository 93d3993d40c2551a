#pragma once

// Why the card database refused a statement (an SQLite result code and its message) as the
// operator reads it in a box, in the loaded language; SQLite's own words are added where
// they say more (a trigger's refusal names its rule).

#include <QString>

namespace Utils {

QString DatabaseReason(int code, const QString &message);
// Something other than a regular file (a folder, a pipe, a device) in the card database's place.
QString DatabaseReasonNotFile();

} // namespace Utils
