/*
 * Reads a BIFF8 .xls workbook into sheets of cells. The bytes are opened as a compound file, and
 * its Workbook stream is walked record by record, first the workbook-wide part, then each
 * worksheet at the offset its sheet record gave. The shared strings must be complete before any
 * sheet is read, because cells refer to them by index. Records and string segments point into the
 * stream without copying, so the stream has to outlive the readers. Damage found in any worksheet
 * fails the whole load, so a caller never receives a partly read workbook.
 */
#include "platform/workbook/XlsWorkbook.h"

#include "platform/win/RegularFile.h"

#include "platform/workbook/CompoundFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Records of other types are stepped over by their length, so a new kind of cell needs an entry
// here and a case in readSheet.
enum RecordType : quint16 {
    Bof = 0x0809, Eof = 0x000A, BoundSheet = 0x0085, Sst = 0x00FC, Continue = 0x003C,
    CodePage = 0x0042, Dimensions = 0x0200, LabelSst = 0x00FD, Label = 0x0204, RString = 0x00D6,
    Number = 0x0203, Rk = 0x027E, MulRk = 0x00BD, Blank = 0x0201, MulBlank = 0x00BE,
    BoolErr = 0x0205, Formula = 0x0006, String = 0x0207,
};

struct ErrorText
{
    quint8 code;
    const char16_t *text;
};
constexpr ErrorText errorTexts[] = {
    {0x00, u"#NULL!"}, {0x07, u"#DIV/0!"}, {0x0F, u"#VALUE!"}, {0x17, u"#REF!"},
    {0x1D, u"#NAME?"}, {0x24, u"#NUM!"},   {0x2A, u"#N/A"},
};

// A code missing from the table still gives an error text, #N/A, so an error cell never shows as
// blank.
QString errorText(quint8 code)
{
    for (const ErrorText &error : errorTexts)
        if (error.code == code)
            return QString::fromUtf16(error.text);
    return QStringLiteral("#N/A");
}

// The argument is put into the middle of a sentence, so it starts in lower case and has no full
// stop.
Status damaged(const QString &what)
{
    return Status::failure(QStringLiteral("The workbook is damaged: %1.").arg(what));
}

// A view of one record's body without its four header bytes. The data belongs to the stream, so it
// stays usable after the reader moves on, which the gathering of CONTINUE records relies on.
struct Record
{
    quint16 type = 0;
    const char *data = nullptr;
    int size = 0;
};

// Walks the records of a workbook stream; a record whose length runs past the end of
// the stream stops the walk with a failure.
class RecordReader
{
public:
    // The stream is held by reference and must outlive the reader.
    RecordReader(const QByteArray &stream, qint64 offset) : m_stream(stream), m_offset(offset) {}

    bool atEnd() const { return m_offset >= m_stream.size(); }
    bool failed() const { return m_failed; }
    bool next(Record &record)
    {
        // Ending exactly at the last byte is a normal end; one to three bytes left over cannot
        // hold a header and count as damage.
        if (m_offset + 4 > m_stream.size()) {
            m_failed = m_offset != m_stream.size();
            return false;
        }
        const char *header = m_stream.constData() + m_offset;
        record.type = qFromLittleEndian<quint16>(header);
        record.size = qFromLittleEndian<quint16>(header + 2);
        // The length is checked before data is set, so a record handed out lies wholly inside the
        // stream. A body of zero bytes is allowed.
        if (m_offset + 4 + record.size > m_stream.size()) {
            m_failed = true;
            return false;
        }
        record.data = header + 4;
        m_offset += 4 + record.size;
        return true;
    }
    // The type of the record after the current one, without moving.
    quint16 peekType() const
    {
        // Gives 0 when no full header is left. No record type handled here has that value, so
        // callers need no separate test for the end.
        return m_offset + 4 <= m_stream.size() ? qFromLittleEndian<quint16>(m_stream.constData() + m_offset) : 0;
    }

private:
    const QByteArray &m_stream;
    qint64 m_offset;
    bool m_failed = false;
};

// Reads across a record and its CONTINUE records. Character data that crosses into a
// CONTINUE record starts there with a fresh flags byte (8 or 16 bits a character).
class SegmentReader
{
public:
    void add(const char *data, int size) { m_segments.push_back({data, size}); }

