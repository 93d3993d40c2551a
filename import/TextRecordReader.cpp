#include "TextRecordReader.h"

#include "platform/win/RegularFile.h"

#include "foundation/texts/SystemReason.h"

#include "platform/win/AnsiCodePage.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kKoreanCodePage = 949;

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

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// One record's cells added to the rows: ASCII widened where it lies, other text decoded
// cell by cell. A quoted value keeps its blanks and line breaks as written.
void appendCells(const RecordCells &record, TextRecords &records)
{
    records.beginRow();
    // ASCII reads the same in every encoding the reader knows: no decoder needed.
    const bool utf8 = !record.ascii && isValidUtf8(record.bytes);
    qsizetype start = 0;
    for (const auto &[end, quoted] : record.cells) {
        const char *from = record.bytes.constData() + start;
        const char *to = record.bytes.constData() + end;
        start = end;
        if (record.ascii) {
            if (!quoted) {
                while (from < to && isAsciiSpace(*from))
                    ++from;
                while (to > from && isAsciiSpace(to[-1]))
                    --to;
            }
            records.appendAsciiCell(from, to - from);
            continue;
        }
        const QByteArrayView cell(from, to - from);
        QString text;
        if (utf8) {
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
            text = decoder.decode(cell);
        } else {
            text = TextRecordReader::decodeRecordBytes(cell.toByteArray());
        }
        records.appendCell(quoted ? text : std::move(text).trimmed());
    }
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

namespace {

// The reader as a machine fed the file's bytes in pieces: a file is never held whole,
// and a record that grows past what any card takes stops the reading.
class RecordParser
{
public:
    // False once the reading has failed (the reason in failure()) or ended early.
    bool feed(QByteArrayView piece, bool last)
    {
        if (m_done)
            return false;
        const char *data = piece.data();
        qsizetype size = piece.size();
        // A byte kept from the piece before (a quote or CR whose meaning the next byte
        // gives) goes first.
        if (!m_carry.isEmpty()) {
            m_joined = m_carry + piece.toByteArray();
            m_carry.clear();
            data = m_joined.constData();
            size = m_joined.size();
        }
        qsizetype i = 0;
        if (!m_started) {
            // The marks at the start need their bytes together.
            if (size < 3 && !last) {
                m_carry = QByteArray(data, size);
                return true;
            }
            m_started = true;
            const QByteArrayView start(data, std::min<qsizetype>(size, 3));
            if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF"))
                return fail(QStringLiteral("the file is saved as UTF-16; save it as UTF-8 or in the ANSI code page"));
            if (start.startsWith("\xEF\xBB\xBF"))
                i = 3;
        }
        while (i < size) {
            if (m_inQuotes) {
                // Up to the next quote the bytes are the value's, line breaks and commas too.
                const char *quote = static_cast<const char *>(std::memchr(data + i, '"', size_t(size - i)));
                const qsizetype q = quote ? quote - data : size;
                if (!append(data + i, q - i))
                    return false;
                if (q >= size)
                    break;
                if (q + 1 >= size && !last) {
                    m_carry = QByteArray(1, '"');
                    break;
                }
                if (q + 1 < size && data[q + 1] == '"') {
                    if (!append("\"", 1))
                        return false;
                    i = q + 2;
                } else {
                    m_inQuotes = false;
                    i = q + 1;
                }
                continue;
            }
            // A run of plain bytes is taken whole.
            qsizetype j = i;
            while (j < size && data[j] != ',' && data[j] != '\r' && data[j] != '\n' && data[j] != '"')
                ++j;
            if (j > i) {
                if (!append(data + i, j - i))
                    return false;
                m_recordHasContent = true;
                if (m_atCellStart)
                    m_atCellStart = std::all_of(data + i, data + j, [](char c) { return c == ' ' || c == '\t'; });
                i = j;
                continue;
            }
            const char c = data[i];
            if (c == ',') {
                m_recordHasContent = true;
                endCell();
            } else if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 >= size && !last) {
                    m_carry = QByteArray(1, '\r');
                    break;
                }
                if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
                    ++i;
                endRecord();
                if (m_records.headerTooWide()) {
                    m_done = true;
                    return false;
                }
            } else if (m_atCellStart) {
                // A quote opens a quoted cell only at its start (blanks before it dropped).
                m_record.bytes.truncate(m_record.cellStart());
                m_cellQuoted = true;
                m_inQuotes = true;
                m_atCellStart = false;
                m_recordHasContent = true;
            } else {
                if (!append(&c, 1))
                    return false;
                m_recordHasContent = true;
            }
            ++i;
        }
        m_joined.clear();
        return true;
    }

    Result<TextRecords> finish()
    {
        if (!m_failure.isEmpty())
            return Result<TextRecords>::failure(m_failure);
        if (!m_done) {
            if (!m_carry.isEmpty())
                feed({}, true);
            if (!m_failure.isEmpty())
                return Result<TextRecords>::failure(m_failure);
            if (m_inQuotes)
                return Result<TextRecords>::failure(QStringLiteral("a quoted value is not closed before the end of the file"));
            // The last line needs no line end; an empty remainder after one is no record.
            if (m_recordHasContent || !m_record.cells.empty())
                endRecord();
        }
        m_records.squeeze();
        return std::move(m_records);
    }

private:
    bool fail(const QString &why)
    {
        m_failure = why;
        m_done = true;
        return false;
    }
    bool append(const char *from, qsizetype size)
    {
        m_record.append(from, size);
        if (m_record.bytes.size() <= TextRecordReader::kMaxRecordBytes)
            return true;
        return fail(QStringLiteral("record %1 holds more than %2 MB of values: no card record is that long")
                        .arg(m_records.rowCount() == 0 ? 1 : m_records.records + 2)
                        .arg(TextRecordReader::kMaxRecordBytes >> 20));
    }
    void endCell()
    {
        m_record.endCell(m_cellQuoted);
        m_cellQuoted = false;
        m_atCellStart = true;
    }
    // Each record is decoded as soon as it ends; its buffer then serves the next one.
    // The header sets how many cells the later records keep. Past the most records one
    // import takes, the lines are only counted: nothing of them is kept.
    void endRecord()
    {
        endCell();
        if (m_records.rowCount() == 0) {
            m_records.headerFields = m_record.counted;
            m_record.limit = qsizetype(m_record.cells.size());
        } else if (++m_records.records > TextRecordReader::kMaxRecords) {
            m_record.limit = 0;
        }
        if (m_record.limit > 0 || m_records.rowCount() == 0)
            appendCells(m_record, m_records);
        m_record.clear();
        m_recordHasContent = false;
    }

    TextRecords m_records;
    RecordCells m_record;
    QByteArray m_carry;
    QByteArray m_joined;
    QString m_failure;
    bool m_started = false;
    bool m_done = false;
    bool m_cellQuoted = false;
    bool m_inQuotes = false;
    bool m_atCellStart = true;
    bool m_recordHasContent = false;
};

} // namespace

Result<TextRecords> read(const QByteArray &input)
{
    RecordParser parser;
    parser.feed(QByteArrayView(input), true);
    return parser.finish();
}

Result<TextRecords> readFile(const QString &path)
{
    // A FIFO or a device is a file that cannot be opened: it is never read (or waited on).
    // The file goes through the reader in blocks: only its records are kept.
    RecordParser parser;
    const RegularFile::Contents file = RegularFile::readBlocks(
        path, kMaxFileBytes, kReadBlockBytes, [&parser](QByteArrayView block) { return parser.feed(block, false); });
    if (file.outcome == RegularFile::Outcome::TooLarge)
        return Result<TextRecords>::failure(QStringLiteral("the file is larger than %1 MB").arg(kMaxFileBytes >> 20));
    Result<TextRecords> records = parser.finish();
    if (!file.ok() && records.ok())
        return Result<TextRecords>::failure(Utils::ReadFailureReason(file));
    return records;
}

} // namespace TextRecordReader
