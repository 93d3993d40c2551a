// Any bytes as an .xls file: the load either fails with a message or gives sheets
// whose every cell can be read.

#include "platform/workbook/XlsWorkbook.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Result<XlsWorkbook> book = XlsWorkbook::fromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!book)
        return 0;
    for (int i = 0; i < book->sheetCount(); ++i) {
        const XlsSheet *sheet = book->sheet(i);
        for (const XlsCell &cell : sheet->cells()) {
            (void)cell.text();
            (void)sheet->cell(cell.row(), cell.column());
        }
    }
    return 0;
}