    // Plain data may cross from one segment to the next at any byte, with no flags byte between.
    // That is the difference from readCharacters, and mixing the two up would shift everything
    // read afterwards. A null target only moves the position.
    bool readBytes(void *target, int count)
    {
        char *out = static_cast<char *>(target);
        while (count > 0) {
            if (!advanceIfEmpty())
                return false;
            const int n = std::min(count, left());
            if (out) {
                std::memcpy(out, current(), size_t(n));
                out += n;
            }
            m_position += n;
            count -= n;
        }
        return true;
    }
    // The count is 64 bits wide because an extension size is an unsigned 32-bit number from the
    // file and may not fit an int. Each step is limited to what is left of the segment, so the
    // cast below cannot overflow.
    bool skip(qint64 count)
    {
        while (count > 0) {
            if (!advanceIfEmpty())
                return false;
            const int n = int(std::min<qint64>(count, left()));
            m_position += n;
            count -= n;
        }
        return true;
    }
    template<typename T>
    bool read(T &value)
    {
        // The bytes are collected first because a number may be divided between two segments, and
        // are then converted from little-endian order.
        char raw[sizeof(T)];
        if (!readBytes(raw, int(sizeof(T))))
            return false;
        value = qFromLittleEndian<T>(raw);
        return true;
    }
    // `count` characters starting in 8- or 16-bit form; wide is set when any part of
    // them is stored with 16 bits.
    bool readCharacters(int count, bool highByte, QString &text, bool &wide)
    {
        text.reserve(count);
        while (count > 0) {
            // The segment is changed here by hand and not through advanceIfEmpty, since the new
            // one opens with a flags byte that must be taken off before the characters. The width
            // may change at this point, so one string can be part Latin-1 and part 16-bit.
            if (left() == 0) {
                if (m_segment + 1 >= m_segments.size())
                    return false;
                ++m_segment;
                m_position = 0;
                quint8 flags = 0;
                if (!read(flags))
                    return false;
                highByte = flags & 1;
            }
            const int width = highByte ? 2 : 1;
            // Only whole characters are taken. With 5 bytes left in 16-bit form, n is at most 2
            // and one byte remains; the next round then gets n = 0 and fails instead of looping
            // for ever.
            const int n = std::min(count, left() / width);
            if (n == 0)
                return false;
            const char *p = current();
            if (highByte) {
                for (int i = 0; i < n; ++i)
                    text += QChar(qFromLittleEndian<quint16>(p + 2 * i));
                wide = true;
            } else {
                // The 8-bit form holds the low bytes of UTF-16 units, which is exactly Latin-1, so
                // the workbook's code page plays no part.
                text += QString::fromLatin1(p, n);
            }
            m_position += n * width;
            count -= n;
        }
        return true;
    }

private:
    struct Segment
    {
        const char *data;
        int size;
    };
    // Also gives 0 when no segment has been added, so the reading methods fail cleanly on an empty
    // reader.
    int left() const { return m_segment < m_segments.size() ? m_segments[m_segment].size - m_position : 0; }
    const char *current() const { return m_segments[m_segment].data + m_position; }
    // A loop and not a single step, because a CONTINUE record may be empty. After it returns true,
    // current() points at at least one readable byte.
    bool advanceIfEmpty()
    {
        while (left() == 0) {
            if (m_segment + 1 >= m_segments.size())
                return false;
            ++m_segment;
            m_position = 0;
        }
        return true;
    }
    std::vector<Segment> m_segments;
    size_t m_segment = 0;
    int m_position = 0;
};

// An XLUnicodeString / rich extended string: count (16 or 8 bits), flags, optional
// run and extension sizes, characters, then the runs and extension, which are skipped.
bool readUnicodeString(SegmentReader &reader, bool sixteenBitCount, QString &text, bool &wide)
{
    quint16 count = 0;
    if (sixteenBitCount) {
        if (!reader.read(count))
            return false;
    } else {
        quint8 shortCount = 0;
        if (!reader.read(shortCount))
            return false;
        count = shortCount;
    }
    quint8 flags = 0;
    if (!reader.read(flags))
        return false;
    // Both sizes stand before the characters, the runs first, and each is present only when its
    // flag is set. Reading them in another order would misplace the text.
    quint16 runs = 0;
    quint32 extension = 0;
    if ((flags & 0x08) && !reader.read(runs))
        return false;
    if ((flags & 0x04) && !reader.read(extension))
        return false;
    wide = false;
    if (!reader.readCharacters(count, flags & 1, text, wide))
        return false;
    // Each run takes 4 bytes, so 2 runs skip 8. The skipping matters even though the data is
    // unused: in the shared string table the next string begins right after it.
    return reader.skip(qint64(runs) * 4) && reader.skip(extension);
}

