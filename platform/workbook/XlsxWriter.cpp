/*
 * Collects cell text in memory and turns it into a one-sheet package, as bytes or as a file.
 * setCell fills a map ordered by row and then column; toBytes walks that map once, writing the
 * sheet and building the shared string table in the same pass, then hands all parts to the package
 * writer. The fixed parts refer to one another by part name and relationship id, so those have to
 * change together.
 */
#include "platform/workbook/XlsxWriter.h"

#include "platform/workbook/OoxmlText.h"
#include "platform/workbook/XlsxSheet.h"
#include "platform/workbook/ZipPackage.h"

#include <QHash>
#include <QSaveFile>

#include <vector>

namespace {

const char xmlHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char mainNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char relationshipNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Encoding comes first, so whatever OoxmlText::encode puts in is escaped too. Working on single
// UTF-8 bytes is sound because the four characters are ASCII and never occur inside a multi-byte
// sequence. The quote matters for the sheet title, which goes into an attribute.
void appendEscaped(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = OoxmlText::encode(text).toUtf8();
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

// Apart from the leading slash, the part names must equal those passed to writer.add in toBytes.
// The rels default covers both relationship parts, so they have no override.
QByteArray contentTypes()
{
    return QByteArray(xmlHeader)
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
          "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
          "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
          "</Types>";
}

QByteArray packageRelationships()
{
    return QByteArray(xmlHeader)
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"" + relationshipNamespace + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
          "</Relationships>";
}

// Targets are relative to the folder of the workbook part: "styles.xml" is xl/styles.xml. The
// sheet element in workbook() refers to rId1.
QByteArray workbookRelationships()
{
    return QByteArray(xmlHeader)
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"" + relationshipNamespace + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
          "<Relationship Id=\"rId2\" Type=\"" + relationshipNamespace + "/styles\" Target=\"styles.xml\"/>"
          "<Relationship Id=\"rId3\" Type=\"" + relationshipNamespace + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
          "</Relationships>";
}

QByteArray workbook(const QString &title)
{
    QByteArray out = QByteArray(xmlHeader) + "<workbook xmlns=\"" + mainNamespace + "\" xmlns:r=\""
                   + relationshipNamespace + "\"><bookViews><workbookView activeTab=\"0\"/></bookViews>"
                   "<sheets><sheet name=\"";
    appendEscaped(out, title);
    out += "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    return out;
}

// Cells are written without a style index and so take entry 0 of cellXfs, whose own zeros point at
// the first font, fill and border. The count attributes must follow any entry added.
QByteArray styles()
{
    return QByteArray(xmlHeader) + "<styleSheet xmlns=\"" + mainNamespace + "\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>";
}

// A reader may drop space at the ends of a text that is not marked as preserved; space inside it
// needs no mark. The empty test comes first because front() and back() need a character.
bool needsPreserve(const QString &text)
{
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

} // namespace

XlsxWriter::XlsxWriter(const QString &sheetTitle)
{
    // Characters are dropped before the cut, so they do not use up any of the 31 places: "Q1/Q2"
    // becomes "Q1Q2".
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (QChar c : sheetTitle)
        if (!forbidden.contains(c) && c.unicode() >= 0x20)
            m_title += c;
    m_title = m_title.left(31);
    // Trimming is only a test for a blank title; a title with other characters keeps its outer
    // spaces.
    if (m_title.trimmed().isEmpty())
        m_title = QStringLiteral("Sheet1");
}

Status XlsxWriter::setCell(int column, int row, const QString &text)
{
    if (column < 1 || column > XlsxSheet::maxColumns || row < 1 || row > XlsxSheet::maxRows)
        return Status::failure(QStringLiteral("A worksheet has no cell at column %1, row %2.").arg(column).arg(row));
    // Spreadsheet programs refuse to open cells longer than this.
    if (text.size() > 32767)
        return Status::failure(QStringLiteral("A cell holds at most 32767 characters; the text for column %1, row %2 has %3.")
                                   .arg(column).arg(row).arg(text.size()));
    // The key is (row, column), the reverse of the parameters, because the sheet is written row by
    // row. A second text for the same cell replaces the first, and an empty text still makes a
    // cell.
    m_cells[{row, column}] = text;
    return Status::success();
}

Result<QByteArray> XlsxWriter::toBytes() const
{
    // Equal texts share one entry of the shared string table.
    QHash<QString, int> indexOf;
    // Pointers into m_cells, in index order; they stay valid because nothing changes the map
    // during this call.
    std::vector<const QString *> strings;
    QByteArray sheet = QByteArray(xmlHeader) + "<worksheet xmlns=\"" + mainNamespace + "\">";
    if (!m_cells.empty()) {
        const auto first = m_cells.begin()->first;
        const auto last = m_cells.rbegin()->first;
        // The map's order gives the first and last row but not the widest column, so that is
        // searched for. Cells at C2 and A5 give "A2:C5"; the range starts at column A whatever the
        // first used column is.
        int lastColumn = 1;
        for (const auto &entry : m_cells)
            lastColumn = std::max(lastColumn, entry.first.second);
        sheet += "<dimension ref=\"A" + QByteArray::number(first.first) + ":" + columnLetters(lastColumn).toLatin1()
               + QByteArray::number(last.first) + "\"/>";
    }
    sheet += "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews><sheetData>";
    // 0 means that no row is open, which no real row can be mistaken for since rows start at 1.
    // Each row gets one element only because the map keeps its cells together.
    int openRow = 0;
    for (const auto &[place, text] : m_cells) {
        const auto [row, column] = place;
        if (row != openRow) {
            if (openRow != 0)
                sheet += "</row>";
            sheet += "<row r=\"" + QByteArray::number(row) + "\">";
            openRow = row;
        }
        // The texts "a", "b", "a" get the indexes 0, 1, 0, giving a count of 3 and a uniqueCount
        // of 2 below.
        auto found = indexOf.constFind(text);
        int index;
        if (found == indexOf.constEnd()) {
            index = int(strings.size());
            indexOf.insert(text, index);
            strings.push_back(&text);
        } else {
            index = *found;
        }
        sheet += "<c r=\"" + columnLetters(column).toLatin1() + QByteArray::number(row) + "\" t=\"s\"><v>"
               + QByteArray::number(index) + "</v></c>";
    }
    if (openRow != 0)
        sheet += "</row>";
    sheet += "</sheetData></worksheet>";

    QByteArray shared = QByteArray(xmlHeader) + "<sst xmlns=\"" + mainNamespace + "\" count=\""
                      + QByteArray::number(qsizetype(m_cells.size())) + "\" uniqueCount=\""
                      + QByteArray::number(qsizetype(strings.size())) + "\">";
    for (const QString *text : strings) {
        shared += needsPreserve(*text) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        appendEscaped(shared, *text);
        shared += "</t></si>";
    }
    shared += "</sst>";

    ZipPackageWriter writer;
    writer.add(QStringLiteral("[Content_Types].xml"), contentTypes());
    writer.add(QStringLiteral("_rels/.rels"), packageRelationships());
    writer.add(QStringLiteral("xl/workbook.xml"), workbook(m_title));
    writer.add(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationships());
    writer.add(QStringLiteral("xl/styles.xml"), styles());
    writer.add(QStringLiteral("xl/sharedStrings.xml"), shared);
    writer.add(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    return writer.finish();
}

Status XlsxWriter::save(const QString &path) const
{
    Result<QByteArray> bytes = toBytes();
    if (!bytes)
        return Status::failure(QStringLiteral("The workbook %1 could not be made: %2").arg(path, bytes.message()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("The workbook %1 cannot be written: %2").arg(path, file.errorString()));
    // A short write skips the commit, and QSaveFile then discards its temporary file, leaving an
    // existing workbook at the path as it was.
    if (file.write(*bytes) != bytes->size() || !file.commit())
        return Status::failure(QStringLiteral("The workbook %1 could not be written: %2").arg(path, file.errorString()));
    return Status::success();
}
