/*
 * Copies a printer name into the request's fixed UTF-16 array and back; reading stops at the first
 * zero, so later units never matter.
 */
#include "PrintRequest.h"

#include <algorithm>

void PrintRequest::setPrinterName(const QString &name)
{
    printerName.fill(u'\0');
    const qsizetype units = std::min<qsizetype>(name.size(), kNameUnits - 1);
    std::copy_n(reinterpret_cast<const char16_t *>(name.utf16()), units, printerName.begin());
}

QString PrintRequest::printerNameText() const
{
    return QString::fromUtf16(printerName.data(), std::find(printerName.begin(), printerName.end(), u'\0') - printerName.begin());
}
