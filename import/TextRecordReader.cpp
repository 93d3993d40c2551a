#include "TextRecordReader.h"

#include "platform/win/RegularFile.h"

#include "platform/win/AnsiCodePage.h"

#include <QFile>
#include <QStringDecoder>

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

// One record split into the raw bytes of its cells; whether each cell was quoted.
struct RawRecord
{
    QList<QByteArray> cells;
    QList<bool> quoted;
    QByteArray all; // every cell's bytes, for the record's encoding decision
};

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

    QList<RawRecord> raw;
    RawRecord record;
    QByteArray cell;
    bool cellQuoted = false;
    bool inQuotes = false;
    bool atCellStart = true;
    bool recordHasContent = false;
    const auto endCell = [&] {
        record.cells.append(cell);
        record.quoted.append(cellQuoted);
        record.all += cell;
        cell.clear();
        cellQuoted = false;
        atCellStart = true;
    };
    const auto endRecord = [&] {
        endCell();
        raw.append(record);
        record = RawRecord();
        recordHasContent = false;
    };

    const qsizetype size = input.size();
    for (qsizetype i = start; i < size; ++i) {
        const char c = input[i];
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < size && input[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == ',') {
            recordHasContent = true;
            endCell();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < size && input[i + 1] == '\n')
                ++i;
            endRecord();
        } else if (c == '"' && atCellStart && cell.trimmed().isEmpty()) {
            // A quote opens a quoted cell only at its start (blanks before it allowed).
            cell.clear();
            cellQuoted = true;
            inQuotes = true;
            atCellStart = false;
            recordHasContent = true;
        } else {
            cell += c;
            recordHasContent = true;
            if (c != ' ' && c != '\t')
                atCellStart = false;
        }
    }
    if (inQuotes)
        return Result<TextRecords>::failure(QStringLiteral("a quoted value is not closed before the end of the file"));
    // The last line needs no line end; an empty remainder after one is no record.
    if (recordHasContent || !record.cells.isEmpty())
        endRecord();

    TextRecords records;
    records.rows.reserve(raw.size());
    for (const RawRecord &r : std::as_const(raw)) {
        const bool utf8 = isValidUtf8(r.all);
        QStringList cells;
        cells.reserve(r.cells.size());
        for (qsizetype c = 0; c < r.cells.size(); ++c) {
            QString text;
            if (utf8) {
                QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
                text = decoder.decode(r.cells[c]);
            } else {
                text = decodeRecordBytes(r.cells[c]);
            }
            // A quoted value keeps its blanks and line breaks as written.
            cells.append(r.quoted[c] ? text : text.trimmed());
        }
        records.rows.append(cells);
    }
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
