// Any bytes as a comma-separated text file: the reader never fails but with a message,
// and what it read, written back with every cell quoted as UTF-8, reads the same.

#include "import/TextRecordReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Result<TextRecords> read = TextRecordReader::read(bytes);
    if (!read.ok()) {
        if (read.message().isEmpty())
            __builtin_trap();
        return 0;
    }
    QByteArray written;
    for (qsizetype r = 0; r < read->rowCount(); ++r) {
        QStringList cells;
        for (QString cell : read->row(r))
            cells.append(QLatin1Char('"') + cell.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'));
        written += cells.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    const Result<TextRecords> again = TextRecordReader::read(written);
    if (!again.ok() || again->rowCount() != read->rowCount())
        __builtin_trap();
    for (qsizetype r = 0; r < read->rowCount(); ++r) {
        if (again->row(r) != read->row(r))
            __builtin_trap();
        for (int c = 0; c < read->cellCount(r); ++c)
            if (read->cell(r, c) != read->row(r).at(c))
                __builtin_trap();
    }
    return 0;
}
