#pragma once

// The number formats a workbook may use by id alone (0-49), without listing their code.

#include <QString>

namespace BuiltinNumberFormats {

// The code of a built-in id; empty for ids that are not built in.
QString code(int id);

} // namespace BuiltinNumberFormats
