#include "TextRecordReader.h"

#include "platform/win/RegularFile.h"

#include "platform/win/AnsiCodePage.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kKoreanCodePage = 949;

bool startsWith(const QByteArray &bytes, std::initializer_list<unsigned char> prefix)
{
    if (bytes.size() < qsizetype(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char c : prefix) {
        if (static_cast<unsigned char>(bytes[i++]) != c)
            return false;
    }
    return true;
}

bool isValidUtf8(const QByteArray &bytes)
{
    // A byte-order mark inside the data stays a character, not a skipped mark.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// One record's cells, one after another in one buffer that serves every record: where
// each cell ends and whether it was quoted. Cells past `limit` are counted, not kept.
struct RecordCells
{
    QByteArray bytes;
    std::vector<std::pair<qsizetype, bool>> cells;
    bool ascii = true;
    qsizetype limit = TextRecordReader::kMaxHeaderFields;
    qint64 counted = 0;

    bool dropping() const { return qsizetype(cells.size()) >= limit; }
    qsizetype cellStart() const { return cells.empty() ? 0 : cells.back().first; }
    void append(const char *from, qsizetype size)
    {
        if (dropping())
            return;
        bytes.append(from, size);
        if (ascii)
            ascii = std::all_of(from, from + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }
    void endCell(bool quoted)
    {
        if (!dropping())
            cells.emplace_back(bytes.size(), quoted);
        ++counted;
    }
    void clear()
    {
        bytes.clear();
        cells.clear();
        ascii = true;
        counted = 0;
    }
};

QStringList decodeCells(const RecordCells &record)
{
    QStringList row;
    row.reserve(qsizetype(record.cells.size()));
    // ASCII reads the same in every encoding the reader knows: no decoder needed.
    const bool utf8 = !record.ascii && isValidUtf8(record.bytes);
    qsizetype start = 0;
    for (const auto &[end, quoted] : record.cells) {
        const QByteArrayView cell(record.bytes.constData() + start, end - start);
        start = end;
        QString text;
        if (record.ascii) {
            text = QString::fromLatin1(cell);
        } else if (utf8) {
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
            text = decoder.decode(cell);
        } else {
            text = TextRecordReader::decodeRecordBytes(cell.toByteArray());
        }
        // A quoted value keeps its blanks and line breaks as written.
        row.append(quoted ? text : std::move(text).trimmed());
    }
    return row;
}

} // namespace

namespace TextRecordReader {

QString decodeRecordBytes(const QByteArray &bytes)
{
    // A byte-order mark inside the data stays a character, not a skipped mark.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString utf8 = decoder.decode(bytes);
    if (!decoder.hasError())
        return utf8;
    if (const std::optional<QString> text = AnsiCodePage::toUnicode(bytes, kKoreanCodePage))
        return *text;
    return QString::fromUtf8(bytes);
}

Result<TextRecords> read(const QByteArray &input)
{
    if (startsWith(input, {0xFF, 0xFE}) || startsWith(input, {0xFE, 0xFF}))
        return Result<TextRecords>::failure(
            QStringLiteral("the file is saved as UTF-16; save it as UTF-8 or in the ANSI code page"));
    const qsizetype start = startsWith(input, {0xEF, 0xBB, 0xBF}) ? 3 : 0;

    TextRecords records;
    RecordCells record;
    bool cellQuoted = false;
    bool inQuotes = false;
    bool atCellStart = true;
    bool recordHasContent = false;
    const auto endCell = [&] {
        record.endCell(cellQuoted);
        cellQuoted = false;
        atCellStart = true;
    };
    // Each record is decoded as soon as it ends; its buffer then serves the next one.
    // The header sets how many cells the later records keep.
    const auto endRecord = [&] {
        endCell();
        if (records.rows.isEmpty()) {
            records.headerFields = record.counted;
            record.limit = qsizetype(record.cells.size());
        }
        records.rows.append(decodeCells(record));
        record.clear();
        recordHasContent = false;
    };

    const char *data = input.constData();
    const qsizetype size = input.size();
    qsizetype i = start;
    while (i < size) {
        if (inQuotes) {
            // Up to the next quote the bytes are the value's, line breaks and commas too.
            const char *quote = static_cast<const char *>(std::memchr(data + i, '"', size_t(size - i)));
            const qsizetype q = quote ? quote - data : size;
            record.append(data + i, q - i);
            if (q + 1 < size && data[q + 1] == '"') {
                record.append("\"", 1);
                i = q + 2;
            } else {
                inQuotes = q >= size;
                i = q + 1;
            }
            continue;
        }
        // A run of plain bytes is taken whole.
        qsizetype j = i;
        while (j < size && data[j] != ',' && data[j] != '\r' && data[j] != '\n' && data[j] != '"')
            ++j;
        if (j > i) {
            record.append(data + i, j - i);
            recordHasContent = true;
            if (atCellStart)
                atCellStart = std::all_of(data + i, data + j, [](char c) { return c == ' ' || c == '\t'; });
            i = j;
            continue;
        }
        const char c = data[i];
        if (c == ',') {
            recordHasContent = true;
            endCell();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
                ++i;
            endRecord();
            if (records.headerTooWide())
                return records;
        } else if (atCellStart) {
            // A quote opens a quoted cell only at its start (blanks before it dropped).
            record.bytes.truncate(record.cellStart());
            cellQuoted = true;
            inQuotes = true;
            atCellStart = false;
            recordHasContent = true;
        } else {
            record.append(&c, 1);
            recordHasContent = true;
        }
        ++i;
    }
    if (inQuotes)
        return Result<TextRecords>::failure(QStringLiteral("a quoted value is not closed before the end of the file"));
    // The last line needs no line end; an empty remainder after one is no record.
    if (recordHasContent || !record.cells.empty())
        endRecord();
    return records;
}

Result<TextRecords> readFile(const QString &path)
{
    // A FIFO or a device is a file that cannot be opened: it is never read (or waited on).
    const RegularFile::Contents file = RegularFile::read(path, kMaxFileBytes);
    if (file.outcome == RegularFile::Outcome::TooLarge)
        return Result<TextRecords>::failure(QStringLiteral("the file is larger than %1 MB").arg(kMaxFileBytes >> 20));
    if (!file.ok())
        return Result<TextRecords>::failure(RegularFile::describe(file));
    return read(file.bytes);
}

} // namespace TextRecordReader
