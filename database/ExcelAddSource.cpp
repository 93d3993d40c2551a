/*
 * Turns binding text into pairs of cell reference and field, turns a reference into coordinates,
 * and looks those coordinates up in a loaded workbook. The three steps do not call one another, so
 * the caller passes each result on. A successful load fills exactly one of the two workbook
 * pointers, and cellText branches on which one is set. A default-constructed workbook has neither
 * and gives empty text for every cell.
 */
#include "ExcelAddSource.h"

#include "platform/win/AnsiCodePage.h"
#include "platform/workbook/XlsWorkbook.h"
#include "platform/workbook/XlsxWorkbook.h"

#include <QFileInfo>
#include <QStringDecoder>

QList<ExcelAddEntry> ParseExcelAddBinding(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. The result must land in a QString before hasError() is asked, as the decoding
    // runs on that conversion.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = AnsiCodePage::toUnicode(bytes).value_or(QString::fromLatin1(bytes));
    // A byte order mark left in place would become the first reference's first character, and
    // ExcelAddCell would refuse it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<ExcelAddEntry> entries;
    for (const QString &line : text.split(u'\n')) {
        const qsizetype comma = line.indexOf(u',');
        const QString reference = (comma < 0 ? line : line.left(comma)).trimmed();
        QString field;
        if (comma >= 0) {
            const qsizetype next = line.indexOf(u',', comma + 1);
            // Text after a second comma is dropped: "25, Name ,x" gives reference "25" and field
            // "Name". Trimming also takes the carriage return of a Windows line end.
            field = line.mid(comma + 1, next < 0 ? -1 : next - comma - 1).trimmed();
        }
        // Blank lines in between are kept as empty entries, so an entry's position still matches
        // its line.
        entries.append({reference, field});
    }
    // The piece after the last line break of a file that ends with one is no line.
    if (!entries.isEmpty() && entries.last() == ExcelAddEntry{})
        entries.removeLast();
    return entries;
}

std::optional<std::pair<int, int>> ExcelAddCell(const QString &reference)
{
    if (reference.size() < 2 || !reference[0].isDigit())
        return std::nullopt;
    // One digit is the column and all the rest the row: "210" is column 2, row 10. The range check
    // below refuses column 0 and rows such as the -5 of "2-5".
    const int column = reference[0].digitValue();
    bool ok = false;
    const int row = reference.mid(1).toInt(&ok);
    if (!ok || column < 1 || row < 1)
        return std::nullopt;
    return std::pair{column, row};
}

// Defaulted here, where both workbook types are complete, because unique_ptr needs that to delete
// them.
ExcelAddWorkbook::ExcelAddWorkbook() = default;
ExcelAddWorkbook::~ExcelAddWorkbook() = default;
ExcelAddWorkbook::ExcelAddWorkbook(ExcelAddWorkbook &&) noexcept = default;
ExcelAddWorkbook &ExcelAddWorkbook::operator=(ExcelAddWorkbook &&) noexcept = default;

Result<ExcelAddWorkbook> ExcelAddWorkbook::load(const QString &path)
{
    ExcelAddWorkbook book;
    if (QFileInfo(path).suffix().toLower() == QStringLiteral("xls")) {
        Result<XlsWorkbook> xls = XlsWorkbook::load(path);
        if (!xls)
            return Status::failure(xls.message());
        if (xls->sheetCount() == 0)
            return Status::failure(QStringLiteral("The workbook %1 has no worksheet.").arg(path));
        book.m_xls = std::make_unique<XlsWorkbook>(xls.takeValue());
        return book;
    }
    Result<XlsxWorkbook> xlsx = XlsxWorkbook::load(path);
    if (!xlsx)
        return Status::failure(xlsx.message());
    if (!xlsx->hasView())
        return Status::failure(QStringLiteral("The workbook %1 has no active sheet.").arg(path));
    // The active sheet is read now, the only one read.
    if (QString failure; !xlsx->activeSheet(&failure))
        return Status::failure(failure);
    book.m_xlsx = std::make_unique<XlsxWorkbook>(xlsx.takeValue());
    return book;
}

QString ExcelAddWorkbook::cellText(int column, int row) const
{
    if (m_xlsx) {
        const XlsxSheet &sheet = *m_xlsx->activeSheet();
        const XlsxCell *cell = sheet.cell(column, row);
        if (!cell || cell->type() == CellType::Empty || cell->type() == CellType::Error)
            return QString();
        if (cell->type() == CellType::Boolean)
            return cell->boolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return sheet.shownText(*cell);
    }
    if (m_xls) {
        // This reader takes the row first and counts from 0: column 2, row 5 becomes cell(4, 1).
        const XlsCell *cell = m_xls->sheet(0)->cell(row - 1, column - 1);
        if (!cell)
            return QString();
        switch (cell->type()) {
        case XlsCellType::Integer:
            return QString::number(cell->integer());
        case XlsCellType::Double:
            // Six decimals always: 2.5 gives "2.500000".
            return QString::asprintf("%f", cell->number());
        case XlsCellType::NarrowString:
        case XlsCellType::WideString:
            return cell->text();
        default:
            return QString();
        }
    }
    return QString();
}
