/*
 * Turns a map of text cells into the byte stream of a BIFF8 workbook and wraps that stream in a
 * compound file. Cells gathered by setCell stay in memory until toBytes numbers their distinct
 * texts, writes the workbook-wide records, then the worksheet's records, and joins the two. The
 * record helpers append little-endian fields to byte arrays, and RecordWriter puts the type and
 * length in front of each. Cells refer to texts and formats by position, so the order in which the
 * tables are written matters. Saving builds all the bytes before it opens the file.
 */
#include "platform/workbook/XlsWriter.h"

#include "platform/workbook/CompoundFileWriter.h"
#include "platform/workbook/XlsSheet.h"

#include <QHash>
#include <QSaveFile>
#include <QtEndian>

#include <vector>

namespace {

constexpr int maxRecordData = 8224;
constexpr int maxCellCharacters = 32767;
// Index of the one cell format among the extended formats: toBytes writes fifteen style formats
// first (0 to 14), so the cell format is number 15. Changing that count means changing this too.
constexpr quint16 defaultCellFormat = 15;

class RecordWriter
{
public:
    QByteArray stream;

    // The length field has 16 bits and nothing is split here, so a caller with long data must cut
    // it beforehand, as writeSharedStrings does.
    void record(quint16 type, const QByteArray &data)
    {
        append16(stream, type);
        append16(stream, quint16(data.size()));
        stream += data;
    }
    static void append16(QByteArray &out, quint16 value)
    {
        char raw[2];
        qToLittleEndian(value, raw);
        out.append(raw, 2);
    }
    static void append32(QByteArray &out, quint32 value)
    {
        char raw[4];
        qToLittleEndian(value, raw);
        out.append(raw, 4);
    }
};

// Appends UTF-16 code units without a length or flags byte, which the caller writes first. A
// character outside the basic plane counts as two units, in line with QString::size().
void appendWide(QByteArray &out, QStringView text)
{
    for (QChar c : text)
        RecordWriter::append16(out, c.unicode());
}

QByteArray bof(quint16 kind)
{
    QByteArray data;
    RecordWriter::append16(data, 0x0600); // BIFF8
    RecordWriter::append16(data, kind);
    RecordWriter::append16(data, 0x0DBB); // build
    RecordWriter::append16(data, 0x07CC); // year
    RecordWriter::append32(data, 0);
    RecordWriter::append32(data, 0x06); // lowest version able to read it
    return data;
}

QByteArray font()
{
    QByteArray data;
    RecordWriter::append16(data, 200);    // 10 points
    RecordWriter::append16(data, 0);      // no attributes
    RecordWriter::append16(data, 0x7FFF); // automatic colour
    RecordWriter::append16(data, 400);    // normal weight
    RecordWriter::append16(data, 0);      // no super/subscript
    data += QByteArray(4, '\0');          // underline, family, character set, reserved
    // Length of the name below, followed by a flags byte of 0 for 8-bit characters; a different
    // font name needs a matching length.
    data += char(5);
    data += char(0);
    data += "Arial";
    return data;
}

QByteArray extendedFormat(bool style)
{
    QByteArray data;
    RecordWriter::append16(data, 0); // font
    RecordWriter::append16(data, 0); // number format General
    RecordWriter::append16(data, style ? 0xFFF5 : 0x0001); // style XF / locked cell
    data += char(0x20); // bottom aligned
    data += char(0);
    data += char(0);
    data += char(style ? 0xF4 : 0x00);
    RecordWriter::append32(data, 0);
    RecordWriter::append32(data, 0);
    RecordWriter::append16(data, 0x20C0);
    return data;
}

// The shared string table, cut into records of at most 8,224 bytes; characters that
// cross into a CONTINUE record start there with a fresh flags byte.
void writeSharedStrings(RecordWriter &out, const std::vector<const QString *> &strings, quint32 total)
{
    std::vector<QByteArray> records(1);
    RecordWriter::append32(records.back(), total);
    RecordWriter::append32(records.back(), quint32(strings.size()));
    auto room = [&] { return maxRecordData - int(records.back().size()); };
    for (const QString *text : strings) {
        // Five bytes are the length (2), the flags (1) and one character (2), so a string's header
        // is never split between records.
        if (room() < 5)
            records.emplace_back();
        RecordWriter::append16(records.back(), quint16(text->size()));
        records.back() += char(0x01); // 16 bits a character
        qsizetype done = 0;
        while (done < text->size()) {
            // Halving rounds down, so an odd last byte stays unused and no character is cut in
            // two. A text of 32,767 characters that comes first in the table gets 4,106 in the
            // first record (8,224 - 8 - 3 = 8,213 bytes), 4,111 in each of six CONTINUE records
            // and 3,995 in a seventh.
            int n = int(std::min<qsizetype>(text->size() - done, room() / 2));
            if (n == 0) {
                records.emplace_back();
                records.back() += char(0x01);
                continue;
            }
            appendWide(records.back(), QStringView(*text).mid(done, n));
            done += n;
        }
    }
    for (size_t i = 0; i < records.size(); ++i)
        out.record(i == 0 ? 0x00FC : 0x003C, records[i]);
}

} // namespace

XlsWriter::XlsWriter(const QString &sheetName)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (QChar c : sheetName)
        if (!forbidden.contains(c) && c.unicode() >= 0x20)
            m_name += c;
    // Cutting before the blank test means a name whose first 31 characters are spaces also becomes
    // "Sheet1". The limit also lets the length fit the single byte it gets in the sheet's entry.
    m_name = m_name.left(31);
    if (m_name.trimmed().isEmpty())
        m_name = QStringLiteral("Sheet1");
}

