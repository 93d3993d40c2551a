#pragma once


// Reads a comma-separated text file into rows of cells for the text import. The first
// row names the columns. Quoted cells may hold commas, doubled quotes and line breaks;
// records end at CR LF, LF or CR. Each record is decoded on its own: as UTF-8 when all
// of it is valid UTF-8, else in code page 949, so one legacy line among UTF-8 lines
// reads right. A UTF-8 byte-order mark at the start is dropped; a UTF-16 one, a quote
// left open at the end or a file that cannot be read is refused with its reason.

#include "foundation/Result.h"
#include "platform/win/RegularFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TextRecords
{
    QList<QStringList> rows; // rows[0] is the header line; cells trimmed
    // The header's number of cells; later rows may hold more or fewer.
    int headerCells() const { return rows.isEmpty() ? 0 : int(rows.first().size()); }
};

namespace TextRecordReader {

// Files above this size are refused rather than read into memory.
constexpr qint64 kMaxFileBytes = RegularFile::kMaxSourceBytes;

Result<TextRecords> read(const QByteArray &bytes);
Result<TextRecords> readFile(const QString &path);

// One record's bytes as text: UTF-8 when valid, else code page 949.
QString decodeRecordBytes(const QByteArray &bytes);

} // namespace TextRecordReader
