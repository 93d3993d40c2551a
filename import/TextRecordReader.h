#pragma once


// Reads a comma-separated text file into rows of cells for the text import. The first
// row names the columns. Quoted cells may hold commas, doubled quotes and line breaks;
// records end at CR LF, LF or CR. Each record is decoded on its own: as UTF-8 when all
// of it is valid UTF-8, else in code page 949, so one legacy line among UTF-8 lines
// reads right. A UTF-8 byte-order mark at the start is dropped; a UTF-16 one, a quote
// left open at the end, a record of more than kMaxRecordBytes of values or a file that
// cannot be read is refused with its reason. A file is read in blocks, never held whole.
// Cells past the header's number are dropped as they are read, and a header wider than
// an import takes, or records past the most one import takes, are only counted, never
// kept.

#include "import/TextRecords.h"

#include "foundation/Result.h"
#include "platform/win/RegularFile.h"

#include <QByteArray>
#include <QString>

namespace TextRecordReader {

// Files above this size are refused rather than read into memory.
constexpr qint64 kMaxFileBytes = RegularFile::kMaxSourceBytes;
// A record whose kept values pass this size is refused with the file: a card's values
// are never that long, and a file of one endless line would otherwise be held whole,
// twice over as text.
constexpr qint64 kMaxRecordBytes = qint64(16) * 1024 * 1024;
// The file is read in blocks of this size.
constexpr qint64 kReadBlockBytes = qint64(1) * 1024 * 1024;

Result<TextRecords> read(const QByteArray &bytes);
Result<TextRecords> readFile(const QString &path);

// One record's bytes as text: UTF-8 when valid, else code page 949.
QString decodeRecordBytes(const QByteArray &bytes);

} // namespace TextRecordReader