// For strings held within a single record. An offset equal to the record size passes the first
// test but leaves nothing to read, so the count fails to load and the result is false.
bool readRecordString(const Record &record, int offset, bool sixteenBitCount, QString &text, bool &wide)
{
    if (offset > record.size)
        return false;
    SegmentReader reader;
    reader.add(record.data + offset, record.size - offset);
    return readUnicodeString(reader, sixteenBitCount, text, wide);
}

// The two lowest bits choose the form. Bit 1 marks a signed 30-bit whole number, otherwise the
// remaining bits are the top of a double whose lower half is zero; bit 0 divides by 100. So 495,
// which is 123 * 4 + 3, gives 123 / 100 = 1.23, and 0x3FF00000 gives 1.0.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100 : value;
}

// Does no bounds check: callers test the record size first.
quint16 u16(const Record &record, int offset) { return qFromLittleEndian<quint16>(record.data + offset); }

} // namespace

Result<XlsWorkbook> XlsWorkbook::load(const QString &path)
{
    // Only a regular file, and none larger than any source the program reads whole: the
    // size is known before a byte is read, and a FIFO or device never blocks the import.
    const RegularFile::Contents file = RegularFile::read(path, RegularFile::kMaxSourceBytes);
    if (file.outcome == RegularFile::Outcome::TooLarge)
        return Status::failure(QStringLiteral("The workbook %1 is too large.").arg(path));
    if (!file.ok())
        return Status::failure(QStringLiteral("The workbook %1 cannot be opened: %2").arg(path, RegularFile::describe(file)));
    return fromBytes(file.bytes);
}

Result<XlsWorkbook> XlsWorkbook::fromBytes(const QByteArray &bytes)
{
    Result<CompoundFile> storage = CompoundFile::fromBytes(bytes);
    if (!storage)
        return storage.status();
    Result<QByteArray> workbookStream = storage->stream(QStringLiteral("Workbook"));
    if (!workbookStream) {
        // The older stream name is looked up only to give a more helpful message; its contents are
        // not read.
        if (storage->stream(QStringLiteral("Book")))
            return Status::failure(QStringLiteral("Excel 5.0/95 workbooks are not supported; save it as Excel 97-2003 or .xlsx."));
        return Status::failure(QStringLiteral("The file holds no Excel workbook."));
    }
    const QByteArray &stream = *workbookStream;

    XlsWorkbook workbook;
    RecordReader records(stream, 0);
    Record record;
    if (!records.next(record) || record.type != Bof || record.size < 4)
        return damaged(QStringLiteral("it does not begin with a workbook record"));
    // The version stands in the first two bytes of the opening record. The string layouts below
    // hold for this version only, so others are turned away before anything is parsed.
    if (u16(record, 0) != 0x0600)
        return Status::failure(QStringLiteral("Only Excel 97-2003 (BIFF8) .xls workbooks are supported."));

    // Sheets wait here with their offsets until the workbook-wide records have been read, as the
    // shared strings may come after the sheet records.
    struct SheetEntry
    {
        quint32 offset;
        XlsSheet sheet;
    };
    std::vector<SheetEntry> entries;
    bool ended = false;
    while (!ended && records.next(record)) {
        switch (record.type) {
        case Eof:
            ended = true;
            break;
        case CodePage:
            if (record.size >= 2)
                workbook.m_codePage = u16(record, 0);
            break;
        case BoundSheet: {
            if (record.size < 8)
                return damaged(QStringLiteral("a short sheet record"));
            // The offset counts from the start of the workbook stream. Byte 5 is the kind, and the
            // name with its 8-bit count begins at byte 6, which is why at least 8 bytes are
            // required.
            SheetEntry entry;
            entry.offset = qFromLittleEndian<quint32>(record.data);
            const quint8 kind = quint8(record.data[5]);
            if (!readRecordString(record, 6, false, entry.sheet.m_name, entry.sheet.m_nameWide))
                return damaged(QStringLiteral("a sheet name past the end of its record"));
            // Charts, macro sheets and modules hold no cells.
            if (kind == 0)
                entries.push_back(std::move(entry));
            break;
        }
        case Sst: {
            SegmentReader reader;
            reader.add(record.data, record.size);
            // The table usually outgrows one record, so the CONTINUE records after it are joined
            // before any string is read. This moves the walk past them and overwrites the current
            // record, but the segments already added still point into the stream.
            while (records.peekType() == Continue) {
                if (!records.next(record))
                    break;
                reader.add(record.data, record.size);
            }
            // The first number is read only to get past it; the second is how many strings the
            // table stores.
            quint32 total = 0, unique = 0;
            if (!reader.read(total) || !reader.read(unique))
                return damaged(QStringLiteral("a short shared string table"));
            // Each string needs at least three bytes; a larger count is a lie.
            workbook.m_sharedStrings.reserve(std::min<size_t>(unique, size_t(stream.size()) / 3));
            for (quint32 i = 0; i < unique; ++i) {
                QString text;
                bool wide = false;
                if (!readUnicodeString(reader, true, text, wide))
                    return damaged(QStringLiteral("shared string %1 runs past the end of its table").arg(i));
                // The two lists are filled together and share one index, which readSheet uses for
                // both the text and its width.
                workbook.m_sharedStrings.push_back(text);
                workbook.m_sharedStringWide.push_back(wide);
            }
            break;
        }
        default:
            break;
        }
    }
    // The loop also stops at a cut-off record, so this is tested before the sheets are read.
    if (records.failed())
        return damaged(QStringLiteral("a record runs past the end of the workbook stream"));
    // Sheets are kept in the order of their sheet records, and that order gives the index used by
    // sheet() and sheetNames().
    for (SheetEntry &entry : entries) {
        const Status read = workbook.readSheet(stream, entry.offset, entry.sheet);
        if (!read)
            return read;
        workbook.m_sheets.push_back(std::move(entry.sheet));
    }
    if (workbook.m_sheets.empty())
        return Status::failure(QStringLiteral("The workbook has no worksheets."));
    return workbook;
}

