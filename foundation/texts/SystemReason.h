#pragma once

// The system's reason for a failed file operation (an errno value) as the operator reads
// it in a box: in the loaded language from the text database; the system's own English
// text only when the database has none.

#include <QString>

namespace Utils {

QString SystemReason(int error);

} // namespace Utils
