#pragma once

// The system's reason for a failed file operation (an errno value) as the operator reads
// it in a box: in the loaded language from the text database; the system's own English
// text only when the database has none.

#include "platform/win/RegularFile.h"

#include <QString>

#include <sys/types.h>

namespace Utils {

QString SystemReason(int error);
// Why a file was not read whole (RegularFile's outcome), in the same words.
QString ReadFailureReason(const RegularFile::Contents &contents);
// The account's login name, or its number when the system knows no name for it.
QString AccountName(uid_t user);

} // namespace Utils