Status XlsWorkbook::readSheet(const QByteArray &stream, qint64 offset, XlsSheet &sheet) const
{
    const QString where = QStringLiteral("sheet %1").arg(sheet.m_name);
    if (offset >= stream.size())
        return damaged(QStringLiteral("%1 starts past the end of the workbook").arg(where));
    RecordReader records(stream, offset);
    Record record;
    if (!records.next(record) || record.type != Bof)
        return damaged(QStringLiteral("%1 does not start with a sheet record").arg(where));
    std::vector<XlsCell> &cells = sheet.m_cells;
    // The sheet's own opening record, just read, is the first level. Each nested one adds a level
    // and each end record removes one, so the loop stops at this sheet's end and does not run on
    // into the next.
    int depth = 1;
    int declaredRows = 0, declaredColumns = 0;
    // An index and not a pointer, because adding cells may move the whole vector.
    qsizetype pendingString = -1; // the formula cell whose text follows in a STRING record
    auto tooShort = [&](int needed) { return record.size < needed; };
    // Adds a cell and returns it for filling, or null when the column is out of range. The pointer
    // holds only until the next call. The row needs no test: it comes from 16 bits, so it is at
    // most 65535, one less than maxRows.
    auto place = [&](int row, int column) -> XlsCell * {
        if (column >= XlsSheet::maxColumns)
            return nullptr;
        XlsCell cell;
        cell.m_row = row;
        cell.m_column = column;
        cells.push_back(cell);
        return &cells.back();
    };
    while (depth > 0 && records.next(record)) {
        if (record.type == Bof) {
            ++depth; // an embedded chart: its records are not cells of this sheet
            continue;
        }
        if (record.type == Eof) {
            --depth;
            continue;
        }
        if (depth != 1)
            continue;
        bool ok = true;
        switch (record.type) {
        case Dimensions:
            if (record.size >= 12) {
                // The fields hold one past the last row and column. They are capped at the sheet
                // limits so that a damaged value cannot report a huge sheet.
                declaredRows = int(std::min<quint32>(qFromLittleEndian<quint32>(record.data + 4), XlsSheet::maxRows));
                declaredColumns = std::min<int>(u16(record, 10), XlsSheet::maxColumns);
            }
            break;
        case LabelSst: {
            // Row, column and format take two bytes each at the start of the single-cell records,
            // so the value begins at byte 6. The format is not read.
            if ((ok = !tooShort(10))) {
                const quint32 index = qFromLittleEndian<quint32>(record.data + 6);
                if (index >= m_sharedStrings.size())
                    return damaged(QStringLiteral("%1 refers to shared string %2, which does not exist").arg(where).arg(index));
                if (XlsCell *cell = place(u16(record, 0), u16(record, 2))) {
                    cell->m_text = m_sharedStrings[index];
                    cell->m_type = m_sharedStringWide[index] ? XlsCellType::WideString : XlsCellType::NarrowString;
                } else {
                    ok = false;
                }
            }
            break;
        }
        case Label:
        case RString: {
            QString text;
            bool wide = false;
            // The size is tested first, so that place() is reached only with a readable row and
            // column and no cell is added for a string that fails.
            if ((ok = !tooShort(8) && readRecordString(record, 6, true, text, wide))) {
                if (XlsCell *cell = place(u16(record, 0), u16(record, 2))) {
                    cell->m_text = text;
                    cell->m_type = wide ? XlsCellType::WideString : XlsCellType::NarrowString;
                } else {
                    ok = false;
                }
            }
            break;
        }
        case Number:
            if ((ok = !tooShort(14))) {
                if (XlsCell *cell = place(u16(record, 0), u16(record, 2))) {
                    // Copied out first because the value may lie at an unaligned address in the
                    // record; the second step puts its bytes into the machine's order.
                    std::memcpy(&cell->m_number, record.data + 6, 8);
                    cell->m_number = qFromLittleEndian<double>(&cell->m_number);
                    cell->m_type = XlsCellType::Double;
                } else {
                    ok = false;
                }
            }
            break;
        case Rk:
            if ((ok = !tooShort(10))) {
                const quint32 rk = qFromLittleEndian<quint32>(record.data + 6);
                if (XlsCell *cell = place(u16(record, 0), u16(record, 2))) {
                    cell->m_number = rkValue(rk);
                    // Only a whole number without the division counts as Integer. One stored as
                    // hundredths is Double, even when the result happens to be whole.
                    cell->m_type = (rk & 3) == 2 ? XlsCellType::Integer : XlsCellType::Double;
                } else {
                    ok = false;
                }
            }
            break;
        case MulRk: {
            // row, first column, (format, RK) pairs, last column.
            if ((ok = !tooShort(6) && (record.size - 6) % 6 == 0)) {
                const int row = u16(record, 0);
                const int first = u16(record, 2);
                const int count = (record.size - 6) / 6;
                const int last = u16(record, record.size - 2);
                ok = last - first + 1 == count;
                for (int i = 0; ok && i < count; ++i) {
                    // Each pair starts with a two-byte format, so the second RK number lies at 4 +
                    // 6 + 2 = byte 12.
                    const quint32 rk = qFromLittleEndian<quint32>(record.data + 4 + 6 * i + 2);
                    XlsCell *cell = place(row, first + i);
                    if (!cell) {
                        ok = false;
                        break;
                    }
                    cell->m_number = rkValue(rk);
                    cell->m_type = (rk & 3) == 2 ? XlsCellType::Integer : XlsCellType::Double;
                }
            }
            break;
        }
        case Blank:
            // Blank cells are kept with type Undefined, so they count towards the sheet's size and
            // are found by cell().
            ok = !tooShort(6) && place(u16(record, 0), u16(record, 2));
            break;
        case MulBlank:
            // The same layout as MulRk but with two bytes for each cell: columns 0 to 3 take 6 + 4
            // * 2 = 14 bytes.
            if ((ok = !tooShort(6) && record.size % 2 == 0)) {
                const int row = u16(record, 0);
                const int first = u16(record, 2);
                const int count = (record.size - 6) / 2;
                ok = u16(record, record.size - 2) - first + 1 == count;
                for (int i = 0; ok && i < count; ++i)
                    ok = place(row, first + i) != nullptr;
            }
            break;
        case BoolErr:
            if ((ok = !tooShort(8))) {
                if (XlsCell *cell = place(u16(record, 0), u16(record, 2))) {
                    const quint8 value = quint8(record.data[6]);
                    // Byte 7 tells what byte 6 means, an error code when it is set and a truth
                    // value when it is zero.
                    if (record.data[7]) {
                        cell->m_type = XlsCellType::Error;
                        cell->m_text = errorText(value);
                    } else {
                        cell->m_type = XlsCellType::Boolean;
                        cell->m_number = value ? 1 : 0;
                    }
                } else {
                    ok = false;
                }
            }
            break;
        case Formula:
            if ((ok = !tooShort(20))) {
                if (XlsCell *cell = place(u16(record, 0), u16(record, 2))) {
                    cell->m_type = XlsCellType::Formula;
                    const char *result = record.data + 6;
                    // The 8-byte result is a double unless its top two bytes are both 0xFF. That
                    // pattern is not a finite number, so it can mark the other kinds: byte 0 then
                    // gives the kind and byte 2 the truth value or error code.
                    if (quint8(result[6]) == 0xFF && quint8(result[7]) == 0xFF) {
                        switch (quint8(result[0])) {
                        case 0:
                            cell->m_result = XlsFormulaResult::String;
                            // The text comes in a later record. Other records in between leave
                            // this index alone, and the cell keeps an empty text if none follows.
                            pendingString = qsizetype(cells.size()) - 1;
                            break;
                        case 1:
                            cell->m_result = XlsFormulaResult::Boolean;
                            cell->m_number = result[2] ? 1 : 0;
                            break;
                        case 2:
                            cell->m_result = XlsFormulaResult::Error;
                            cell->m_text = errorText(quint8(result[2]));
                            break;
                        default:
                            cell->m_result = XlsFormulaResult::Empty;
                            break;
                        }
                    } else {
                        cell->m_result = XlsFormulaResult::Number;
                        std::memcpy(&cell->m_number, result, 8);
                        cell->m_number = qFromLittleEndian<double>(&cell->m_number);
                    }
                } else {
                    ok = false;
                }
            }
            break;
        case String:
            if (pendingString >= 0) {
                SegmentReader reader;
                reader.add(record.data, record.size);
                // A long result goes on in CONTINUE records, which have to be joined before the
                // string is read.
                while (records.peekType() == Continue && records.next(record))
                    reader.add(record.data, record.size);
                QString text;
                bool wide = false;
                ok = readUnicodeString(reader, true, text, wide);
                if (ok)
                    cells[size_t(pendingString)].m_text = text;
                // Cleared after one use, so a further STRING record cannot overwrite the same
                // cell.
                pendingString = -1;
            }
            break;
        default:
            break;
        }
        if (!ok)
            return damaged(QStringLiteral("%1 has a cell record that is too short or out of range").arg(where));
    }
    // A missing end record leaves the depth above zero and counts as damage, even when the last
    // record was whole.
    if (records.failed() || depth > 0)
        return damaged(QStringLiteral("%1 runs past the end of the workbook stream").arg(where));

    // Out-of-order or repeated places: keep the last cell written at each.
    std::stable_sort(cells.begin(), cells.end(), [](const XlsCell &a, const XlsCell &b) {
        return a.m_row != b.m_row ? a.m_row < b.m_row : a.m_column < b.m_column;
    });
    std::vector<XlsCell> unique;
    unique.reserve(cells.size());
    for (XlsCell &cell : cells) {
        if (!unique.empty() && unique.back().m_row == cell.m_row && unique.back().m_column == cell.m_column)
            unique.back() = std::move(cell);
        else
            unique.push_back(std::move(cell));
    }
    cells = std::move(unique);
    sheet.m_totalRows = declaredRows;
    sheet.m_totalColumns = declaredColumns;
    // The declared size can only grow: with 10 rows declared and a cell in row index 11, the total
    // becomes 12.
    for (const XlsCell &cell : cells) {
        sheet.m_totalRows = std::max(sheet.m_totalRows, cell.m_row + 1);
        sheet.m_totalColumns = std::max(sheet.m_totalColumns, cell.m_column + 1);
    }
    return Status::success();
}

QStringList XlsWorkbook::sheetNames() const
{
    QStringList names;
    for (const XlsSheet &sheet : m_sheets)
        names.append(sheet.name());
    return names;
}

// The pointer leads into the workbook's own list, so it must not be used after the workbook is
// gone.
const XlsSheet *XlsWorkbook::sheet(int index) const
{
    return index >= 0 && index < sheetCount() ? &m_sheets[size_t(index)] : nullptr;
}

// Names are compared exactly, including case, and the first match is returned.
const XlsSheet *XlsWorkbook::sheetByName(const QString &name) const
{
    for (const XlsSheet &sheet : m_sheets)
        if (sheet.name() == name)
            return &sheet;
    return nullptr;
}
