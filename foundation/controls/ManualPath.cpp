/*
 * Builds the manual's full path from the program folder and a file name formatted from a UI text
 * and the product name.
 */
#include "ManualPath.h"

#include "foundation/SystemUtils.h"
#include "foundation/texts/TextLookup.h"

#include "platform/win/WinPrintf.h"

namespace Utils {

namespace {
constexpr int kManualNameTextId = 2282;
}

QString ManualFileName(const QString &pattern, const QString &productName)
{
    // Blanks are replaced after formatting, so those of the product name change too: "%s
    // Guide.pdf" with "My App" gives "My_App_Guide.pdf".
    QString name = winFormat(pattern, productName);
    name.replace(u' ', u'_');
    return name;
}

QString GetManualFilePath()
{
    const FileVersionInfo info = GetModuleVersionInfo();
    return GetModuleFolder()
        + ManualFileName(GetResString(kManualNameTextId), info.string(FileVersionInfo::ProductName));
}

} // namespace Utils
