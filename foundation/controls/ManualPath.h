#pragma once

// Where the user manual lies: the program folder and the manual's file name, made from
// UI text 2282 filled with the product name, blanks turned into '_'.

#include <QString>

namespace Utils {

QString GetManualFilePath();

// The manual's file name for a product name and a name pattern (one %s).
QString ManualFileName(const QString &pattern, const QString &productName);

} // namespace Utils