// A refused cell leaves the map unchanged, and a second text for the same place replaces the
// first. Positions are 0-based here but 1-based in the messages.
Status XlsWriter::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= XlsSheet::maxRows)
        return Status::failure(QStringLiteral("An .xls worksheet holds at most %1 rows; row %2 cannot be written.")
                                   .arg(XlsSheet::maxRows).arg(row + 1));
    if (column < 0 || column >= XlsSheet::maxColumns)
        return Status::failure(QStringLiteral("An .xls worksheet holds at most %1 columns; column %2 cannot be written.")
                                   .arg(XlsSheet::maxColumns).arg(column + 1));
    if (text.size() > maxCellCharacters)
        return Status::failure(QStringLiteral("An .xls cell holds at most %1 characters; the text for row %2, column %3 has %4.")
                                   .arg(maxCellCharacters).arg(row + 1).arg(column + 1).arg(text.size()));
    m_cells[{row, column}] = text;
    return Status::success();
}

QByteArray XlsWriter::toBytes() const
{
    // Gives each distinct text a number at first sight: "a", "b", "a" yields the strings a, b and
    // the cell indices 0, 1, 0. The pointers refer to texts inside m_cells, which stays unchanged
    // throughout this call.
    QHash<QString, quint32> indexOf;
    std::vector<const QString *> strings;
    std::vector<quint32> cellStrings;
    int lastRow = -1, lastColumn = -1;
    for (const auto &[place, text] : m_cells) {
        auto found = indexOf.constFind(text);
        quint32 index;
        if (found == indexOf.constEnd()) {
            index = quint32(strings.size());
            indexOf.insert(text, index);
            strings.push_back(&text);
        } else {
            index = *found;
        }
        cellStrings.push_back(index);
        lastRow = std::max(lastRow, place.first);
        lastColumn = std::max(lastColumn, place.second);
    }

    RecordWriter globals;
    globals.record(0x0809, bof(0x0005));
    QByteArray codePage;
    RecordWriter::append16(codePage, 1200);
    globals.record(0x0042, codePage);
    QByteArray window;
    for (quint16 value : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
        RecordWriter::append16(window, value);
    globals.record(0x003D, window);
    for (int i = 0; i < 5; ++i)
        globals.record(0x0031, font());
    for (int i = 0; i < 15; ++i)
        globals.record(0x00E0, extendedFormat(true));
    globals.record(0x00E0, extendedFormat(false));
    QByteArray style;
    RecordWriter::append16(style, 0x8000);
    style += char(0);           // Normal
    style += char(char(0xFF));
    globals.record(0x0293, style);
    QByteArray sheetEntry;
    RecordWriter::append32(sheetEntry, 0); // patched below
    sheetEntry += char(0);                 // visible
    sheetEntry += char(0);                 // worksheet
    sheetEntry += char(m_name.size());
    sheetEntry += char(0x01);
    appendWide(sheetEntry, m_name);
    // The sheet offset is the first field of the entry's data, just past the record's 4 bytes of
    // type and length.
    const qsizetype sheetEntryAt = globals.stream.size() + 4;
    globals.record(0x0085, sheetEntry);
    writeSharedStrings(globals, strings, quint32(m_cells.size()));
    globals.record(0x000A, QByteArray());

    RecordWriter sheet;
    sheet.record(0x0809, bof(0x0010));
    QByteArray dimensions;
    RecordWriter::append32(dimensions, 0);
    // The end bounds are exclusive: a last row of 9 is written as 10, and a sheet without cells
    // gives 0 because lastRow starts at -1.
    RecordWriter::append32(dimensions, quint32(lastRow + 1));
    RecordWriter::append16(dimensions, 0);
    RecordWriter::append16(dimensions, quint16(lastColumn + 1));
    RecordWriter::append16(dimensions, 0);
    sheet.record(0x0200, dimensions);
    QByteArray window2;
    for (quint16 value : {0x06B6, 0, 0, 0x0040, 0, 0, 0, 0, 0})
        RecordWriter::append16(window2, value);
    sheet.record(0x023E, window2);
    // Walks cellStrings in step with the map, whose order is the same as in the first pass: by
    // row, then by column.
    size_t i = 0;
    for (const auto &entry : m_cells) {
        QByteArray label;
        RecordWriter::append16(label, quint16(entry.first.first));
        RecordWriter::append16(label, quint16(entry.first.second));
        RecordWriter::append16(label, defaultCellFormat);
        RecordWriter::append32(label, cellStrings[i++]);
        sheet.record(0x00FD, label);
    }
    sheet.record(0x000A, QByteArray());

    QByteArray stream = globals.stream;
    // The worksheet begins where the globals end, so the offset is known only now and must be
    // taken before the sheet is appended.
    qToLittleEndian(quint32(stream.size()), stream.data() + sheetEntryAt);
    stream += sheet.stream;
    CompoundFileWriter storage;
    (void)storage.addStream(QStringLiteral("Workbook"), stream);
    return storage.finish();
}

Status XlsWriter::save(const QString &path) const
{
    const QByteArray bytes = toBytes();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("The workbook %1 cannot be written: %2").arg(path, file.errorString()));
    // QSaveFile writes to a temporary file and renames it on commit; after a short write commit is
    // not reached, and the existing file stays as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return Status::failure(QStringLiteral("The workbook %1 could not be written: %2").arg(path, file.errorString()));
    return Status::success();
}
