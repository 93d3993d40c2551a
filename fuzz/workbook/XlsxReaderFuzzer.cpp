// Any bytes as an .xlsx file: the load and each sheet's read either fail with a message
// or give sheets whose every cell can be read and formatted; a sheet past the cell limit is refused and
// keeps none.

#include "platform/workbook/NumberFormatter.h"
#include "platform/workbook/XlsxWorkbook.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    XlsxLimits limits;
    limits.maxPartSize = 8 << 20;
    limits.maxTotalSize = 32 << 20;
    limits.maxSheetCells = 10000;
    Result<XlsxWorkbook> book = XlsxWorkbook::fromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), limits);
    if (!book)
        return 0;
    for (int i = 0; i < book->sheetCount(); ++i) {
        // Each sheet is read when asked for: a damaged one fails then.
        const XlsxSheet *sheet = book->sheetByIndex(i);
        if (!sheet)
            continue;
        if (qint64(sheet->cells().size()) > limits.maxSheetCells || (!sheet->refusal().isEmpty() && !sheet->cells().empty()))
            __builtin_trap();
        (void)sheet->usedRange();
        for (const XlsxCell *cell : sheet->cellsByColumn()) {
            (void)cell->text();
            const NumberFormat format = sheet->numberFormat(*cell);
            if (format.applied)
                (void)NumberFormatter::format(format.code, cell->number());
            (void)sheet->cell(cell->column(), cell->row());
        }
    }
    return 0;
}
